#pragma once
// What the two USB library interfaces (UsbXpressApi, Cp210xMfgApi) share: the status every call
// returns, the handle of an open device and the choice of string a device-string query returns.
//
// Status 0 is success; the other values are this project's own. A handle is never 0, so 0 can
// mean "no device open".

#include <cstdint>

namespace talvix {

using UsbStatus = int;

namespace usbstatus {
inline constexpr UsbStatus Success = 0;
inline constexpr UsbStatus DeviceNotFound = 1; // no device with that number (any more)
inline constexpr UsbStatus InvalidHandle = 2;
inline constexpr UsbStatus InvalidParameter = 3;
inline constexpr UsbStatus IoError = 4; // the device refused or failed a request
inline constexpr UsbStatus TimedOut = 5;
inline constexpr UsbStatus AccessDenied = 6; // no permission to open the device node
inline constexpr UsbStatus Busy = 7; // another program holds the device
inline constexpr UsbStatus DeviceGone = 8; // unplugged while open
inline constexpr UsbStatus SystemError = 9;
} // namespace usbstatus

// A readable name of a status, for log lines.
const char* usbStatusText(UsbStatus status);

using UsbHandle = std::uint32_t;

// Which text a device-string query returns for a device number.
enum class UsbDeviceString : std::uint32_t {
    SerialNumber = 0,
    Description = 1, // the USB product string
    DevicePath = 2, // the device identification: stable while the device stays in its port
};

} // namespace talvix
