/*
 * Maps each known USB status to a short English phrase for messages; the returned text is a string
 * literal, so the caller has nothing to free.
 */
#include "platform/UsbStatus.h"

namespace talvix {

const char* usbStatusText(UsbStatus status)
{
    switch (status) {
    case usbstatus::Success:
        return "success";
    case usbstatus::DeviceNotFound:
        return "device not found";
    case usbstatus::InvalidHandle:
        return "invalid handle";
    case usbstatus::InvalidParameter:
        return "invalid parameter";
    case usbstatus::IoError:
        return "input/output error";
    case usbstatus::TimedOut:
        return "timed out";
    case usbstatus::AccessDenied:
        return "permission denied";
    case usbstatus::Busy:
        return "device busy";
    case usbstatus::DeviceGone:
        return "device unplugged";
    // Any other status value reads as a system error.
    default:
        return "system error";
    }
}

} // namespace talvix
