/*
 * Implements DeviceWatch on libusb's hotplug events. subscribe registers a callback that matches
 * the Silicon Labs vendor id, keeps only the two bridge product ids, and posts each change to the
 * event loop. A HotplugTarget is shared by the subscription, the callback's user data and every
 * posted task, and its active flag stops deliveries once the subscription ends. When libusb lacks
 * hotplug support, the polling watch supplies the subscription instead.
 */
#include "platform/usb/LibusbDeviceWatch.h"

#include <mutex>

#include "platform/usb/Cp210xProtocol.h"

namespace talvix {

namespace {

// Shared by the subscription, libusb's callback and the deliveries posted to the loop, so that
// none of them outlives what it touches.
// libusb calls a callback only under its own lock, which deregistering takes too, so no
// callback runs once the subscription has ended.
struct HotplugTarget {
    HotplugTarget(EventLoop& eventLoop, std::function<void(DeviceChange)> handler)
        : loop(eventLoop)
        , onChange(std::move(handler))
    { }
    EventLoop& loop;
    std::function<void(DeviceChange)> onChange;
    std::mutex mutex;
    bool active = true;
};

class HotplugSubscription final : public DeviceSubscription {
public:
    HotplugSubscription(std::shared_ptr<LibusbSession> session, std::shared_ptr<HotplugTarget> target)
        : session_(std::move(session))
        , target_(std::move(target))
    { }

    bool registerCallback()
    {
        // The user data is the address of target_, so the subscription must stay at one address
        // while registered; make_unique in subscribe keeps it on the heap.
        return libusb_hotplug_register_callback(session_->context(),
                   LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, LIBUSB_HOTPLUG_NO_FLAGS,
                   cp210x::SiliconLabsVid, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, &onHotplug, &target_,
                   &handle_)
            == LIBUSB_SUCCESS;
    }

    ~HotplugSubscription() override
    {
        {
            std::lock_guard lock(target_->mutex);
            target_->active = false;
        }
        libusb_hotplug_deregister_callback(session_->context(), handle_);
    }

private:
    static int LIBUSB_CALL onHotplug(libusb_context*, libusb_device* device, libusb_hotplug_event event, void* data)
    {
        libusb_device_descriptor descriptor {};
        // Registration matches only the vendor, so the product id is checked here; a descriptor
        // that cannot be read drops the event.
        if (libusb_get_device_descriptor(device, &descriptor) != 0
            || (descriptor.idProduct != cp210x::VirtualComPid && descriptor.idProduct != cp210x::UsbXpressPid))
            return 0;
        const DeviceChange change
            = event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED ? DeviceChange::Arrival : DeviceChange::RemoveComplete;
        // The shared_ptr is copied, so the posted task keeps the target alive even if the
        // subscription is destroyed first.
        std::shared_ptr<HotplugTarget> target = *static_cast<std::shared_ptr<HotplugTarget>*>(data);
        std::lock_guard lock(target->mutex);
        if (target->active)
            target->loop.post([target, change] {
                // The flag is checked again on the loop thread, so a task posted just before the
                // subscription ended delivers nothing.
                if (target->active)
                    target->onChange(change);
            });
        return 0;
    }

    std::shared_ptr<LibusbSession> session_;
    std::shared_ptr<HotplugTarget> target_;
    libusb_hotplug_callback_handle handle_ = 0;
};

} // namespace

LibusbDeviceWatch::LibusbDeviceWatch(EventLoop& loop, std::shared_ptr<LibusbSession> session, Cp210xMfgApi& devices)
    : loop_(loop)
    , session_(std::move(session))
    , polling_(loop, devices)
{ }

std::unique_ptr<DeviceSubscription> LibusbDeviceWatch::subscribe(std::function<void(DeviceChange)> onChange)
{
    if (!session_->hotplugSupported())
        return polling_.subscribe(std::move(onChange));
    auto target = std::make_shared<HotplugTarget>(loop_, std::move(onChange));
    auto subscription = std::make_unique<HotplugSubscription>(session_, std::move(target));
    // A failed registration returns null, and the target is released with the subscription.
    if (!subscription->registerCallback())
        return nullptr;
    return subscription;
}

} // namespace talvix
