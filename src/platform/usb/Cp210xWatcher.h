#pragma once
// What the USB device watchers of both programs share: announcing the supported CP210x bridges
// that are plugged in (OnUSBArrival) and the announced ones that are unplugged (OnUSBRemove),
// each with its device identification. Which device counts as supported is each watcher's own
// rule (isSupported).
//
// Each device notification makes the watcher list the bridges again (TempDevList, whose index is
// the library's device number) and run the arrival check (every listed device not yet announced
// is opened and examined; unsupported ones again at every notification) or the removal check (the
// first announced device no longer listed is reported, one per notification). Devices present
// when the watcher is created are examined once the constructor has returned, from the loop (its
// start message), as listed at creation or, for a watcher that asks so, when the message runs.
//
// An empty identification or one longer than 100 characters (the buffer the terminals' software
// has always used) is never announced; a device that cannot be opened for lack of permission is
// logged with the udev rule that grants it. Each such line is written once per device until it
// leaves. An error in handling a notification goes to the error notice and the watcher stays in
// service. Invariant: an identification is never announced twice without its removal between.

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

// Where a watcher reports: lines for the log; errors in handling a notification for the
// application's error report.
struct UsbWatcherNotices {
    std::function<void(const std::string& line)> log;
    std::function<void(const std::string& error)> error;
};

class Cp210xWatcher {
public:
    static constexpr std::size_t MaxDeviceIdLength = 100;
    // When the devices examined by the start message are listed.
    enum class StartListing { AtCreation, AtStartMessage };

    Cp210xWatcher(EventLoop& loop, Cp210xMfgApi& library, DeviceWatch& watch, TDeviceChangeEvent OnUSBArrival,
        TDeviceChangeEvent OnUSBRemove, TSupportedDeviceList SupportedDeviceList, UsbWatcherNotices notices,
        StartListing startListing = StartListing::AtCreation);
    virtual ~Cp210xWatcher();
    Cp210xWatcher(const Cp210xWatcher&) = delete;
    Cp210xWatcher& operator=(const Cp210xWatcher&) = delete;

    const TDeviceChangeEvent& OnUSBArrival() const { return fOnUSBArrival; }
    const TDeviceChangeEvent& OnUSBRemove() const { return fOnUSBRemove; }
    // The identifications announced and not yet removed, in order of arrival.
    const std::vector<std::string>& DeviceList() const { return fDevList; }

protected:
    // Whether the open device, identified by id, is one to announce.
    virtual bool isSupported(UsbHandle handle, const std::string& id) = 0;

    // The device's product string (ASCII, cut at the length the library gives); false when it
    // cannot be read.
    bool readProductString(UsbHandle handle, std::string& product);
    // Whether product equals one of the supported strings exactly.
    bool isSupportedProduct(const std::string& product) const;
    // Logs line once for id, until id leaves.
    void logOnce(const std::string& id, const std::string& line);

    Cp210xMfgApi& library_;

private:
    void DeviceChange(talvix::DeviceChange change);
    void Enumerate(std::vector<std::string>& list);
    void ArrivalCheck();
    void RemovalCheck();
    // Opens device number index and examines it; true when announced.
    bool examine(std::uint32_t index, const std::string& id);
    // Runs a check, handing an error to the error notice.
    void guarded(const std::function<void()>& check);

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
