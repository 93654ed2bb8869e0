/*
 * Decides for each device the watcher reports whether it is a supported terminal: the vendor id,
 * product id and product string must all be read, both ids must match, and a product string that
 * is too long is logged once per identification and refused instead of being compared.
 */
#include "port/tUSBDevice.h"

namespace talvix {

namespace {
constexpr std::uint16_t SupportedVid = 0x10C4;
constexpr std::uint16_t SupportedPid = 0xEA61;
} // namespace

tUSBDevice::tUSBDevice(EventLoop& loop, Cp210xMfgApi& library, DeviceWatch& watch, TDeviceChangeEvent OnUSBArrival,
    TDeviceChangeEvent OnUSBRemove, TSupportedDeviceList SupportedDeviceList, UsbWatcherNotices notices)
    : Cp210xWatcher(loop, library, watch, std::move(OnUSBArrival), std::move(OnUSBRemove),
        std::move(SupportedDeviceList), std::move(notices))
{ }

bool tUSBDevice::isSupported(UsbHandle handle, const std::string& id)
{
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    std::string product;
    if (library_.CP210x_GetDeviceVid(handle, vid) != usbstatus::Success
        || library_.CP210x_GetDevicePid(handle, pid) != usbstatus::Success || !readProductString(handle, product))
        return false;
    if (vid != SupportedVid || pid != SupportedPid)
        return false;
    // Exactly 58 characters still passes and goes on to be compared; 59 is the first length
    // refused.
    if (product.size() > MaxProductStringLength) {
        logOnce(id, "USB device " + id + " skipped: its product string is longer than 58 characters: " + product);
        return false;
    }
    return isSupportedProduct(product);
}

} // namespace talvix
