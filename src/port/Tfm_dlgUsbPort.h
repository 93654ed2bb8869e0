#pragma once
// "USB Port Options" without widgets: three baud items over a table of five rates. SetBaud
// selects the item of 9600, 19200 or 38400 and leaves any other rate's selection as it is;
// GetBaud reads the table at the selected item.

namespace talvix {

inline constexpr int UsbPortDialogBauds[] = { 9600, 19200, 38400, 57600, 115200 };
inline constexpr int UsbPortDialogBaudItems = 3;

class Tfm_dlgUsbPort {
public:
    void SetBaud(int baud);
    int GetBaud() const;

    int lb_CODeviceIndex = 1;
};

} // namespace talvix
