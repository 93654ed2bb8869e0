// Both USB library interfaces over the simulated bus, under virtual time.

#include <gtest/gtest.h>

#include <vector>

#include "platform/VirtualLoop.h"
#include "platform/usb/SimCp210xMfg.h"
#include "platform/usb/SimUsbBus.h"
#include "platform/usb/SimUsbXpress.h"
#include "sim/SimTerminal.h"

namespace talvix::test {
namespace {

// Fixture where member order matters: the loop is built first because the terminal and the bus run
// on it, the two library objects are built on the bus, and the constructor subscribes to the bus
// after all of these exist.
class SimUsbBusTest : public ::testing::Test {
protected:
    SimUsbBusTest()
    {
        subscription = bus.subscribe([this](DeviceChange change) { changes.push_back(change); });
    }
    static sim::SimTerminalConfig terminalConfig()
    {
        sim::SimTerminalConfig config;
        config.serialNumber = "777777";
        return config;
    }
    static SimUsbIdentity identity(const std::string& serialNumber, std::uint16_t pid = 0xEA61)
    {
        SimUsbIdentity id;
        id.pid = pid;
        id.product = "MDE Terminal";
        id.serialNumber = serialNumber;
        return id;
    }
    // The listing precedes the open, so device indexes refer to it.
    UsbHandle openXpress(std::uint32_t device = 0)
    {
        std::uint32_t count = 0;
        xpress.SI_GetNumDevices(count);
        UsbHandle handle = 0;
        EXPECT_EQ(xpress.SI_Open(device, handle), usbstatus::Success);
        return handle;
    }

    VirtualLoop loop;
    sim::SimTerminal terminal { loop, terminalConfig() };
    SimUsbBus bus { loop };
    SimUsbXpress xpress { bus };
    SimCp210xMfg mfg { bus };
    std::unique_ptr<DeviceSubscription> subscription;
    std::vector<DeviceChange> changes;
};

TEST_F(SimUsbBusTest, ATerminalOnTheBusAnswersThroughUsbXpress)
{
    bus.plugIn(identity("0001"), &terminal);
    const UsbHandle handle = openXpress();
    int notified = 0;
    xpress.setArrivalNotifier(handle, [&] { ++notified; });
    std::uint32_t count = 0, status = 0;
    EXPECT_EQ(xpress.SI_Write(handle, "S\r", count), usbstatus::Success);
    // Advancing by zero runs the work that is already due, so the terminal answers without any
    // virtual time passing.
    loop.advance(Millis { 0 });
    EXPECT_EQ(xpress.SI_CheckRXQueue(handle, count, status), usbstatus::Success);
    EXPECT_GT(count, 0u);
    EXPECT_EQ(status, usbqueue::HasData);
    EXPECT_GT(notified, 0);
    std::string answer;
    EXPECT_EQ(xpress.SI_Read(handle, answer, 255, count), usbstatus::Success);
    EXPECT_NE(answer.find("S/N:777777"), std::string::npos) << answer;
}

TEST_F(SimUsbBusTest, UsbXpressSeesOnlyItsModeAndOneHandlePerDevice)
{
    // The 0xEA60 device on port 1 is not listed, so index 0 is the port 2 device, as the sim:2
    // path shows; the open enables that port's line.
    bus.plugIn(identity("0001", 0xEA60), nullptr);
    bus.plugIn(identity("0002"), nullptr);
    std::uint32_t count = 0;
    xpress.SI_GetNumDevices(count);
    EXPECT_EQ(count, 1u);
    std::string path;
    xpress.SI_GetProductString(0, path, UsbDeviceString::DevicePath);
    EXPECT_EQ(path, "sim:2:10c4:ea61:0002");
    openXpress();
    UsbHandle second = 0;
    EXPECT_EQ(xpress.SI_Open(0, second), usbstatus::Busy);
    EXPECT_TRUE(bus.line(2).enabled);
}

// As over libusb, the written pid and serial are read back before the reset, but the bus identity
// keeps 0xEA61 until CP210x_Reset. The reset reports a removal and an arrival, the port keeps
// number 1, and handles from both libraries then answer DeviceGone.
TEST_F(SimUsbBusTest, IdentityWrittenBecomesTheDevicesAtTheReset)
{
    const int port = bus.plugIn(identity("0001"), nullptr);
    const UsbHandle xpressHandle = openXpress();
    std::uint32_t count = 0;
    mfg.CP210x_GetNumDevices(count);
    UsbHandle handle = 0;
    ASSERT_EQ(mfg.CP210x_Open(0, handle), usbstatus::Success);
    EXPECT_EQ(mfg.CP210x_SetPid(handle, 0xEA60), usbstatus::Success);
    EXPECT_EQ(mfg.CP210x_SetSerialNumber(handle, "424242", true), usbstatus::Success);
    std::string serial;
    std::uint8_t length = 0;
    EXPECT_EQ(mfg.CP210x_GetDeviceSerialNumber(handle, serial, length, true), usbstatus::Success);
    EXPECT_EQ(serial, "424242");
    EXPECT_EQ(bus.identity(port).pid, 0xEA61);
    // Running the pending work before clearing drops the arrival from plugIn, so only the reset's
    // changes are checked.
    loop.runPending();
    changes.clear();

    EXPECT_EQ(mfg.CP210x_Reset(handle), usbstatus::Success);
    loop.runPending();
    EXPECT_EQ(changes, (std::vector { DeviceChange::RemoveComplete, DeviceChange::Arrival }));
    EXPECT_EQ(bus.identity(port).pid, 0xEA60);
    EXPECT_EQ(bus.devicePath(port), "sim:1:10c4:ea60:424242");
    EXPECT_EQ(mfg.CP210x_GetDeviceSerialNumber(handle, serial, length, true), usbstatus::DeviceGone);
    std::uint32_t waiting = 0, status = 0;
    EXPECT_EQ(xpress.SI_CheckRXQueue(xpressHandle, waiting, status), usbstatus::DeviceGone);
}

TEST_F(SimUsbBusTest, FaultsForTests)
{
    const int port = bus.plugIn(identity("0001"), nullptr);
    // The refusal applies to opens through both libraries until it is set back to Success.
    bus.setOpenRefused(port, usbstatus::AccessDenied);
    std::uint32_t count = 0;
    xpress.SI_GetNumDevices(count);
    UsbHandle handle = 0;
    EXPECT_EQ(xpress.SI_Open(0, handle), usbstatus::AccessDenied);
    mfg.CP210x_GetNumDevices(count);
    EXPECT_EQ(mfg.CP210x_Open(0, handle), usbstatus::AccessDenied);
    bus.setOpenRefused(port, usbstatus::Success);
    ASSERT_EQ(mfg.CP210x_Open(0, handle), usbstatus::Success);
    bus.setIdentityWritesRefused(port, true);
    EXPECT_EQ(mfg.CP210x_SetProductString(handle, "X", true), usbstatus::IoError);
}

} // namespace
} // namespace talvix::test
