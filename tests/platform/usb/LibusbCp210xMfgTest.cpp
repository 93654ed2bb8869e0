// The CP210x Manufacturing calls through real libusb against emulated bridges.

#include <gtest/gtest.h>

#include "platform/usb/LibusbCp210xMfg.h"
#include "usb-emulator/UsbEmulationFixture.h"

namespace talvix::test {
namespace {

// Fixture that builds the manufacturing object only when a test calls start, so each test can plug
// its emulated bridges in first and have them present at the first listing.
class LibusbCp210xMfgTest : public UsbEmulationFixture {
protected:
    LibusbCp210xMfg& start()
    {
        // The libusb session must exist before the object is built on it.
        startLibusb();
        mfg.emplace(session);
        return *mfg;
    }
    // Opens the only listed device.
    UsbHandle openOnly()
    {
        // The count is taken before the open, as in every test here, and the index 0 given to
        // CP210x_Open is the first device of that listing; a second bridge would fail the count
        // check.
        std::uint32_t count = 0;
        EXPECT_EQ(mfg->CP210x_GetNumDevices(count), usbstatus::Success);
        EXPECT_EQ(count, 1u);
        UsbHandle handle = 0;
        EXPECT_EQ(mfg->CP210x_Open(0, handle), usbstatus::Success);
        return handle;
    }
    // Held in an optional so it can be built after startLibusb and destroyed on demand.
    std::optional<LibusbCp210xMfg> mfg;
    void TearDown() override
    {
        // The object goes before the base TearDown, so it never outlives the libusb session and
        // emulation it was built on.
        mfg.reset();
        UsbEmulationFixture::TearDown();
    }
};

// Three bridges are plugged, but the third has pid 0x8A2A and is left out, so the count is 2 and
// the indexes 0 and 1 follow plug order. The device path reads as usb:bus-port:vid:pid:serial, for
// example usb:1-2:10c4:ea60:A7-22 for the second bridge on port 2, listed whichever pid it has.
TEST_F(LibusbCp210xMfgTest, ListsBridgesInBothModesWithTheirIdentification)
{
    emulator->plugIn(terminalIdentity("0001"));
    emulator->plugIn(terminalIdentity("A7-22", 0xEA60));
    Cp210xIdentity other = terminalIdentity("9999");
    other.pid = 0x8A2A; // another Silicon Labs product, no CP210x
    emulator->plugIn(other);
    start();

    std::uint32_t count = 0;
    ASSERT_EQ(mfg->CP210x_GetNumDevices(count), usbstatus::Success);
    ASSERT_EQ(count, 2u);
    struct Row {
        std::uint32_t device;
        UsbDeviceString option;
        std::string expected;
    };
    // One row per index and option; the serial and description come from the identity that
    // terminalIdentity built.
    for (const Row& row : { Row { 0, UsbDeviceString::DevicePath, "usb:1-1:10c4:ea61:0001" },
             Row { 1, UsbDeviceString::DevicePath, "usb:1-2:10c4:ea60:A7-22" },
             Row { 0, UsbDeviceString::SerialNumber, "0001" },
             Row { 1, UsbDeviceString::Description, "MDE Terminal" } }) {
        std::string text;
        EXPECT_EQ(mfg->CP210x_GetProductString(row.device, text, row.option), usbstatus::Success);
        EXPECT_EQ(text, row.expected) << row.device;
    }
    std::string text;
    // Index 2 is one past the two listed devices.
    EXPECT_EQ(mfg->CP210x_GetProductString(2, text, UsbDeviceString::DevicePath), usbstatus::DeviceNotFound);
}

TEST_F(LibusbCp210xMfgTest, ReadsTheIdentityFromTheDevice)
{
    Cp210xIdentity identity = terminalIdentity("0042");
    identity.release = 0x0213;
    identity.maxPower = 0x32;
    identity.selfPowered = true;
    emulator->plugIn(identity);
    start();
    const UsbHandle handle = openOnly();

    std::uint16_t vid = 0, pid = 0, version = 0;
    std::uint8_t power = 0, length = 0;
    bool self = false;
    std::string product, serial, wide;
    EXPECT_EQ(mfg->CP210x_GetDeviceVid(handle, vid), usbstatus::Success);
    EXPECT_EQ(mfg->CP210x_GetDevicePid(handle, pid), usbstatus::Success);
    EXPECT_EQ(mfg->CP210x_GetDeviceVersion(handle, version), usbstatus::Success);
    EXPECT_EQ(mfg->CP210x_GetMaxPower(handle, power), usbstatus::Success);
    EXPECT_EQ(mfg->CP210x_GetSelfPower(handle, self), usbstatus::Success);
    // With the last argument true the text is ASCII: "MDE Terminal" has 12 characters, so length
    // is 12.
    EXPECT_EQ(mfg->CP210x_GetDeviceProductString(handle, product, length, true), usbstatus::Success);
    EXPECT_EQ(length, 12);
    EXPECT_EQ(mfg->CP210x_GetDeviceSerialNumber(handle, serial, length, true), usbstatus::Success);
    // With false the serial comes as two bytes per character, low byte first, so "0042" gives 8
    // bytes, matched below with embedded zero bytes.
    EXPECT_EQ(mfg->CP210x_GetDeviceSerialNumber(handle, wide, length, false), usbstatus::Success);
    EXPECT_EQ(length, 8);
    EXPECT_EQ(vid, 0x10C4);
    EXPECT_EQ(pid, 0xEA61);
    EXPECT_EQ(version, 0x0213);
    EXPECT_EQ(power, 0x32);
    EXPECT_TRUE(self);
    EXPECT_EQ(product, "MDE Terminal");
    EXPECT_EQ(serial, "0042");
    EXPECT_EQ(wide,
        std::string("0\0"
                    "0\0"
                    "4\0"
                    "2\0",
            8));
    EXPECT_EQ(mfg->CP210x_Close(handle), usbstatus::Success);
    // A closed handle is no longer known, so the same number now fails as invalid rather than as
    // gone.
    EXPECT_EQ(mfg->CP210x_GetDeviceVid(handle, vid), usbstatus::InvalidHandle);
}

// Writes land in the chip's stored identity at once and reads return them, but the enumerated
// identity (pid 0xEA61 here) stays until CP210x_Reset, after which the chip enumerates a second
// time on a new device node.
TEST_F(LibusbCp210xMfgTest, IdentityWrittenTakesEffectAtTheResetUnderANewEnumeration)
{
    EmulatedCp210x& chip = emulator->plugIn(terminalIdentity("0001"));
    start();
    const UsbHandle handle = openOnly();
    const std::string firstNode = chip.devnode();

    EXPECT_EQ(mfg->CP210x_SetProductString(handle, "Scanner X", true), usbstatus::Success);
    EXPECT_EQ(mfg->CP210x_SetSerialNumber(handle, "123456", true), usbstatus::Success);
    EXPECT_EQ(mfg->CP210x_SetPid(handle, 0xEA60), usbstatus::Success);
    EXPECT_EQ(mfg->CP210x_SetDeviceVersion(handle, 0x0300), usbstatus::Success);
    EXPECT_EQ(mfg->CP210x_SetMaxPower(handle, 0x48), usbstatus::Success);
    EXPECT_EQ(mfg->CP210x_SetSelfPower(handle, true), usbstatus::Success);
    // Written, not yet in force: the device still enumerates as before, but says the new text.
    std::string product;
    std::uint8_t length = 0;
    EXPECT_EQ(mfg->CP210x_GetDeviceProductString(handle, product, length, true), usbstatus::Success);
    EXPECT_EQ(product, "Scanner X");
    EXPECT_EQ(chip.identity().pid, 0xEA61);

    EXPECT_EQ(mfg->CP210x_Reset(handle), usbstatus::Success);
    // After the reset the old handle answers DeviceGone, yet closing it still succeeds.
    EXPECT_EQ(mfg->CP210x_GetDeviceProductString(handle, product, length, true), usbstatus::DeviceGone);
    EXPECT_EQ(mfg->CP210x_Close(handle), usbstatus::Success);
    // Keeps serving until the chip has enumerated twice, the first time being at plug-in.
    ASSERT_TRUE(serveUntil([&] { return chip.enumerations() == 2; }));
    EXPECT_NE(chip.devnode(), firstNode);

    Cp210xIdentity expected = terminalIdentity("123456", 0xEA60);
    expected.product = "Scanner X";
    expected.release = 0x0300;
    expected.maxPower = 0x48;
    expected.selfPowered = true;
    EXPECT_EQ(chip.identity(), expected);
    std::string path;
    // The library's listing can lag the re-enumeration, so it is polled until it shows one device
    // on the same port 1-1 with the new pid ea60 and serial 123456.
    ASSERT_TRUE(serveUntil([&] {
        std::uint32_t count = 0;
        return mfg->CP210x_GetNumDevices(count) == usbstatus::Success && count == 1
            && mfg->CP210x_GetProductString(0, path, UsbDeviceString::DevicePath) == usbstatus::Success
            && path == "usb:1-1:10c4:ea60:123456";
    })) << path;
    // A fresh handle on the new enumeration reads the self-powered flag written before the reset.
    const UsbHandle again = openOnly();
    bool self = false;
    EXPECT_EQ(mfg->CP210x_GetSelfPower(again, self), usbstatus::Success);
    EXPECT_TRUE(self);
}

// With nothing written, a reset leaves the count at one enumeration for the 100 ms served.
TEST_F(LibusbCp210xMfgTest, AResetWithoutNewIdentityKeepsTheDevice)
{
    EmulatedCp210x& chip = emulator->plugIn(terminalIdentity("0001"));
    start();
    const UsbHandle handle = openOnly();
    EXPECT_EQ(mfg->CP210x_Reset(handle), usbstatus::Success);
    serveFor(Millis { 100 });
    EXPECT_EQ(chip.enumerations(), 1);
}

// Refused writes fail with IoError; a 64-character serial or a 127-character product is rejected
// before anything is written, so the written identity still equals the enumerated one. A
// 63-character serial is accepted.
TEST_F(LibusbCp210xMfgTest, RefusedAndInvalidWritesFailWithoutChangingTheDevice)
{
    EmulatedCp210x& chip = emulator->plugIn(terminalIdentity("0001"));
    start();
    const UsbHandle handle = openOnly();
    chip.refuseIdentityWrites(true);
    EXPECT_EQ(mfg->CP210x_SetProductString(handle, "Scanner X", true), usbstatus::IoError);
    EXPECT_EQ(mfg->CP210x_SetPid(handle, 0xEA60), usbstatus::IoError);
    chip.refuseIdentityWrites(false);
    EXPECT_EQ(mfg->CP210x_SetSerialNumber(handle, std::string(64, '7'), true), usbstatus::InvalidParameter);
    EXPECT_EQ(mfg->CP210x_SetProductString(handle, std::string(127, 'P'), true), usbstatus::InvalidParameter);
    EXPECT_EQ(chip.writtenIdentity(), chip.identity());
    EXPECT_EQ(mfg->CP210x_SetSerialNumber(handle, std::string(63, '7'), true), usbstatus::Success);
    EXPECT_EQ(chip.writtenIdentity().serialNumber, std::string(63, '7'));
}

// An unplugged bridge makes the open handle answer DeviceGone while Close still succeeds.
TEST_F(LibusbCp210xMfgTest, AnUnpluggedDeviceAnswersThatItIsGone)
{
    EmulatedCp210x& chip = emulator->plugIn(terminalIdentity("0001"));
    start();
    const UsbHandle handle = openOnly();
    emulator->unplug(chip);
    std::string product;
    std::uint8_t length = 0;
    EXPECT_EQ(mfg->CP210x_GetDeviceProductString(handle, product, length, true), usbstatus::DeviceGone);
    EXPECT_EQ(mfg->CP210x_Close(handle), usbstatus::Success);
    ASSERT_TRUE(serveUntil([&] {
        // Starting at 1 means the predicate can only pass once the call has written 0.
        std::uint32_t count = 1;
        return mfg->CP210x_GetNumDevices(count) == usbstatus::Success && count == 0;
    }));
}

} // namespace
} // namespace talvix::test
