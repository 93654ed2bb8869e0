// "Com Port Options" and "USB Port Options" without widgets: filling, reading back, and the
// device search under virtual time against a simulated terminal that answers only at its own
// baud rate.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "platform/VirtualLoop.h"
#include "port/MemoryLink.h"
#include "port/Tfm_dlgPort.h"
#include "port/Tfm_dlgUsbPort.h"
#include "sim/SimTerminal.h"

using namespace talvix;
using namespace std::chrono_literals;

namespace {

// Keeps every text the dialog shows so tests can compare it, such as the one not-found message.
// MessageDlg always answers mrOk, so a question never stops a search.
class RecordedMessages final : public MessageDialogs {
public:
    void ShowMessage(const std::string& text) override { shown.push_back(text); }
    TModalResult MessageDlg(const std::string& text, TMsgDlgType, unsigned) override
    {
        shown.push_back(text);
        return TModalResult::mrOk;
    }
    std::vector<std::string> shown;
};

// The entry for COM `number` names the device one lower: 5 gives "/dev/ttyS4".
ComPortEntry entry(std::uint16_t number)
{
    ComPortEntry e;
    e.number = number;
    e.path = "/dev/ttyS" + std::to_string(number - 1);
    return e;
}

// COM ports 1, 2 and 5 (list entries 1 to 3). The terminal sits on one of them at one rate; at
// any other rate it hears only noise and stays silent. A port in refusedPorts cannot be opened.
class PortDialogSearch : public ::testing::Test {
protected:
    PortDialogSearch()
    {
        // Whatever the terminal answers goes back over its own link to the station end the dialog
        // opened.
        terminal.setSend([this](const std::string& bytes) { terminalLink.write(bytes); });
        terminalLink.setReceiver([this](std::string_view bytes) {
            // A request is timed on arrival even when the rate is wrong, so requestTimes shows
            // when the dialog asked, not whether the terminal heard. Bytes sent over silentLink
            // are not timed, since it has no receiver.
            requestTimes.push_back(loop.now());
            // openBaud holds the rate of the latest successful open. The terminal therefore
            // answers only while its own port is open at terminalBaud.
            if (openBaud == terminalBaud)
                terminal.onBytes(bytes);
        });
        dialog.setOnChanged([this] {
            // wasSearching is updated after this check, so it holds the state from the previous
            // notification. foundAt is set only on the change that leaves a running search with
            // mode 8.
            if (wasSearching && dialog.DevSearchMode == 8)
                foundAt = loop.now();
            wasSearching = dialog.searching();
        });
    }

    PortDevices makeDevices()
    {
        PortDevices made;
        made.create = [this](const TWsComPort& port) -> std::unique_ptr<ByteDevice> {
            // Every attempt is logged before the refusal check, so `opened` also lists ports that
            // threw.
            opened.push_back({ port.ComNumber(), port.lineSettings().baud });
            if (refusedPorts.count(port.ComNumber()))
                throw PortError(-2008, "ie_Open - device already open");
            openBaud = port.lineSettings().baud;
            return port.ComNumber() == terminalPort ? terminalLink.makeStationEnd() : silentLink.makeStationEnd();
        };
        return made;
    }

    // Serves the search until it rests (found, not found, cancelled), at most a minute.
    void runSearch()
    {
        dialog.lb_COSearchClick();
        // The loop also waits while DevSearchMode is still 0, before the search has begun. 600
        // steps of 100 ms bound it at a minute, and one more second lets closing and messages
        // finish.
        for (int i = 0; i < 600 && (dialog.searching() || dialog.DevSearchMode == 0); ++i)
            loop.advance(100ms);
        loop.advance(1s);
    }

    VirtualLoop loop;
    sim::SimTerminal terminal { loop };
    MemoryLink terminalLink { loop };
    MemoryLink silentLink { loop };
    std::uint16_t terminalPort = 5;
    int terminalBaud = 38400;
    int openBaud = 0;
    std::set<std::uint16_t> refusedPorts;
    std::vector<std::pair<std::uint16_t, int>> opened;
    std::vector<Millis> requestTimes;
    bool wasSearching = false;
    std::optional<Millis> foundAt;
    PortDevices devices = makeDevices();
    RecordedMessages messages;
    // The dialog is built from members declared above it: the loop, three list entries, the device
    // factory, a translator and the recorder. The translator returns any other key unchanged.
    Tfm_dlgPort dialog { PortDialogServices { loop,
        [] {
            return std::vector<ComPortEntry> { entry(1), entry(2), entry(5) };
        },
        devices,
        [](const std::string& key, const std::string&) {
            return key == "msg_ErrDeviceNotFound" ? "Kein Gerät gefunden." : key;
        },
        messages } };
};

} // namespace

TEST_F(PortDialogSearch, FindsTheTerminalOnTheThirdPortAtItsThirdRateAfterAbout12Seconds)
{
    dialog.FComPort.ComNumber = 1;
    dialog.FComPort.Baud = 9600;
    dialog.Prepare();
    // Entry 0 of the port list is "LAN" (see FillingAndReadingBack), so COM1 is entry 1 and COM5
    // entry 3.
    ASSERT_EQ(dialog.CbComPortIndex, 1);
    runSearch();

    // Every port at 9600, 19200, 38400 in turn until the answer.
    const std::vector<std::pair<std::uint16_t, int>> tried = { { 1, 9600 }, { 1, 19200 }, { 1, 38400 }, { 2, 9600 },
        { 2, 19200 }, { 2, 38400 }, { 5, 9600 }, { 5, 19200 }, { 5, 38400 } };
    EXPECT_EQ(opened, tried);
    ASSERT_TRUE(foundAt);
    // 0.5 s to the first opening, 1.4 s per rate, the answer to the first request 0.5 s after
    // opening, and the next tick 0.3 s later.
    EXPECT_EQ(*foundAt, 500ms + 8 * 1400ms + 500ms + 300ms);
    EXPECT_EQ(dialog.CbComPortIndex, 3);
    EXPECT_EQ(dialog.lb_CODeviceIndex, 2);
    EXPECT_EQ(dialog.DevSearchMode, 8);
    EXPECT_FALSE(dialog.Busy);
    EXPECT_TRUE(dialog.OKEnabled && dialog.SearchEnabled && dialog.BaudEnabled && dialog.PortListEnabled);
    EXPECT_FALSE(dialog.NetworkEnabled);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(terminalLink.stationConnected()) << "the search port is closed again";

    dialog.lb_COOKClick();
    const StationPortSettings& chosen = dialog.GetComPort();
    EXPECT_EQ(chosen.ComNumber, 5);
    EXPECT_EQ(chosen.Baud, 38400);
    EXPECT_EQ(chosen.DeviceLayer, TDeviceLayer::dlWin32);
}

TEST_F(PortDialogSearch, StatusRequestsGo500And800And1100MillisecondsAfterOpening)
{
    terminalPort = 1;
    terminalBaud = 0; // never answers
    refusedPorts = { 2 };
    dialog.Prepare();
    runSearch();
    // Port 1 is opened at 0.5 s, 1.9 s and 3.3 s.
    const std::vector<Millis> expected = { 1000ms, 1300ms, 1600ms, 2400ms, 2700ms, 3000ms, 3800ms, 4100ms, 4400ms };
    EXPECT_EQ(requestTimes, expected);
}

TEST_F(PortDialogSearch, NothingFoundRestoresTheSelectionAndSaysSo)
{
    // 115200 is not among the three rates the search tries, so no port answers.
    terminalBaud = 115200;
    refusedPorts = { 2 };
    dialog.FComPort.ComNumber = 2;
    dialog.FComPort.Baud = 115200;
    dialog.Prepare();
    bool busyDuringSearch = false;
    // This replaces the fixture's handler, so foundAt is not tracked in this test.
    dialog.setOnChanged([&] { busyDuringSearch = busyDuringSearch || (dialog.searching() && dialog.Busy); });
    runSearch();
    EXPECT_TRUE(busyDuringSearch);
    EXPECT_EQ(dialog.DevSearchMode, 9);
    // Entry 2 is COM2 and baud item 3 goes with 115200, as in the preset, so the selection is back
    // where it began.
    EXPECT_EQ(dialog.CbComPortIndex, 2);
    EXPECT_EQ(dialog.lb_CODeviceIndex, 3);
    EXPECT_FALSE(dialog.Busy);
    EXPECT_TRUE(dialog.OKEnabled && dialog.SearchEnabled);
    EXPECT_EQ(messages.shown, std::vector<std::string> { "Kein Gerät gefunden." });
    // A refused port is skipped at that rate, the others tried fully.
    EXPECT_EQ(opened.size(), 9u);
}

TEST_F(PortDialogSearch, CancelEndsTheSearchWithoutClosingTheDialog)
{
    dialog.Prepare();
    dialog.lb_COSearchClick();
    loop.advance(2s);
    ASSERT_TRUE(dialog.searching());
    EXPECT_FALSE(dialog.OKEnabled);
    // While a search runs, Cancel returns false, so the dialog stays open. The search then stops
    // within the next 600 ms and reports that nothing was found.
    EXPECT_FALSE(dialog.lb_COCancelClick());
    loop.advance(600ms);
    EXPECT_FALSE(dialog.searching());
    EXPECT_EQ(messages.shown, std::vector<std::string> { "Kein Gerät gefunden." });
    EXPECT_FALSE(terminalLink.stationConnected());
    // Now Cancel closes.
    EXPECT_TRUE(dialog.lb_COCancelClick());
}

TEST_F(PortDialogSearch, FillingAndReadingBack)
{
    struct Case {
        const char* what;
        StationPortSettings holder;
        int chooseEntry; // -2: leave the selection
        int expectEntry;
        int expectBaudItem;
        std::uint16_t confirmedNumber;
        int confirmedBaud;
        TDeviceLayer confirmedLayer;
    };
    // com2 presets 57600 and lan presets 115200. The same dialog is refilled by Prepare for each
    // case.
    StationPortSettings com2 { 2, TDeviceLayer::dlWin32, "10.0.0.9", "10001", 57600, 8, 1, TParity::pNone };
    StationPortSettings lan { 5, TDeviceLayer::dlWinsock, "10.0.0.9", "10001", 115200, 8, 1, TParity::pNone };
    const Case cases[] = {
        { "57600 opens with item 1 and writes 19200", com2, -2, 2, 1, 2, 19200, TDeviceLayer::dlWin32 },
        { "LAN writes 0 and the network layer", com2, 0, 2, 1, 0, 19200, TDeviceLayer::dlWinsock },
        { "a network station selects LAN", lan, -2, 0, 3, 0, 115200, TDeviceLayer::dlWinsock },
        { "a COM port chosen for a network station", lan, 3, 0, 3, 5, 115200, TDeviceLayer::dlWin32 },
    };
    for (const Case& c : cases) {
        dialog.FComPort = c.holder;
        dialog.Prepare();
        EXPECT_EQ(dialog.CbComPortIndex, c.expectEntry) << c.what;
        EXPECT_EQ(dialog.lb_CODeviceIndex, c.expectBaudItem) << c.what;
        EXPECT_EQ(dialog.edIPAddr, "10.0.0.9");
        EXPECT_EQ(dialog.NetworkEnabled, c.expectEntry == 0) << c.what;
        EXPECT_EQ(dialog.SearchEnabled, c.expectEntry != 0) << c.what;
        // Entry 0 picks LAN and entry 3 picks COM5. After choosing LAN, the number written is 0
        // and the layer is network.
        if (c.chooseEntry != -2)
            dialog.CbComPortChange(c.chooseEntry);
        dialog.lb_COOKClick();
        const StationPortSettings& result = dialog.GetComPort();
        EXPECT_EQ(result.ComNumber, c.confirmedNumber) << c.what;
        EXPECT_EQ(result.Baud, c.confirmedBaud) << c.what;
        EXPECT_EQ(result.DeviceLayer, c.confirmedLayer) << c.what;
        EXPECT_EQ(result.WsPort, "10001") << c.what;
    }
    EXPECT_EQ(dialog.portListTexts().front(), "LAN");
}

TEST_F(PortDialogSearch, OKWithoutAPortThatStillExistsCannotBeReadBack)
{
    dialog.FComPort.ComNumber = 9;
    dialog.Prepare();
    // COM9 is not in the list, so no entry is selected.
    EXPECT_EQ(dialog.CbComPortIndex, -1);
    // Until OK is clicked, GetComPort returns the holder itself, not a copy.
    EXPECT_EQ(&dialog.GetComPort(), &dialog.FComPort) << "not confirmed: the holder as it was";
    dialog.lb_COOKClick();
    EXPECT_THROW(dialog.GetComPort(), std::runtime_error);
}

TEST(UsbPortDialog, BaudTable)
{
    const std::pair<int, int> cases[]
        = { { 9600, 9600 }, { 19200, 19200 }, { 38400, 38400 }, { 57600, 19200 }, { 115200, 19200 } };
    for (const auto& [preset, confirmed] : cases) {
        Tfm_dlgUsbPort dialog;
        // Each rate is set, then read back. 57600 and 115200 come back as 19200, as in the COM
        // dialog.
        dialog.SetBaud(preset);
        EXPECT_EQ(dialog.GetBaud(), confirmed) << preset;
    }
    Tfm_dlgUsbPort dialog;
    dialog.lb_CODeviceIndex = 4;
    EXPECT_EQ(dialog.GetBaud(), 115200) << "the table has five rates for three items";
}
