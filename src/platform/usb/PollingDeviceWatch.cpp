/*
 * Reports device changes by polling: a timer on the event loop lists the CP210x bridges by device
 * path, compares the set with the previous one and calls the handler once for each path that left
 * and each that appeared. The subscription owns the timer and the last set, and the timer calls
 * back into the subscription.
 */
#include "platform/usb/PollingDeviceWatch.h"

namespace talvix {

namespace {

class PollingSubscription final : public DeviceSubscription {
public:
    // known_ is filled before the timer is made, so the first tick reports only changes since
    // subscribe().
    PollingSubscription(EventLoop& loop, Cp210xMfgApi& devices, std::function<void(DeviceChange)> onChange)
        : devices_(devices)
        , onChange_(std::move(onChange))
        , known_(listedDevicePaths(devices))
        , timer_(loop.createTimer([this] { poll(); }))
    {
        timer_->setInterval(PollingDeviceWatch::Interval);
        timer_->start();
    }

private:
    void poll()
    {
        // Compares sets of paths, so two devices that report the same path count once, and a
        // device whose path changes counts as one removal and one arrival.
        const std::set<std::string> now = listedDevicePaths(devices_);
        int arrived = 0;
        int left = 0;
        for (const std::string& path : now)
            arrived += known_.count(path) == 0;
        for (const std::string& path : known_)
            left += now.count(path) == 0;
        // The new set is stored before any handler runs, so the handler's own work does not
        // disturb the next comparison.
        known_ = now;
        // The handler may end this subscription: nothing of it is touched after a call.
        const auto onChange = onChange_;
        // Removals go out before arrivals. The handler receives only the kind of change, so it
        // must list the devices again to learn which ones.
        for (int i = 0; i < left; ++i)
            onChange(DeviceChange::RemoveComplete);
        for (int i = 0; i < arrived; ++i)
            onChange(DeviceChange::Arrival);
    }

    Cp210xMfgApi& devices_;
    std::function<void(DeviceChange)> onChange_;
    std::set<std::string> known_;
    std::unique_ptr<Timer> timer_;
};

} // namespace

std::set<std::string> listedDevicePaths(Cp210xMfgApi& devices)
{
    std::set<std::string> paths;
    std::uint32_t count = 0;
    // A failed count gives an empty set, which the next poll treats as every known device having
    // left.
    if (devices.CP210x_GetNumDevices(count) != usbstatus::Success)
        return paths;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string path;
        // Entries whose path cannot be read are left out.
        if (devices.CP210x_GetProductString(i, path, UsbDeviceString::DevicePath) == usbstatus::Success)
            paths.insert(path);
    }
    return paths;
}

PollingDeviceWatch::PollingDeviceWatch(EventLoop& loop, Cp210xMfgApi& devices)
    : loop_(loop)
    , devices_(devices)
{ }

std::unique_ptr<DeviceSubscription> PollingDeviceWatch::subscribe(std::function<void(DeviceChange)> onChange)
{
    return std::make_unique<PollingSubscription>(loop_, devices_, std::move(onChange));
}

} // namespace talvix
