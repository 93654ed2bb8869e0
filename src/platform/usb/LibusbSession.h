#pragma once
// One libusb context for the program, with the thread that handles its events.
//
// Bulk transfers kept pending (the USBXpress back end collects received bytes this way) and
// hotplug callbacks complete on that thread; it blocks in libusb's poll until something happens
// and is woken for the end. The session also caches the strings of each device it has seen, so
// that listing devices does not open every device each time. Every member is thread-safe.

#include <libusb.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace talvix {

// The kernel's name of a device: bus, then the port path ("1-1.4"); empty when libusb knows no
// port path (a root hub).
std::string kernelDeviceName(libusb_device* device);

class LibusbSession {
public:
    // Null, with the reason in error, when libusb cannot start.
    static std::shared_ptr<LibusbSession> create(std::string& error);
    ~LibusbSession();
    LibusbSession(const LibusbSession&) = delete;
    LibusbSession& operator=(const LibusbSession&) = delete;

    libusb_context* context() const { return context_; }
    bool hotplugSupported() const;

    // The serial number and product string a device announced when it was enumerated: from the
    // kernel's sysfs attributes when it has them (no permission needed), else read from the
    // device. Empty when neither can be had.
    struct DeviceStrings {
        std::string serialNumber;
        std::string product;
    };
    DeviceStrings stringsOf(libusb_device* device);
    // Forgets the strings of devices not in list (count entries), which have left.
    void pruneStrings(libusb_device* const* list, std::size_t count);

private:
    explicit LibusbSession(libusb_context* context);
    void handleEvents();

    libusb_context* context_;
    std::atomic<bool> stopping_ { false };
    std::thread events_;
    std::mutex stringsMutex_;
    std::map<libusb_device*, DeviceStrings> strings_;
};

} // namespace talvix
