#include "port/tUSBDevice.h"

#include <algorithm>
#include <exception>

#include "port/UsbPermission.h"

namespace talvix {

namespace {
constexpr std::uint16_t SupportedVid = 0x10C4;
constexpr std::uint16_t SupportedPid = 0xEA61;
} // namespace

tUSBDevice::tUSBDevice(EventLoop& loop, Cp210xMfgApi& library, DeviceWatch& watch, TDeviceChangeEvent OnUSBArrival,
    TDeviceChangeEvent OnUSBRemove, TSupportedDeviceList SupportedDeviceList, UsbWatcherNotices notices)
    : library_(library)
    , fOnUSBArrival(std::move(OnUSBArrival))
    , fOnUSBRemove(std::move(OnUSBRemove))
    , fSupportedDeviceList(std::move(SupportedDeviceList))
    , notices_(std::move(notices))
{
    // Without notifications only the devices present now are seen; that is not reported.
    notification_ = watch.subscribe([this](talvix::DeviceChange change) { DeviceChange(change); });
    Enumerate(TempDevList);
    startMessage_ = loop.callLater(Millis { 0 }, [this] {
        try {
            ArrivalCheck();
        } catch (const std::exception& e) {
            if (notices_.error)
                notices_.error(e.what());
        }
    });
}

tUSBDevice::~tUSBDevice() = default;

void tUSBDevice::DeviceChange(talvix::DeviceChange change)
{
    try {
        Enumerate(TempDevList);
        if (change == talvix::DeviceChange::Arrival)
            ArrivalCheck();
        else
            RemovalCheck();
    } catch (const std::exception& e) {
        if (notices_.error)
            notices_.error(e.what());
    }
}

void tUSBDevice::Enumerate(std::vector<std::string>& list)
{
    list.clear();
    std::uint32_t count = 0;
    if (library_.CP210x_GetNumDevices(count) != usbstatus::Success)
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string id;
        library_.CP210x_GetProductString(i, id, UsbDeviceString::DevicePath);
        list.push_back(id);
    }
    // What was logged of a device that left is logged again when it comes back.
    std::erase_if(
        logged_, [&](const std::string& id) { return std::find(list.begin(), list.end(), id) == list.end(); });
}

void tUSBDevice::ArrivalCheck()
{
    // The list is copied: a handler may lead to another enumeration.
    const std::vector<std::string> listed = TempDevList;
    for (std::uint32_t i = 0; i < listed.size(); ++i) {
        if (std::find(fDevList.begin(), fDevList.end(), listed[i]) != fDevList.end())
            continue;
        try {
            examine(i, listed[i]);
        } catch (const std::exception& e) {
            if (notices_.log)
                notices_.log("USB device " + listed[i] + ": " + e.what());
        }
    }
}

bool tUSBDevice::examine(std::uint32_t index, const std::string& id)
{
    // A station made for an empty identification would take itself for a serial station.
    if (id.empty())
        return false;
    if (id.size() > MaxDeviceIdLength) {
        logOnce(id, "USB device skipped: its identification is longer than 100 characters: " + id);
        return false;
    }
    UsbHandle handle = 0;
    const UsbStatus opened = library_.CP210x_Open(index, handle);
    if (opened == usbstatus::AccessDenied)
        logOnce(id, usbPermissionHint(id));
    if (opened != usbstatus::Success)
        return false;
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    std::string product;
    std::uint8_t length = 0;
    bool read = library_.CP210x_GetDeviceVid(handle, vid) == usbstatus::Success;
    if (read)
        read = library_.CP210x_GetDevicePid(handle, pid) == usbstatus::Success
            && library_.CP210x_GetDeviceProductString(handle, product, length, true) == usbstatus::Success;
    library_.CP210x_Close(handle);
    if (!read || vid != SupportedVid || pid != SupportedPid)
        return false;
    product.resize(std::min<std::size_t>(length, product.size()));
    if (product.size() > MaxProductStringLength) {
        logOnce(id, "USB device " + id + " skipped: its product string is longer than 58 characters: " + product);
        return false;
    }
    if (std::find(fSupportedDeviceList.begin(), fSupportedDeviceList.end(), product) == fSupportedDeviceList.end())
        return false;
    fDevList.push_back(id);
    if (fOnUSBArrival)
        fOnUSBArrival(id);
    return true;
}

void tUSBDevice::RemovalCheck()
{
    const auto gone = std::find_if(fDevList.begin(), fDevList.end(), [this](const std::string& id) {
        return std::find(TempDevList.begin(), TempDevList.end(), id) == TempDevList.end();
    });
    if (gone == fDevList.end())
        return;
    const std::string id = *gone;
    fDevList.erase(gone);
    if (fOnUSBRemove)
        fOnUSBRemove(id);
}

void tUSBDevice::logOnce(const std::string& id, const std::string& line)
{
    if (logged_.insert(id).second && notices_.log)
        notices_.log(line);
}

} // namespace talvix
