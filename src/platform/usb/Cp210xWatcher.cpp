/*
 * Implements the part that all CP210x watchers share. A DeviceWatch subscription and a zero-delay
 * loop timer both lead to Enumerate, which refills TempDevList from the library, followed by
 * ArrivalCheck or RemovalCheck. ArrivalCheck opens each device that has not been announced, asks
 * the subclass through isSupported, and closes the handle before it announces. An exception from
 * one device is logged and the loop goes on to the next device. An exception from a whole check
 * reaches the error notice through guarded.
 */
#include "platform/usb/Cp210xWatcher.h"

#include <algorithm>
#include <exception>

#include "platform/usb/UsbPermission.h"

namespace talvix {

Cp210xWatcher::Cp210xWatcher(EventLoop& loop, Cp210xMfgApi& library, DeviceWatch& watch,
    TDeviceChangeEvent OnUSBArrival, TDeviceChangeEvent OnUSBRemove, TSupportedDeviceList SupportedDeviceList,
    UsbWatcherNotices notices, StartListing startListing)
    : library_(library)
    , fOnUSBArrival(std::move(OnUSBArrival))
    , fOnUSBRemove(std::move(OnUSBRemove))
    , fSupportedDeviceList(std::move(SupportedDeviceList))
    , notices_(std::move(notices))
{
    // Without notifications only the devices present now are seen; that is not reported.
    notification_ = watch.subscribe([this](talvix::DeviceChange change) { DeviceChange(change); });
    const bool listAtMessage = startListing == StartListing::AtStartMessage;
    if (!listAtMessage)
        Enumerate(TempDevList);
    // The zero delay puts the first check after the constructor returns, so isSupported dispatches
    // to the subclass; a pure virtual cannot be called from the base constructor.
    startMessage_ = loop.callLater(Millis { 0 }, [this, listAtMessage] {
        guarded([this, listAtMessage] {
            if (listAtMessage)
                Enumerate(TempDevList);
            ArrivalCheck();
        });
    });
}

Cp210xWatcher::~Cp210xWatcher() = default;

// Only std::exception is caught here; any other thrown type leaves the handler.
void Cp210xWatcher::guarded(const std::function<void()>& check)
{
    try {
        check();
    } catch (const std::exception& e) {
        if (notices_.error)
            notices_.error(e.what());
    }
}

void Cp210xWatcher::DeviceChange(talvix::DeviceChange change)
{
    guarded([this, change] {
        Enumerate(TempDevList);
        if (change == talvix::DeviceChange::Arrival)
            ArrivalCheck();
        else
            RemovalCheck();
    });
}

// The index in list is the library's device number for this listing. If counting fails, the list
// stays empty and logged_ is left unchanged. The status of GetProductString is not checked; an id
// left empty is skipped later by examine.
void Cp210xWatcher::Enumerate(std::vector<std::string>& list)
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

void Cp210xWatcher::ArrivalCheck()
{
    // The list is copied: a handler may lead to another enumeration.
    const std::vector<std::string> listed = TempDevList;
    // The position i in the copied list is the device number passed to CP210x_Open.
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

bool Cp210xWatcher::examine(std::uint32_t index, const std::string& id)
{
    // A device without identification could never be told apart from another.
    if (id.empty())
        return false;
    // For example, a 101-character id is logged once and then skipped silently at each later
    // notification until it leaves.
    if (id.size() > MaxDeviceIdLength) {
        logOnce(id, "USB device skipped: its identification is longer than 100 characters: " + id);
        return false;
    }
    UsbHandle handle = 0;
    const UsbStatus opened = library_.CP210x_Open(index, handle);
    // A denied open is logged with the permission hint and then fails the next check, so it is
    // tried again at the next notification.
    if (opened == usbstatus::AccessDenied)
        logOnce(id, usbPermissionHint(id));
    if (opened != usbstatus::Success)
        return false;
    bool supported = false;
    try {
        supported = isSupported(handle, id);
    } catch (...) {
        // The handle is closed on both paths before anything is announced, so the arrival handler
        // never runs while this handle is open.
        library_.CP210x_Close(handle);
        throw;
    }
    library_.CP210x_Close(handle);
    if (!supported)
        return false;
    // The id is appended before the handler runs, so a nested enumeration already counts it as
    // announced.
    fDevList.push_back(id);
    if (fOnUSBArrival)
        fOnUSBArrival(id);
    return true;
}

bool Cp210xWatcher::readProductString(UsbHandle handle, std::string& product)
{
    std::uint8_t length = 0;
    if (library_.CP210x_GetDeviceProductString(handle, product, length, true) != usbstatus::Success)
        return false;
    // For example, length 5 with "ABCDEFG" gives "ABCDE"; a length past the end leaves the string
    // whole.
    product.resize(std::min<std::size_t>(length, product.size()));
    return true;
}

bool Cp210xWatcher::isSupportedProduct(const std::string& product) const
{
    return std::find(fSupportedDeviceList.begin(), fSupportedDeviceList.end(), product) != fSupportedDeviceList.end();
}

void Cp210xWatcher::RemovalCheck()
{
    // Only the first announced id that is missing is taken. With fDevList {A,B,C} and TempDevList
    // {C}, A is removed now and B at a later notification.
    const auto gone = std::find_if(fDevList.begin(), fDevList.end(), [this](const std::string& id) {
        return std::find(TempDevList.begin(), TempDevList.end(), id) == TempDevList.end();
    });
    if (gone == fDevList.end())
        return;
    // The id is copied first because erase invalidates gone.
    const std::string id = *gone;
    fDevList.erase(gone);
    if (fOnUSBRemove)
        fOnUSBRemove(id);
}

void Cp210xWatcher::logOnce(const std::string& id, const std::string& line)
{
    // insert reports true only for a new id; Enumerate removes the id again once it is no longer
    // listed.
    if (logged_.insert(id).second && notices_.log)
        notices_.log(line);
}

} // namespace talvix
