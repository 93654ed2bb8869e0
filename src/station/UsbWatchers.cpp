/*
 * Builds each USB device watcher as a tUSBDevice over the event loop and the back end's
 * manufacturing and device-watch parts, owned by the returned watcher.
 */
#include "station/UsbWatchers.h"

#include "port/tUSBDevice.h"

namespace talvix {

namespace {

class Watcher final : public UsbDeviceWatcher {
public:
    template <class... Args>
    explicit Watcher(Args&&... args)
        : device_(std::forward<Args>(args)...)
    { }

private:
    tUSBDevice device_;
};

} // namespace

std::unique_ptr<UsbDeviceWatcher> UsbWatchers::CreateWatcher(UsbDeviceHandler OnUSBArrival,
    UsbDeviceHandler OnUSBRemove, const std::vector<std::string>& SupportedDeviceList, UsbNoticeHandler log,
    UsbNoticeHandler error)
{
    UsbBackend* backend = usb_.usbBackend();
    // No back end yields a null watcher. The back end is told of the supported list before the
    // device is made.
    if (!backend)
        return nullptr;
    backend->watcherStarting(SupportedDeviceList);
    return std::make_unique<Watcher>(loop_, backend->manufacturing(), backend->deviceWatch(), std::move(OnUSBArrival),
        std::move(OnUSBRemove), SupportedDeviceList, UsbWatcherNotices { std::move(log), std::move(error) });
}

} // namespace talvix
