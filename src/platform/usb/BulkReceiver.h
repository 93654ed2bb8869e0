#pragma once
// Collects what a device sends on its bulk IN endpoint, without being asked: two transfers stay
// submitted at all times, and each one that completes hands its bytes to a buffer and goes out
// again at once (on libusb's event thread). Readers take bytes from the buffer and can wait for
// some; a notifier learns of every arrival.
//
// The buffer holds at most Capacity bytes; what arrives beyond is dropped and reported as an
// overrun. A device that is unplugged, or whose transfers keep failing, counts as lost: nothing
// more arrives, what was collected can still be taken.

#include <libusb.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace talvix {

class BulkReceiver {
public:
    static constexpr std::size_t Capacity = 64 * 1024;

    BulkReceiver(libusb_device_handle* handle, std::uint8_t endpoint);
    // stop() must have returned before.
    ~BulkReceiver();
    BulkReceiver(const BulkReceiver&) = delete;
    BulkReceiver& operator=(const BulkReceiver&) = delete;

    // Submits the transfers; the libusb error when not even one could be submitted.
    int start();
    // Cancels the transfers and returns when all have come back. Never call on the event thread.
    void stop();

    std::size_t waiting() const;
    // True once, after bytes were dropped.
    bool takeOverrun();
    bool lost() const;
    std::string take(std::size_t max);
    // Waits up to timeout for a first byte; true when bytes are waiting.
    bool waitForBytes(std::chrono::milliseconds timeout);
    void clear();
    void setNotifier(std::function<void()> notify);

private:
    static void LIBUSB_CALL completed(libusb_transfer* transfer);
    void onCompleted(libusb_transfer* transfer);
    void notify();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string bytes_;
    bool overrun_ = false;
    bool lost_ = false;
    bool stopping_ = false;
    int inFlight_ = 0;
    int failuresInRow_ = 0;
    std::function<void()> notify_;
    std::vector<libusb_transfer*> transfers_;
    std::vector<std::vector<unsigned char>> buffers_;
};

} // namespace talvix
