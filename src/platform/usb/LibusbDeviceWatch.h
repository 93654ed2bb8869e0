#pragma once
// Device notifications from libusb's hotplug events for CP210x bridges (vendor id 0x10C4,
// product ids 0xEA60 and 0xEA61). libusb reports them on its event thread; each is handed to
// the loop thread and delivered there, unless the subscription has ended meanwhile. Where libusb
// has no hotplug support the devices are listed periodically instead (PollingDeviceWatch).

#include <memory>

#include "platform/Cp210xMfgApi.h"
#include "platform/DeviceWatch.h"
#include "platform/EventLoop.h"
#include "platform/usb/LibusbSession.h"
#include "platform/usb/PollingDeviceWatch.h"

namespace talvix {

class LibusbDeviceWatch final : public DeviceWatch {
public:
    // devices: what the periodic listing uses when hotplug is not supported.
    LibusbDeviceWatch(EventLoop& loop, std::shared_ptr<LibusbSession> session, Cp210xMfgApi& devices);
    std::unique_ptr<DeviceSubscription> subscribe(std::function<void(DeviceChange)> onChange) override;

private:
    EventLoop& loop_;
    std::shared_ptr<LibusbSession> session_;
    PollingDeviceWatch polling_;
};

} // namespace talvix
