#pragma once
// The USB device watcher of the main program: announces every supported terminal that is plugged
// in (OnUSBArrival) and every announced one that is unplugged (OnUSBRemove), with its device
// identification; how it follows the notifications is Cp210xWatcher's.
//
// A device counts as a supported terminal when its vendor and product id are 0x10C4 and 0xEA61
// (USBXpress mode; 0xEA60 is a virtual COM port and not handled here) and its product string
// equals one of the supported strings exactly. Product strings longer than 58 characters do not
// fit the buffer the terminals' software has always used: such a device is skipped with a log
// line, never matched on a cut text.

#include <string>

#include "platform/usb/Cp210xWatcher.h"

namespace talvix {

class tUSBDevice final : public Cp210xWatcher {
public:
    static constexpr std::size_t MaxProductStringLength = 58;

    tUSBDevice(EventLoop& loop, Cp210xMfgApi& library, DeviceWatch& watch, TDeviceChangeEvent OnUSBArrival,
        TDeviceChangeEvent OnUSBRemove, TSupportedDeviceList SupportedDeviceList, UsbWatcherNotices notices = {});

private:
    bool isSupported(UsbHandle handle, const std::string& id) override;
};

} // namespace talvix
