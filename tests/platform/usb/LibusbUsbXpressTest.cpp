// The USBXpress calls through real libusb against emulated bridges.

#include <gtest/gtest.h>

#include <atomic>

#include "platform/usb/LibusbUsbXpress.h"
#include "sim/SimTerminal.h"
#include "usb-emulator/UsbEmulationFixture.h"

namespace talvix::test {
namespace {

// Fixture that builds the USBXpress object only on start, after the test has plugged in its
// bridges, and destroys it in TearDown before the libusb session goes.
class LibusbUsbXpressTest : public UsbEmulationFixture {
protected:
    void TearDown() override
    {
        xpress.reset();
        UsbEmulationFixture::TearDown();
    }
    LibusbUsbXpress& start()
    {
        startLibusb();
        xpress.emplace(session);
        // 100 ms timeouts make a read with nothing waiting return TimedOut quickly.
        xpress->SI_SetTimeouts(100, 100);
        return *xpress;
    }
    UsbHandle openOnly()
    {
        std::uint32_t count = 0;
        EXPECT_EQ(xpress->SI_GetNumDevices(count), usbstatus::Success);
        EXPECT_EQ(count, 1u);
        UsbHandle handle = 0;
        EXPECT_EQ(xpress->SI_Open(0, handle), usbstatus::Success);
        return handle;
    }
    std::uint32_t waiting(UsbHandle handle)
    {
        std::uint32_t count = 0, status = 0;
        // The status is ignored; if the call leaves count untouched, the result is 0.
        xpress->SI_CheckRXQueue(handle, count, status);
        return count;
    }
    std::optional<LibusbUsbXpress> xpress;
    // Outlives the test body: libusb's event thread may still notify until TearDown closes.
    std::atomic<int> notified { 0 };
};

// Only the bridge with pid 0xEA61 is listed, so index 0 is the one plugged second, on port 1-2.
TEST_F(LibusbUsbXpressTest, ListsOnlyBridgesInUsbXpressMode)
{
    emulator->plugIn(terminalIdentity("0001", 0xEA60));
    emulator->plugIn(terminalIdentity("0002"));
    start();
    std::uint32_t count = 0;
    ASSERT_EQ(xpress->SI_GetNumDevices(count), usbstatus::Success);
    ASSERT_EQ(count, 1u);
    std::string serial, path;
    EXPECT_EQ(xpress->SI_GetProductString(0, serial, UsbDeviceString::SerialNumber), usbstatus::Success);
    EXPECT_EQ(xpress->SI_GetProductString(0, path, UsbDeviceString::DevicePath), usbstatus::Success);
    EXPECT_EQ(serial, "0002");
    EXPECT_EQ(path, "usb:1-2:10c4:ea61:0002");
}

TEST_F(LibusbUsbXpressTest, OpeningTakesTheChipFromTheKernelAndSetsItUp)
{
    EmulatedCp210x& chip = emulator->plugIn(terminalIdentity("0001"));
    start();
    const UsbHandle handle = openOnly();
    EXPECT_FALSE(chip.kernelDriverBound());
    EXPECT_TRUE(chip.enabled());
    EXPECT_EQ(chip.modemLines(), 0x0003);
    EXPECT_EQ(chip.purges(), 1);

    EXPECT_EQ(xpress->SI_SetBaudRate(handle, 115200), usbstatus::Success);
    EXPECT_EQ(xpress->SI_SetLineControl(handle, 0x0821), usbstatus::Success); // 8 data bits, even parity, 1.5 stop bits
    EXPECT_EQ(xpress->SI_SetFlowControl(handle, UsbLineMode::StatusInput, UsbLineMode::HeldActive,
                  UsbLineMode::HeldActive, UsbLineMode::StatusInput, UsbLineMode::StatusInput, false),
        usbstatus::Success);
    EXPECT_EQ(chip.baudRate(), 115200u);
    EXPECT_EQ(chip.lineControl(), 0x0821);
    // The 16 bytes are what the chip received for the flow settings above.
    EXPECT_EQ(chip.flow(), std::string("\x01\0\0\0\x40\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(xpress->SI_SetLineControl(handle, 0x0903), usbstatus::IoError); // 9 data bits: the chip refuses

    EXPECT_EQ(xpress->SI_Close(handle), usbstatus::Success);
    EXPECT_TRUE(chip.kernelDriverBound());
    EXPECT_FALSE(chip.enabled());
    EXPECT_EQ(xpress->SI_SetBaudRate(handle, 9600), usbstatus::InvalidHandle);
}

// Bytes from the chip are queued without a read being pending, and the notifier fires as they
// arrive. 300 bytes come out as 255 and then 45; the third read finds nothing and, after the 100
// ms read timeout, returns TimedOut with count 0.
TEST_F(LibusbUsbXpressTest, BytesArriveWithoutBeingAskedForAndAreReadInChunks)
{
    EmulatedCp210x& chip = emulator->plugIn(terminalIdentity("0001"));
    start();
    const UsbHandle handle = openOnly();
    xpress->setArrivalNotifier(handle, [this] { ++notified; });

    std::uint32_t written = 0;
    EXPECT_EQ(xpress->SI_Write(handle, "V\rS\r", written), usbstatus::Success);
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(chip.hostWrites(), "V\rS\r");

    std::string sent;
    // Values past 255 wrap on the cast, so the bytes repeat, which is fine for a comparison.
    for (int i = 0; i < 300; ++i)
        sent += static_cast<char>(i);
    chip.send(sent);
    ASSERT_TRUE(serveUntil([&] { return waiting(handle) == 300; }));
    EXPECT_GT(notified.load(), 0);
    std::string first, second, none;
    std::uint32_t count = 0;
    EXPECT_EQ(xpress->SI_Read(handle, first, 255, count), usbstatus::Success);
    EXPECT_EQ(count, 255u);
    EXPECT_EQ(xpress->SI_Read(handle, second, 255, count), usbstatus::Success);
    EXPECT_EQ(first + second, sent);
    EXPECT_EQ(xpress->SI_Read(handle, none, 255, count), usbstatus::TimedOut);
    EXPECT_EQ(count, 0u);
}

// The flush empties the queue, and the chip's purge count goes from 1 (at open) to 2.
TEST_F(LibusbUsbXpressTest, AFlushDropsWhatWaits)
{
    EmulatedCp210x& chip = emulator->plugIn(terminalIdentity("0001"));
    start();
    const UsbHandle handle = openOnly();
    chip.send("stale");
    ASSERT_TRUE(serveUntil([&] { return waiting(handle) == 5; }));
    EXPECT_EQ(xpress->SI_FlushBuffers(handle, true, true), usbstatus::Success);
    EXPECT_EQ(waiting(handle), 0u);
    EXPECT_EQ(chip.purges(), 2);
}

TEST_F(LibusbUsbXpressTest, ATerminalAnswersThroughTheChip)
{
    sim::SimTerminalConfig config;
    config.serialNumber = "654321";
    sim::SimTerminal terminal(loop, config);
    emulator->plugIn(terminalIdentity("0001"), &terminal);
    start();
    const UsbHandle handle = openOnly();
    std::uint32_t written = 0;
    xpress->SI_Write(handle, "S\r", written);
    std::string answer;
    // The answer may arrive in several parts, so each poll reads whatever waits and appends it
    // until the serial line appears.
    ASSERT_TRUE(serveUntil([&] {
        std::string part;
        std::uint32_t count = 0;
        if (waiting(handle) > 0 && xpress->SI_Read(handle, part, 255, count) == usbstatus::Success)
            answer += part;
        return answer.find("S/N:654321 REC:00000 T0") != std::string::npos;
    })) << answer;
}

TEST_F(LibusbUsbXpressTest, ASecondOpenOfTheSameDeviceIsRefused)
{
    emulator->plugIn(terminalIdentity("0001"));
    start();
    openOnly();
    UsbHandle second = 0;
    // The refused second open leaves the handle at 0.
    EXPECT_EQ(xpress->SI_Open(0, second), usbstatus::Busy);
    EXPECT_EQ(second, 0u);
}

// After an unplug the bytes already queued can still be read once; after that, queue checks, reads
// and writes answer DeviceGone, while Close still succeeds.
TEST_F(LibusbUsbXpressTest, AnUnpluggedDeviceEndsWithWhatItSentAndThenIsGone)
{
    EmulatedCp210x& chip = emulator->plugIn(terminalIdentity("0001"));
    start();
    const UsbHandle handle = openOnly();
    xpress->setArrivalNotifier(handle, [this] { ++notified; });
    chip.send("last");
    ASSERT_TRUE(serveUntil([&] { return waiting(handle) == 4; }));
    // Taken after the data notifications, so only a notification caused by the unplug passes the
    // wait below.
    const int before = notified;
    emulator->unplug(chip);
    ASSERT_TRUE(serveUntil([&] { return notified > before; }));

    std::string bytes;
    std::uint32_t count = 0, status = 0;
    EXPECT_EQ(xpress->SI_Read(handle, bytes, 255, count), usbstatus::Success);
    EXPECT_EQ(bytes, "last");
    EXPECT_EQ(xpress->SI_CheckRXQueue(handle, count, status), usbstatus::DeviceGone);
    EXPECT_EQ(xpress->SI_Read(handle, bytes, 255, count), usbstatus::DeviceGone);
    EXPECT_EQ(xpress->SI_Write(handle, "V\r", count), usbstatus::DeviceGone);
    EXPECT_EQ(xpress->SI_Close(handle), usbstatus::Success);
}

} // namespace
} // namespace talvix::test
