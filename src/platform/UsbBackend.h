#pragma once
// The USB libraries of the program as one chosen back end: the USBXpress calls for the ports,
// the CP210x Manufacturing calls and the device notifications for the watcher. Real devices
// through libusb, or a simulated bus of simulated terminals (src/platform/usb).

#include <string>
#include <vector>

#include "platform/Cp210xMfgApi.h"
#include "platform/DeviceWatch.h"
#include "platform/UsbXpressApi.h"

namespace talvix {

class UsbBackend {
public:
    virtual ~UsbBackend() = default;
    virtual UsbXpressApi& xpress() = 0;
    virtual Cp210xMfgApi& manufacturing() = 0;
    virtual DeviceWatch& deviceWatch() = 0;
    // The watcher starts, knowing the supported product strings (a simulated bus plugs its
    // terminals in now, as terminals of the first of them).
    virtual void watcherStarting(const std::vector<std::string>& supported) { (void)supported; }
};

// Where the program's parts get the back end from: made when first asked for, so that a program
// without USB stations never starts one; null when there is none.
class UsbBackendSource {
public:
    virtual ~UsbBackendSource() = default;
    virtual UsbBackend* usbBackend() = 0;
};

} // namespace talvix
