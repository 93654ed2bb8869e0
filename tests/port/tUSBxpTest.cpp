// The USB port with its threads and XModem on the simulated bus, under virtual time: the threads
// run as timer continuations on the loop (LoopPortWorkers).

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/VirtualLoop.h"
#include "platform/usb/SimUsbBus.h"
#include "platform/usb/SimUsbXpress.h"
#include "port/PortWorkers.h"
#include "port/tUSBxp.h"
#include "sim/SimTerminal.h"
#include "support/TempDir.h"

namespace talvix::test {
namespace {

const std::string TerminalId = "sim:1:10c4:ea61:0002";

class UsbPortTest : public ::testing::Test {
protected:
    UsbPortTest()
    {
        bus.plugIn(identity("0001"), nullptr);
        bus.plugIn(identity("0002"), &terminal);
        port.SetOnUSBAddLog([this](int level, const std::string& text) {
            // Every log line the port emits must use level 9.
            EXPECT_EQ(level, 9);
            log.push_back(text);
        });
        port.SetOnTransStatus([this](std::uint16_t) { ++statusEvents; });
        port.SetOnTransFinish([this](int code) { finishes.push_back(code); });
    }
    // Closing here stops the port's workers before the loop and the bus are destroyed.
    ~UsbPortTest() override { port.SetOpen(false); }

    static SimUsbIdentity identity(const std::string& serialNumber)
    {
        SimUsbIdentity id;
        id.product = "MDE Terminal";
        id.serialNumber = serialNumber;
        return id;
    }
    static sim::SimTerminalConfig terminalConfig()
    {
        sim::SimTerminalConfig config;
        config.serialNumber = "424242";
        return config;
    }
    void openPort()
    {
        port.SetUSBId(TerminalId);
        port.SetOpen(true);
        ASSERT_TRUE(port.Open());
    }
    // What the port delivered through data-available events, read as the station does.
    void collectAnswers()
    {
        // Reads exactly the number of bytes each event reports.
        port.SetOnUSBDataAvail([this](std::uint16_t count) {
            for (std::uint16_t i = 0; i < count; ++i)
                answers += port.GetRcvChar();
        });
    }

    VirtualLoop loop;
    sim::SimTerminal terminal { loop, terminalConfig() };
    SimUsbBus bus { loop };
    SimUsbXpress xpress { bus };
    LoopPortWorkers workers { loop };
    tUSBxp port { loop, xpress, workers, "" };
    TempDir dir;
    std::vector<std::string> log;
    std::string answers;
    int statusEvents = 0;
    std::vector<int> finishes;
};

TEST_F(UsbPortTest, OpensTheDeviceWhoseSerialNumberOccursInTheIdentification)
{
    port.SetBaud(38400);
    port.SetStopBits(1);
    port.SetParity(TParity::pEven);
    openPort();
    EXPECT_FALSE(bus.line(1).enabled);
    const SimLineState line = bus.line(2);
    EXPECT_TRUE(line.enabled);
    EXPECT_EQ(line.baud, 38400u);
    EXPECT_EQ(line.lineControl, 0x0820);
    EXPECT_TRUE(line.dtr && line.rts && !line.xonXoff);
    EXPECT_EQ(line.purges, 1);
    EXPECT_EQ(port.StopBits(), 0);
    EXPECT_EQ(log, std::vector<std::string> { "Open USB device" });

    // A rate change on an open port reaches the device at once and is logged.
    port.SetBaud(9600);
    EXPECT_EQ(bus.line(2).baud, 9600u);
    port.SetOpen(false);
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(bus.line(2).enabled);
    EXPECT_EQ(
        log, (std::vector<std::string> { "Open USB device", "set baud:9600", "Close USB thread", "Close USB device" }));
}

TEST_F(UsbPortTest, ADeviceNotConnectedLeavesThePortClosedAndSilent)
{
    // An unknown id and an empty id both leave the port closed without a log line.
    for (const std::string id : { "sim:9:10c4:ea61:7777", "" }) {
        port.SetUSBId(id);
        port.SetOpen(true);
        EXPECT_FALSE(port.Open()) << id;
    }
    EXPECT_TRUE(log.empty());
    port.SetBaud(57600);
    EXPECT_TRUE(log.empty()) << "a rate set while closed is only stored";
    port.SetOpen(false);
    // Closing a port that never opened still logs the device close.
    EXPECT_EQ(log, std::vector<std::string> { "Close USB device" });
    openPort();
    // The rate stored while closed is applied at the next open.
    EXPECT_EQ(bus.line(2).baud, 57600u);
}

TEST_F(UsbPortTest, TheFirstDeviceWhoseSerialNumberOccursInTheIdentificationWins)
{
    // "0001" and "0002" are on the bus; a device numbered "00" would also occur in both.
    bus.unplug(1);
    bus.plugIn(identity("00"), nullptr);
    port.SetUSBId(TerminalId);
    port.SetOpen(true);
    EXPECT_TRUE(bus.line(1).enabled);
    EXPECT_FALSE(bus.line(2).enabled);
}

TEST_F(UsbPortTest, AMissingPermissionIsLoggedWithTheRuleThatGrantsIt)
{
    bus.setOpenRefused(2, usbstatus::AccessDenied);
    port.SetUSBId(TerminalId);
    port.SetOpen(true);
    EXPECT_FALSE(port.Open());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("60-talvix5-cp210x.rules"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("plugdev"), std::string::npos) << log[0];
}

TEST_F(UsbPortTest, DataAvailableReportsEverythingBufferedIncludingWhatWasLeftUnread)
{
    openPort();
    std::vector<std::uint16_t> counts;
    port.SetOnUSBDataAvail([&](std::uint16_t count) {
        counts.push_back(count);
        // Reads fewer than it was told: the rest is counted again at the next event.
        for (int i = 0; i < 3; ++i)
            answers += port.GetRcvChar();
    });
    port.WriteStr("S\r");
    loop.advance(Millis { 0 });
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_GT(counts[0], 3);
    port.WriteStr("S\r");
    loop.advance(Millis { 0 });
    ASSERT_EQ(counts.size(), 2u);
    // The second event reports the new reply plus what was left unread. If the first count was 10,
    // seven remain and the second count is 17.
    EXPECT_EQ(counts[1], 2 * counts[0] - 3);
    EXPECT_EQ(log.back(), "snd:S\r");
}

TEST_F(UsbPortTest, TheOutputTriggerFiresOnceAfterTheNextStringIsWritten)
{
    openPort();
    int fired = 0;
    port.SetOnTriggerOutbuffUsed([&] { ++fired; });
    port.SetOutbuffTrigger(100, true);
    loop.advance(Millis { 100 });
    EXPECT_EQ(fired, 0) << "nothing queued, nothing written";
    port.WriteStr("V\r");
    // Written bytes count as used only once the output thread has taken them.
    EXPECT_EQ(port.OutBuffUsed(), 0) << "bytes not yet taken by the thread are not counted";
    loop.advance(Millis { 100 });
    EXPECT_EQ(fired, 1);
    port.WriteStr("S\r");
    loop.advance(Millis { 100 });
    // The trigger fired once and stays spent; a later write does not fire it again.
    EXPECT_EQ(fired, 1);
}

TEST_F(UsbPortTest, AFailedWriteStopsSendingUntilThePortIsOpenedAgain)
{
    openPort();
    collectAnswers();
    xpress.setWriteFailure(usbstatus::IoError);
    port.WriteStr("S\r");
    loop.advance(Millis { 100 });
    xpress.setWriteFailure(usbstatus::Success);
    port.WriteStr("V\r");
    loop.advance(Millis { 100 });
    // After the failed write, even a later good write never reaches the terminal.
    EXPECT_TRUE(terminal.commands().empty());
    // Both two-byte commands are still held as used.
    EXPECT_EQ(port.OutBuffUsed(), 4);
    port.SetOpen(false);
    // Reopening clears the stopped state, and the next command goes through.
    openPort();
    port.WriteStr("S\r");
    loop.advance(Millis { 100 });
    EXPECT_EQ(terminal.commands(), std::vector<std::string> { "S" });
}

class UsbPortTransferTest : public UsbPortTest {
protected:
    UsbPortTransferTest()
    {
        // Forty records make several 128-byte blocks, so the transfer spans more than one
        // exchange.
        terminal.addRecords(40); // several blocks
        openPort();
        collectAnswers();
    }
    // The terminal falls silent after two blocks, so that the transfer is still running.
    void stallAfterTwoBlocks() { terminal.config().transferFaults.stallAfterBlocks = 2; }
    void startReception()
    {
        // The command is delivered to the terminal before reception starts.
        port.WriteStr("XD\r");
        loop.advance(Millis { 0 });
        port.SetFilename(target);
        port.StartReceive();
    }
    const std::string target = dir / "received.dat";
};

TEST_F(UsbPortTransferTest, ReceivesTheTerminalsDataWithoutDataAvailableEvents)
{
    startReception();
    EXPECT_TRUE(port.InProgress());
    loop.advance(Millis { 500 });
    EXPECT_TRUE(port.InProgress());
    loop.advance(Millis { 10000 });
    EXPECT_EQ(finishes, std::vector<int> { 0 });
    EXPECT_FALSE(port.InProgress());
    EXPECT_EQ(ReadFile(target), terminal.data());
    EXPECT_GT(statusEvents, 2);
    // Blocks are counted whole: 300 bytes of data would count as 384.
    EXPECT_EQ(port.BytesTransferred(), static_cast<int>((terminal.data().size() + 127) / 128 * 128));
    EXPECT_EQ(
        port.RecordsTransferred(), static_cast<int>(std::count(terminal.data().begin(), terminal.data().end(), '\r')));
    // The transfer consumes the line itself, so no data-available event reaches the station while
    // it runs.
    EXPECT_TRUE(answers.empty());

    port.WriteStr("S\r");
    loop.advance(Millis { 0 });
    EXPECT_NE(answers.find("S/N:424242"), std::string::npos) << "the dialogue goes on after the transfer";
}

TEST_F(UsbPortTransferTest, AnUnpluggedDeviceEndsTheTransferWithNothingKept)
{
    stallAfterTwoBlocks();
    startReception();
    // After 1100ms the terminal has stalled after two blocks and the transfer is still waiting.
    loop.advance(Millis { 1100 });
    ASSERT_TRUE(port.InProgress());
    bus.unplug(2);
    loop.advance(Millis { 100 });
    // The unplug ends the transfer with one finish event, and the partly written file is removed.
    EXPECT_EQ(finishes, std::vector<int> { 6007 });
    EXPECT_FALSE(port.InProgress());
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(UsbPortTransferTest, ACancelEndsTheTransferAsTheEnginesOwnCancel)
{
    std::vector<sim::TransferResult> ends;
    terminal.setOnTransferEnd([&](sim::TransferResult result) { ends.push_back(result); });
    stallAfterTwoBlocks();
    startReception();
    loop.advance(Millis { 1100 });
    port.CancelProtocol();
    loop.advance(Millis { 100 });
    // A cancel finishes with the same code as the unplug and also leaves no file.
    EXPECT_EQ(finishes, std::vector<int> { 6007 });
    EXPECT_FALSE(std::filesystem::exists(target));
    loop.advance(Millis { 1000 });
    // A second later the terminal has seen the transfer cancelled.
    EXPECT_EQ(ends, std::vector { sim::TransferResult::Cancelled });
}

TEST_F(UsbPortTransferTest, ClosingDuringATransferEndsItWithoutEventsAndWithoutItsFile)
{
    stallAfterTwoBlocks();
    startReception();
    loop.advance(Millis { 1100 });
    port.SetOpen(false);
    // Closing ends the transfer silently: no finish event, no file, and nothing left in progress.
    EXPECT_TRUE(finishes.empty());
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(port.InProgress());
}

} // namespace
} // namespace talvix::test
