#pragma once
// "Com Port Options" without widgets: the holder of the edited port settings, what each control
// shows and whether it is usable, and the device search.
//
// The window renders this state and forwards the user's actions; it holds no logic of its own.
// The list CbComPort holds "LAN" at index 0 and then the COM ports present; the port number is
// read back from the entry's "COM" name. "LAN" enables the address and port fields and disables
// the search and the baud group, a COM port the reverse.
//
// The device search runs on the event loop's Timer1 and tries every listed COM port at 9600,
// 19200 and 38400 baud through its own serial port SearchPort: it opens the port, sends the
// status request "S\r" 500, 800 and 1100 ms after opening, and moves on after 1.4 s. An answer
// holding "S/N:" ends it with that port and baud selected; the end of the list or Cancel ends
// it with the former selection and "msg_ErrDeviceNotFound". DevSearchMode is 8 while no search
// runs (9 after one that found nothing); Busy is the hourglass cursor.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/MessageDialogs.h"
#include "platform/TextLookup.h"
#include "port/ComPortList.h"
#include "port/TWsComPort.h"
#include "station/StationSettings.h"

namespace talvix {

// The baud rates of the items of the baud group lb_CODevice, in order.
inline constexpr int PortDialogBauds[] = { 9600, 19200, 38400, 115200 };
inline constexpr int PortDialogBaudItems = 4;

struct PortDialogServices {
    EventLoop& loop;
    // The COM ports present now; asked when the dialog is filled and when a search starts.
    ComPortLister listComPorts;
    // What SearchPort opens (the programs' serial devices).
    PortDevices searchDevices;
    TextLookup GetText;
    MessageDialogs& messages;
};

class Tfm_dlgPort {
public:
    explicit Tfm_dlgPort(PortDialogServices services);
    ~Tfm_dlgPort();
    Tfm_dlgPort(const Tfm_dlgPort&) = delete;
    Tfm_dlgPort& operator=(const Tfm_dlgPort&) = delete;

    // The settings holder: the station copies its settings in before Execute.
    StationPortSettings FComPort;
    // The holder; after OK first filled from the controls. Throws std::runtime_error when OK was
    // pressed without a port entry selected.
    StationPortSettings& GetComPort();

    // Execute before the window is shown: fills the port list, selects the holder's port and
    // baud, shows its server address and port, switches the controls.
    void Prepare();
    bool Executed = false;

    // What the controls show.
    std::vector<ComPortEntry> ports; // CbComPort entries 1..n
    int CbComPortIndex = -1; // -1: nothing selected
    int lb_CODeviceIndex = 1;
    std::string edIPAddr;
    std::string edPort;
    bool SearchEnabled = true;
    bool OKEnabled = true;
    bool BaudEnabled = true;
    bool PortListEnabled = true;
    bool NetworkEnabled = true;
    bool Busy = false;
    // "LAN", then each port's display text.
    std::vector<std::string> portListTexts() const;

    // The user's actions.
    void CbComPortChange(int index);
    void lb_CODeviceClick(int index) { lb_CODeviceIndex = index; }
    void edIPAddrChange(const std::string& text) { edIPAddr = text; }
    void edPortChange(const std::string& text) { edPort = text; }
    void lb_COSearchClick();
    void lb_COOKClick() { Executed = true; }
    // True when the dialog closes; while a search runs, Cancel only ends the search.
    bool lb_COCancelClick();

    // Told after every change the controls must show.
    void setOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

    // The search state.
    int DevSearchMode = 8;
    int ComNr = 0;
    int Baudrate = 38400;
    int OldComNr = -1;
    int OldBaudrate = 1;
    std::string rBuf;
    bool searching() const { return DevSearchMode < 5; }

private:
    void fillPortList();
    void switchControls();
    void SearchStep();
    void tryNextBaud();
    void sendStatusRequest(int nextMode);
    void endSearch();
    void SearchPortTriggerAvail(std::uint16_t count);
    void changed();

    PortDialogServices services_;
    std::unique_ptr<Timer> Timer1;
    TWsComPort SearchPort;
    std::function<void()> onChanged_;
};

// The baud item for a rate of the table, or -1.
int PortDialogBaudIndex(int baud);

} // namespace talvix
