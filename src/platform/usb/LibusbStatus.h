/*
 * Maps libusb's negative error codes to the library statuses, so the USB back ends report failures
 * in one vocabulary.
 */
#pragma once
// libusb's error codes as the statuses of the USB library interfaces.

#include <libusb.h>

#include "platform/UsbStatus.h"

namespace talvix {

inline UsbStatus statusOfLibusb(int error)
{
    switch (error) {
    case LIBUSB_SUCCESS:
        return usbstatus::Success;
    case LIBUSB_ERROR_ACCESS:
        return usbstatus::AccessDenied;
    case LIBUSB_ERROR_BUSY:
        return usbstatus::Busy;
    case LIBUSB_ERROR_NO_DEVICE:
        return usbstatus::DeviceGone;
    case LIBUSB_ERROR_NOT_FOUND:
        return usbstatus::DeviceNotFound;
    case LIBUSB_ERROR_TIMEOUT:
        return usbstatus::TimedOut;
    case LIBUSB_ERROR_INVALID_PARAM:
        return usbstatus::InvalidParameter;
    // Transfer faults, stalls and overflows all become IoError; any code not listed here, such as
    // an out-of-memory error, falls to SystemError.
    case LIBUSB_ERROR_IO:
    case LIBUSB_ERROR_PIPE:
    case LIBUSB_ERROR_OVERFLOW:
        return usbstatus::IoError;
    default:
        return usbstatus::SystemError;
    }
}

} // namespace talvix
