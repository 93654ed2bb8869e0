#pragma once
// One enumeration of the CP210x bridges on the bus, as both libusb back ends number them: the
// devices with vendor id 0x10C4 and one of the product ids asked for, in the order of where they
// are plugged in (bus, then port path). The list holds a reference to each device, so a device
// number stays valid until the next enumeration even when its device leaves meanwhile.
//
// The device identification names where the device is plugged in and what it is:
// "usb:<bus>-<port path>:<vid>:<pid>:<serial number>", for example "usb:1-1.4:10c4:ea61:0001"
// (numbers in lower-case hexadecimal). It stays the same while the device stays in its port and
// contains the serial number, which is how the USB port finds the device again.

#include <libusb.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/UsbStatus.h"
#include "platform/usb/LibusbSession.h"

namespace talvix {

struct Cp210xListing {
    libusb_device* device = nullptr;
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    std::string serialNumber;
    std::string product;
    std::string path; // the device identification
};

class Cp210xDeviceList {
public:
    Cp210xDeviceList() = default;
    ~Cp210xDeviceList();
    Cp210xDeviceList(const Cp210xDeviceList&) = delete;
    Cp210xDeviceList& operator=(const Cp210xDeviceList&) = delete;

    // A fresh enumeration, as the libraries' device count answers: SystemError (and an empty
    // list) when libusb cannot list the devices.
    UsbStatus refresh(LibusbSession& session, std::initializer_list<std::uint16_t> pids, std::uint32_t& count);
    // Null for a number beyond the list.
    const Cp210xListing* at(std::uint32_t number) const;
    // A string of a listed device, as the libraries' product string call answers.
    UsbStatus text(std::uint32_t number, UsbDeviceString which, std::string& text) const;

private:
    void clear();
    std::vector<Cp210xListing> devices_;
};

std::string deviceIdentification(
    libusb_device* device, std::uint16_t vid, std::uint16_t pid, const std::string& serialNumber);

} // namespace talvix
