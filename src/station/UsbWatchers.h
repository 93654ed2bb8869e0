#pragma once
// The main window's USB device watchers: a tUSBDevice over the program's USB back end, which is
// made when the first watcher is asked for. Without a back end there is no watcher: USB
// terminals then open no stations.

#include "platform/EventLoop.h"
#include "platform/UsbBackend.h"
#include "shell/MainWindowView.h"

namespace talvix {

class UsbWatchers final : public UsbWatcherFactory {
public:
    UsbWatchers(EventLoop& loop, UsbBackendSource& usb)
        : loop_(loop)
        , usb_(usb)
    { }

    std::unique_ptr<UsbDeviceWatcher> CreateWatcher(UsbDeviceHandler OnUSBArrival, UsbDeviceHandler OnUSBRemove,
        const std::vector<std::string>& SupportedDeviceList, UsbNoticeHandler log, UsbNoticeHandler error) override;

private:
    EventLoop& loop_;
    UsbBackendSource& usb_;
};

} // namespace talvix
