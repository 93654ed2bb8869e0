/*
 * Builds one numbered list of CP210x devices and answers questions about it by number. refresh
 * lists the bus, keeps matching devices with their strings and identification, and sorts them by
 * place. at and text then read the list. Each entry holds a libusb reference, released by clear,
 * which runs at every refresh and at destruction.
 */
#include "platform/usb/Cp210xDeviceList.h"

#include <algorithm>
#include <cstdio>

#include "platform/usb/Cp210xProtocol.h"

namespace talvix {

namespace {

// Where a device is plugged in: bus, then port path (then address, for a device without one).
std::vector<int> placeOf(libusb_device* device)
{
    // Ports are read up to eight levels deep; a negative depth adds no ports. The address always
    // goes last, and the vectors compare element by element, so {1,1,4,addr} sorts before
    // {1,2,addr}.
    std::vector<int> place { libusb_get_bus_number(device) };
    std::uint8_t ports[8];
    const int depth = libusb_get_port_numbers(device, ports, sizeof ports);
    place.insert(place.end(), ports, ports + std::max(depth, 0));
    place.push_back(libusb_get_device_address(device));
    return place;
}

} // namespace

Cp210xDeviceList::~Cp210xDeviceList()
{
    clear();
}

void Cp210xDeviceList::clear()
{
    // This releases the reference that refresh took for each listed device.
    for (const Cp210xListing& listing : devices_)
        libusb_unref_device(listing.device);
    devices_.clear();
}

UsbStatus Cp210xDeviceList::refresh(
    LibusbSession& session, std::initializer_list<std::uint16_t> pids, std::uint32_t& count)
{
    // The list is cleared first, so a failed listing leaves an empty list and a count of 0.
    clear();
    count = 0;
    libusb_device** list = nullptr;
    const ssize_t present = libusb_get_device_list(session.context(), &list);
    if (present < 0)
        return usbstatus::SystemError;
    for (ssize_t i = 0; i < present; ++i) {
        libusb_device_descriptor descriptor {};
        // A device whose descriptor cannot be read is skipped without failing the whole refresh.
        if (libusb_get_device_descriptor(list[i], &descriptor) != 0 || descriptor.idVendor != cp210x::SiliconLabsVid
            || std::find(pids.begin(), pids.end(), descriptor.idProduct) == pids.end())
            continue;
        const LibusbSession::DeviceStrings strings = session.stringsOf(list[i]);
        // The extra reference keeps the device valid after libusb_free_device_list(list, 1)
        // releases the references of its own list.
        Cp210xListing listing { libusb_ref_device(list[i]), descriptor.idVendor, descriptor.idProduct,
            strings.serialNumber, strings.product, {} };
        listing.path = deviceIdentification(list[i], listing.vid, listing.pid, listing.serialNumber);
        devices_.push_back(std::move(listing));
    }
    // This is called while list is still valid, before it is freed.
    session.pruneStrings(list, static_cast<std::size_t>(present));
    libusb_free_device_list(list, 1);
    // Sorting by place makes the numbers follow ports rather than libusb's listing order; placeOf
    // is computed again on every comparison.
    std::sort(devices_.begin(), devices_.end(),
        [](const Cp210xListing& a, const Cp210xListing& b) { return placeOf(a.device) < placeOf(b.device); });
    count = static_cast<std::uint32_t>(devices_.size());
    return usbstatus::Success;
}

const Cp210xListing* Cp210xDeviceList::at(std::uint32_t number) const
{
    // A number indexes the sorted list directly.
    return number < devices_.size() ? &devices_[number] : nullptr;
}

UsbStatus Cp210xDeviceList::text(std::uint32_t number, UsbDeviceString which, std::string& text) const
{
    const Cp210xListing* listing = at(number);
    if (!listing)
        return usbstatus::DeviceNotFound;
    switch (which) {
    case UsbDeviceString::SerialNumber:
        text = listing->serialNumber;
        return usbstatus::Success;
    case UsbDeviceString::Description:
        text = listing->product;
        return usbstatus::Success;
    case UsbDeviceString::DevicePath:
        text = listing->path;
        return usbstatus::Success;
    }
    // This is reached only for a value outside the three named strings.
    return usbstatus::InvalidParameter;
}

std::string deviceIdentification(
    libusb_device* device, std::uint16_t vid, std::uint16_t pid, const std::string& serialNumber)
{
    std::string where = kernelDeviceName(device);
    if (where.empty())
        where
            = std::to_string(libusb_get_bus_number(device)) + "-d" + std::to_string(libusb_get_device_address(device));
    // "%04x:%04x" needs nine characters plus the terminator, so 16 bytes hold it.
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", vid, pid);
    return "usb:" + where + ":" + ids + ":" + serialNumber;
}

} // namespace talvix
