/*
 * Selects a baud item by rate and reads the rate back; an item outside the five-rate table reads
 * 19200.
 */
#include "port/Tfm_dlgUsbPort.h"

#include <iterator>

namespace talvix {

void Tfm_dlgUsbPort::SetBaud(int baud)
{
    for (int i = 0; i < UsbPortDialogBaudItems; ++i) {
        if (UsbPortDialogBauds[i] == baud)
            lb_CODeviceIndex = i;
    }
}

int Tfm_dlgUsbPort::GetBaud() const
{
    const bool inTable = lb_CODeviceIndex >= 0 && lb_CODeviceIndex < static_cast<int>(std::size(UsbPortDialogBauds));
    return UsbPortDialogBauds[inTable ? lb_CODeviceIndex : 1];
}

} // namespace talvix
