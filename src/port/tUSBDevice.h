#pragma once
// The USB device watcher: announces every supported terminal that is plugged in (OnUSBArrival)
// and every announced one that is unplugged (OnUSBRemove), with its device identification.
//
// A device counts as a supported terminal when its vendor and product id are 0x10C4 and 0xEA61
// (USBXpress mode; 0xEA60 is a virtual COM port and not handled here) and its product string
// equals one of the supported strings exactly. Each device notification makes the watcher list
// the CP210x bridges again and run the arrival check (every listed device not yet announced is
// examined, unsupported ones again at every notification) or the removal check (the first
// announced device no longer listed is reported, one per notification). Terminals plugged in
// before the watcher is created are announced once the constructor has returned, from the loop.
//
// Identifications longer than 100 characters and product strings longer than 58 do not fit the
// buffers the terminals' software has always used: such a device is skipped with a log line,
// never matched on a cut text. A device that cannot be opened for lack of permission is logged
// with the udev rule that grants it; each of these lines is written once per device until it
// leaves. Invariant: an identification is never announced twice without its removal between.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Cp210xMfgApi.h"
#include "platform/DeviceWatch.h"
#include "platform/EventLoop.h"

namespace talvix {

using TDeviceChangeEvent = std::function<void(const std::string& DeviceID)>;
using TSupportedDeviceList = std::vector<std::string>;

// Where the watcher reports: lines for the log; errors in handling a notification for the
// application's error report (the watcher stays in service).
struct UsbWatcherNotices {
    std::function<void(const std::string& line)> log;
    std::function<void(const std::string& error)> error;
};

class tUSBDevice {
public:
    static constexpr std::size_t MaxDeviceIdLength = 100;
    static constexpr std::size_t MaxProductStringLength = 58;

    tUSBDevice(EventLoop& loop, Cp210xMfgApi& library, DeviceWatch& watch, TDeviceChangeEvent OnUSBArrival,
        TDeviceChangeEvent OnUSBRemove, TSupportedDeviceList SupportedDeviceList, UsbWatcherNotices notices = {});
    ~tUSBDevice();
    tUSBDevice(const tUSBDevice&) = delete;
    tUSBDevice& operator=(const tUSBDevice&) = delete;

    const TDeviceChangeEvent& OnUSBArrival() const { return fOnUSBArrival; }
    const TDeviceChangeEvent& OnUSBRemove() const { return fOnUSBRemove; }
    // The identifications announced and not yet removed, in order of arrival.
    const std::vector<std::string>& DeviceList() const { return fDevList; }

private:
    void DeviceChange(talvix::DeviceChange change);
    void Enumerate(std::vector<std::string>& list);
    void ArrivalCheck();
    void RemovalCheck();
    // Steps 1 to 3 of the arrival check for device number index; true when announced.
    bool examine(std::uint32_t index, const std::string& id);
    // Logs line once for id, until id leaves.
    void logOnce(const std::string& id, const std::string& line);

    Cp210xMfgApi& library_;
    TDeviceChangeEvent fOnUSBArrival;
    TDeviceChangeEvent fOnUSBRemove;
    std::vector<std::string> fDevList;
    std::vector<std::string> TempDevList;
    TSupportedDeviceList fSupportedDeviceList;
    UsbWatcherNotices notices_;
    std::set<std::string> logged_;
    std::unique_ptr<DeviceSubscription> notification_;
    std::unique_ptr<Timer> startMessage_;
};

} // namespace talvix
