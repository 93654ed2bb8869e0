/*
 * Tells the watcher base class which devices count, judging only by the product string read
 * through the handle and ignoring the device id; the base is started with
 * StartListing::AtStartMessage.
 */
#include "usbconfig/tCP2102USBDevice.h"

namespace talvix {

tCP2102USBDevice::tCP2102USBDevice(EventLoop& loop, Cp210xMfgApi& library, DeviceWatch& watch,
    TDeviceChangeEvent OnUSBArrival, TDeviceChangeEvent OnUSBRemove, TSupportedDeviceList SupportedDeviceList,
    UsbWatcherNotices notices)
    : Cp210xWatcher(loop, library, watch, std::move(OnUSBArrival), std::move(OnUSBRemove),
        std::move(SupportedDeviceList), std::move(notices), StartListing::AtStartMessage)
{ }

bool tCP2102USBDevice::isSupported(UsbHandle handle, const std::string&)
{
    std::string product;
    // If the product string cannot be read, the result is false and isSupportedProduct is never
    // called.
    return readProductString(handle, product) && isSupportedProduct(product);
}

} // namespace talvix
