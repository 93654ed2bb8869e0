/*
 * Keeps the port dialog's edited settings and control state, and runs the device search as a state
 * machine on Timer1 ticks. Prepare loads the controls from FComPort, and GetComPort copies them
 * back after OK. Each tick calls SearchStep, which acts on DevSearchMode: 1 opens the next port
 * and rate, 2 to 4 send status requests, 5 ends with a find and 9 ends without one.
 * SearchPortTriggerAvail reads the answers and sets mode 5.
 */
#include "port/Tfm_dlgPort.h"

#include <stdexcept>

namespace talvix {

namespace {

constexpr Millis OpenInterval { 500 };
constexpr Millis RequestInterval { 300 };
constexpr int FirstSearchBaud = 9600;
constexpr int LastSearchBaud = 38400;

// The number in a "COM" entry: the two characters after "COM", 1 when they are no number.
std::uint16_t comNumberOf(const std::string& name)
{
    // Only two characters are read: "COM3" gives 3, "COM12" 12 and "COM123" 12. An empty or
    // non-numeric tail makes std::stoi throw, and that case, like 0, falls through to 1.
    const std::string digits = name.size() > 3 ? name.substr(3, 2) : "";
    try {
        std::size_t used = 0;
        const int n = std::stoi(digits, &used);
        if (n > 0 && n <= 0xFFFF)
            return static_cast<std::uint16_t>(n);
    } catch (const std::exception&) { }
    return 1;
}

} // namespace

int PortDialogBaudIndex(int baud)
{
    for (int i = 0; i < PortDialogBaudItems; ++i) {
        if (PortDialogBauds[i] == baud)
            return i;
    }
    return -1;
}

Tfm_dlgPort::Tfm_dlgPort(PortDialogServices services)
    : services_(std::move(services))
    , Timer1(services_.loop.createTimer([this] { SearchStep(); }))
    , SearchPort(services_.loop, services_.searchDevices)
{
    Timer1->setInterval(OpenInterval);
    SearchPort.SetPromptForPort(false);
    SearchPort.SetOnTriggerAvail([this](std::uint16_t count) { SearchPortTriggerAvail(count); });
}

Tfm_dlgPort::~Tfm_dlgPort()
{
    Timer1->stop();
    SearchPort.SetOpen(false);
}

std::vector<std::string> Tfm_dlgPort::portListTexts() const
{
    std::vector<std::string> texts { "LAN" };
    for (const ComPortEntry& port : ports)
        texts.push_back(port.displayText(services_.GetText));
    return texts;
}

void Tfm_dlgPort::fillPortList()
{
    ports = services_.listComPorts();
}

void Tfm_dlgPort::Prepare()
{
    Executed = false;
    fillPortList();
    CbComPortIndex = -1;
    // Any layer but dlWin32 selects "LAN". Otherwise the matching entry is selected one past its
    // list index, since entry 0 is "LAN"; a number not listed leaves -1, which GetComPort rejects
    // after OK.
    if (FComPort.DeviceLayer != TDeviceLayer::dlWin32) {
        CbComPortIndex = 0;
    } else {
        for (std::size_t i = 0; i < ports.size(); ++i) {
            if (ports[i].number == FComPort.ComNumber) {
                CbComPortIndex = static_cast<int>(i) + 1;
                break;
            }
        }
    }
    // A rate missing from the table falls back to item 1, 19200.
    lb_CODeviceIndex = 1;
    if (const int item = PortDialogBaudIndex(FComPort.Baud); item >= 0)
        lb_CODeviceIndex = item;
    edIPAddr = FComPort.WsAddress;
    edPort = FComPort.WsPort;
    switchControls();
    changed();
}

void Tfm_dlgPort::switchControls()
{
    const bool lan = CbComPortIndex == 0;
    NetworkEnabled = lan;
    SearchEnabled = !lan;
    BaudEnabled = !lan;
    OKEnabled = true;
    PortListEnabled = true;
}

void Tfm_dlgPort::CbComPortChange(int index)
{
    CbComPortIndex = index;
    switchControls();
    changed();
}

StationPortSettings& Tfm_dlgPort::GetComPort()
{
    // Before OK nothing is copied back, so a cancelled dialog returns the holder as the station
    // left it.
    if (!Executed)
        return FComPort;
    if (CbComPortIndex < 0 || CbComPortIndex > static_cast<int>(ports.size()))
        throw std::runtime_error("no port selected");
    const bool lan = CbComPortIndex == 0;
    FComPort.ComNumber = lan ? 0 : comNumberOf(ports[static_cast<std::size_t>(CbComPortIndex - 1)].name());
    FComPort.Baud
        = PortDialogBauds[lb_CODeviceIndex >= 0 && lb_CODeviceIndex < PortDialogBaudItems ? lb_CODeviceIndex : 1];
    FComPort.WsAddress = edIPAddr;
    FComPort.WsPort = edPort;
    FComPort.DeviceLayer = lan ? TDeviceLayer::dlWinsock : TDeviceLayer::dlWin32;
    return FComPort;
}

bool Tfm_dlgPort::lb_COCancelClick()
{
    if (!searching())
        return true;
    // Cancel during a search only sets mode 9; the next tick runs endSearch, which restores the
    // former selection while the dialog stays open.
    DevSearchMode = 9;
    return false;
}

void Tfm_dlgPort::lb_COSearchClick()
{
    if (searching())
        return;
    DevSearchMode = 0;
    SearchStep();
}

void Tfm_dlgPort::SearchStep()
{
    Busy = true;
    switch (DevSearchMode) {
    case 0:
        SearchEnabled = OKEnabled = BaudEnabled = PortListEnabled = NetworkEnabled = false;
        OldComNr = CbComPortIndex;
        OldBaudrate = lb_CODeviceIndex;
        fillPortList();
        ComNr = 0;
        // 38400 makes the first tryNextBaud double to 76800, pass the top and wrap to port 1 at
        // 9600.
        Baudrate = LastSearchBaud;
        DevSearchMode = 1;
        Timer1->setInterval(OpenInterval);
        Timer1->start();
        break;
    case 1:
        tryNextBaud();
        break;
    case 2:
    case 3:
    case 4:
        // Modes 2, 3 and 4 each send one request 300 ms apart and step to 3, 4 and then 1, so the
        // tick after the third request tries the next rate.
        sendStatusRequest(DevSearchMode == 4 ? 1 : DevSearchMode + 1);
        break;
    case 5:
        Timer1->stop();
        DevSearchMode = 8;
        SearchPort.SetOpen(false);
        // ComNr is 1-based like the CbComPort entries after "LAN", so it serves as the index as it
        // stands; lb_CODeviceIndex already names the rate that answered.
        CbComPortIndex = ComNr;
        Busy = false;
        switchControls();
        break;
    case 9:
        endSearch();
        break;
    default:
        break;
    }
    changed();
}

void Tfm_dlgPort::tryNextBaud()
{
    Timer1->setInterval(OpenInterval);
    Timer1->start();
    Baudrate *= 2;
    if (Baudrate > LastSearchBaud) {
        ++ComNr;
        Baudrate = FirstSearchBaud;
    }
    lb_CODeviceIndex = PortDialogBaudIndex(Baudrate);
    // With ComNr past the last entry, every port was tried or the list was empty; mode 9 lets the
    // next tick end the search.
    if (ComNr > static_cast<int>(ports.size())) {
        DevSearchMode = 9;
        return;
    }
    SearchPort.SetOpen(false);
    CbComPortIndex = ComNr;
    SearchPort.SetDeviceLayer(TDeviceLayer::dlWin32);
    SearchPort.SetComNumber(comNumberOf(ports[static_cast<std::size_t>(ComNr - 1)].name()));
    SearchPort.SetBaud(Baudrate);
    try {
        SearchPort.SetOpen(true);
        DevSearchMode = 2;
    } catch (const PortError&) {
        // Skipped at this rate; the next tick tries the next one.
    }
}

void Tfm_dlgPort::sendStatusRequest(int nextMode)
{
    Timer1->setInterval(RequestInterval);
    Timer1->start();
    // Cleared so that "S/N:" is looked for only in what arrives after this request.
    rBuf.clear();
    try {
        SearchPort.PutString("S\r");
    } catch (const PortError&) {
        // A request that cannot be sent is the same as one nobody answers.
    }
    DevSearchMode = nextMode;
}

void Tfm_dlgPort::endSearch()
{
    SearchPort.SetOpen(false);
    Timer1->stop();
    DevSearchMode = 9;
    CbComPortIndex = OldComNr;
    lb_CODeviceIndex = OldBaudrate;
    Busy = false;
    switchControls();
    changed();
    services_.messages.ShowMessage(services_.GetText("msg_ErrDeviceNotFound", "unnown"));
}

void Tfm_dlgPort::SearchPortTriggerAvail(std::uint16_t count)
{
    try {
        for (std::uint16_t i = 0; i < count; ++i) {
            const auto c = static_cast<unsigned char>(SearchPort.GetChar());
            // Control characters and spaces are dropped. A CR tests the collected text for "S/N:"
            // only while a search runs, and rBuf keeps its text until the next request.
            if (c == '\r') {
                if (searching() && rBuf.find("S/N:") != std::string::npos)
                    DevSearchMode = 5;
            } else if (c > 0x20) {
                rBuf += static_cast<char>(c);
            }
        }
    } catch (const PortError&) {
        // After a read error the partial text and any pending input are thrown away.
        rBuf.clear();
        SearchPort.FlushInBuffer();
    }
}

void Tfm_dlgPort::changed()
{
    if (onChanged_)
        onChanged_();
}

} // namespace talvix
