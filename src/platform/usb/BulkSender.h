#pragma once
// Writes to a device's bulk OUT endpoint without waiting for each write to reach the device:
// every write goes out as a transfer of its own (they complete in the order given) while at most
// Capacity bytes are in flight; a writer finding no room waits for it up to its time-out. A
// transfer that fails is reported to the next write; an unplugged device stays lost.
//
// So a writer on the loop thread (the USB XModem's answers) is not held up for the USB round
// trip of every byte it sends.

#include <libusb.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string_view>

#include "platform/UsbStatus.h"

namespace talvix {

class BulkSender {
public:
    static constexpr std::size_t Capacity = 4096;

    BulkSender(libusb_device_handle* handle, std::uint8_t endpoint);
    // stop() must have returned before.
    ~BulkSender() = default;
    BulkSender(const BulkSender&) = delete;
    BulkSender& operator=(const BulkSender&) = delete;

    // Queues up to Capacity bytes of data; taken: how many. Waits up to timeout for room.
    UsbStatus write(std::string_view data, std::chrono::milliseconds timeout, std::uint32_t& taken);
    // Drops what has not reached the device yet.
    void cancel();
    // Lets what is in flight finish for up to timeout, cancels the rest and returns when every
    // transfer has come back. Never call on libusb's event thread.
    void stop(std::chrono::milliseconds timeout);

private:
    static void LIBUSB_CALL completed(libusb_transfer* transfer);
    void onCompleted(libusb_transfer* transfer);

    libusb_device_handle* handle_;
    const std::uint8_t endpoint_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<libusb_transfer*> inFlight_;
    std::size_t bytesInFlight_ = 0;
    UsbStatus failure_ = usbstatus::Success;
    bool lost_ = false;
};

} // namespace talvix
