// The USB port with real threads and real libusb, against bridges emulated under umockdev.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/usb/LibusbUsbXpress.h"
#include "port/PortWorkers.h"
#include "port/XmBlock.h"
#include "port/tUSBxp.h"
#include "sim/SimTerminal.h"
#include "support/TempDir.h"
#include "usb-emulator/UsbEmulationFixture.h"

namespace talvix::test {
namespace {

using namespace xmodem;

// Builds a tUSBxp over a LibusbUsbXpress on the fixture's loop and session, and records every
// finish code and every received character so that tests can wait on them with serveUntil.
class UsbPortEmulatedTest : public UsbEmulationFixture {
protected:
    void TearDown() override
    {
        // Reset in the reverse order of creation: the port was built over *xpress, so it goes
        // first, and both go before the base fixture's teardown.
        port.reset();
        xpress.reset();
        UsbEmulationFixture::TearDown();
    }
    void openPort(const std::string& id)
    {
        // xpress is built from the fixture's session, so startLibusb has to run before it.
        startLibusb();
        xpress.emplace(session);
        port.emplace(loop, *xpress, workers, id);
        port->SetOnTransFinish([this](int code) { finishes.push_back(code); });
        // Each event pulls exactly count characters with GetRcvChar into answers, so a test can
        // wait for text such as the serial number.
        port->SetOnUSBDataAvail([this](std::uint16_t count) {
            for (std::uint16_t i = 0; i < count; ++i)
                answers += port->GetRcvChar();
        });
        port->SetOpen(true);
        // The port is marked open with SetOpen(true) before Open() is called, and the test stops
        // at once if Open() fails.
        ASSERT_TRUE(port->Open());
    }

    ThreadPortWorkers workers;
    std::optional<LibusbUsbXpress> xpress;
    std::optional<tUSBxp> port;
    TempDir dir;
    std::vector<int> finishes;
    std::string answers;
};

TEST_F(UsbPortEmulatedTest, ReceivesATerminalsRecordsThroughLibusb)
{
    sim::SimTerminalConfig config;
    config.serialNumber = "515151";
    sim::SimTerminal terminal(loop, config);
    terminal.addRecords(200);
    emulator->plugIn(terminalIdentity("0007"), &terminal);
    openPort("usb:1-1:10c4:ea61:0007");

    port->WriteStr("S\r");
    ASSERT_TRUE(serveUntil([&] { return answers.find("S/N:515151") != std::string::npos; })) << answers;
    const std::string target = dir / "received.dat";
    // The command goes out before the file name is set and the receive is started. The test then
    // waits up to 20 s for a single finish code of 0 and a file equal to the terminal's data.
    port->WriteStr("XD\r");
    port->SetFilename(target);
    port->StartReceive();
    ASSERT_TRUE(serveUntil([&] { return !finishes.empty(); }, Millis { 20000 }));
    EXPECT_EQ(finishes, std::vector<int> { 0 });
    EXPECT_EQ(ReadFile(target), terminal.data());
}

TEST_F(UsbPortEmulatedTest, SendsAFileBlockByBlock)
{
    // No terminal is attached, so the test itself plays the receiving side through chip.
    EmulatedCp210x& chip = emulator->plugIn(terminalIdentity("0008"));
    openPort("usb:1-1:10c4:ea61:0008");
    const std::string source = dir / "CONFIG.CFG";
    const std::string file(300, 'c');
    WriteFile(source, file);
    port->SetFilename(source);
    port->StartTransmit();
    // "C" is the receiver's request for CRC-16 blocks, and it starts the transmit.
    chip.send("C");
    // The receiver: acknowledges each complete block and the EOT.
    std::string received;
    std::string pending;
    ASSERT_TRUE(serveUntil(
        [&] {
            pending += chip.hostWrites();
            // A CRC block is 133 bytes: SOH, number, complement, 128 data bytes and two CRC bytes.
            // substr(3, 128) keeps only the data.
            if (pending.size() >= 133) {
                received += pending.substr(3, 128);
                pending.erase(0, 133);
                chip.send(std::string(1, ACK));
            } else if (pending == std::string(1, EOT)) {
                pending.clear();
                chip.send(std::string(1, ACK));
            }
            return !finishes.empty();
        },
        Millis { 20000 }));
    EXPECT_EQ(finishes, std::vector<int> { 0 });
    // The 300 bytes fill three blocks of 384 bytes, so the last block ends with 384 - 300 = 84 SUB
    // bytes.
    EXPECT_EQ(received, file + std::string(84, SUB));
}

TEST_F(UsbPortEmulatedTest, AnUnpluggedDeviceEndsAReceptionWithTheErrorCodeAndNoFile)
{
    sim::SimTerminalConfig config;
    config.transferFaults.stallAfterBlocks = 1;
    sim::SimTerminal terminal(loop, config);
    terminal.addRecords(50);
    EmulatedCp210x& chip = emulator->plugIn(terminalIdentity("0009"), &terminal);
    openPort("usb:1-1:10c4:ea61:0009");
    const std::string target = dir / "received.dat";
    port->WriteStr("XD\r");
    port->SetFilename(target);
    port->StartReceive();
    ASSERT_TRUE(serveUntil(
        [&] {
            // The unplug waits until the file exists and is still empty and at least one record
            // has been counted, so it lands in the middle of the transfer.
            return std::filesystem::exists(target) && std::filesystem::file_size(target) == 0
                && port->RecordsTransferred() > 0;
        },
        Millis { 5000 }));
    emulator->unplug(chip);
    ASSERT_TRUE(serveUntil([&] { return !finishes.empty(); }, Millis { 10000 }));
    // The finish must be the single code 6007, and the partly received file must be deleted.
    EXPECT_EQ(finishes, std::vector<int> { 6007 });
    EXPECT_FALSE(std::filesystem::exists(target));
    port->SetOpen(false);
}

TEST_F(UsbPortEmulatedTest, ClosingNeitherServesTheLoopNorRaisesAnythingMore)
{
    // A port is closed while its station is being destroyed: the close must not run other work
    // of the loop, and the station must hear nothing from then on.
    EmulatedCp210x& chip = emulator->plugIn(terminalIdentity("0010"));
    openPort("usb:1-1:10c4:ea61:0010");
    int events = 0;
    port->SetOnUSBDataAvail([&](std::uint16_t count) {
        ++events;
        for (std::uint16_t i = 0; i < count; ++i)
            port->GetRcvChar();
    });
    chip.send("first\r");
    ASSERT_TRUE(serveUntil([&] { return events > 0; }));
    // 50 sends of 200 bytes keep data arriving while the port closes.
    for (int i = 0; i < 50; ++i)
        chip.send(std::string(200, 'x'));
    bool servedDuringClose = false;
    loop.post([&] { servedDuringClose = true; });
    port->SetOpen(false);
    // Work posted before the close must still be pending after SetOpen(false) returns.
    EXPECT_FALSE(servedDuringClose);
    const int atClose = events;
    serveFor(Millis { 200 });
    EXPECT_TRUE(servedDuringClose);
    // It runs once the loop is served afterwards, but no further data event reaches the handler.
    EXPECT_EQ(events, atClose);
}

} // namespace
} // namespace talvix::test
