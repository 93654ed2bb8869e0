#pragma once
// What to tell the user when a USB bridge cannot be opened for lack of permission: the udev rule
// the project ships and the group it gives access to.

#include <string>

namespace talvix {

inline constexpr const char* UsbUdevRule = "data/udev/60-talvix5-cp210x.rules";
inline constexpr const char* UsbAccessGroup = "plugdev";

inline std::string usbPermissionHint(const std::string& device)
{
    return std::string("USB device ") + device + " cannot be opened: permission denied. Install " + UsbUdevRule
        + " into /etc/udev/rules.d/ (it gives the user at the seat and group " + UsbAccessGroup
        + " access), add the user to group " + UsbAccessGroup + " and plug the device in again.";
}

} // namespace talvix
