#pragma once
// The configurator's device watcher: announces every CP210x bridge whose product string equals
// one of the supported strings exactly, in either mode (virtual COM port 0xEA60 or USBXpress
// 0xEA61): vendor and product id are not examined, since switching between the two is what the
// configurator is for. How it follows the notifications is Cp210xWatcher's; the devices present
// at its creation are listed when its start message runs.

#include <string>

#include "platform/usb/Cp210xWatcher.h"

namespace talvix {

class tCP2102USBDevice final : public Cp210xWatcher {
public:
    tCP2102USBDevice(EventLoop& loop, Cp210xMfgApi& library, DeviceWatch& watch, TDeviceChangeEvent OnUSBArrival,
        TDeviceChangeEvent OnUSBRemove, TSupportedDeviceList SupportedDeviceList, UsbWatcherNotices notices = {});

private:
    bool isSupported(UsbHandle handle, const std::string& id) override;
};

} // namespace talvix
