// The configurator's window logic against emulated CP210x bridges through the real libusb: what
// each mode lets the user change, which identity requests reach the chip and with what values,
// the restarted device read again without any action of the user, and the failures that must
// not pass unnoticed.

#include <gtest/gtest.h>

#include "platform/usb/Cp210xProtocol.h"
#include "usbconfig/ConfiguratorRig.h"

namespace talvix::test {
namespace {

using namespace cp210x;

// Less than the configurator's own wait for a restart that brings no notification: a device read
// again within it was read because it arrived.
constexpr Millis ComesBack { 4000 };
static_assert(ComesBack < UsbConfigurator::RestartWait);

Cp210xIdentity bridge(const std::string& serial, std::uint16_t pid, const std::string& product = "MDE Terminal")
{
    Cp210xIdentity identity;
    identity.pid = pid;
    identity.product = product;
    identity.serialNumber = serial;
    return identity;
}

IdentityWrite number(std::uint16_t item, std::uint16_t value)
{
    return { item, value, "", false };
}

class UsbConfiguratorTest : public ConfiguratorRig {
protected:
    bool readAgain()
    {
        return serveUntil(
            [this] { return !configurator->ProgramPending() && configurator->EditMode() != 0; }, ComesBack);
    }
    const TfmMainControls& shown() const { return configurator->controls(); }
};

TEST_F(UsbConfiguratorTest, UserModeSwitchesVcomToExpressWritingOnlyTheProductIdAndReadsTheRestartedDevice)
{
    EmulatedCp210x& chip = emulator->plugIn(bridge("0001", 0xEA60));
    UsbConfigurator& c = start(false);
    ASSERT_TRUE(deviceRead());
    EXPECT_EQ(c.EditMode(), 1);
    EXPECT_FALSE(c.valueFieldsEnabled());
    EXPECT_TRUE(c.rgTypeEnabled());
    EXPECT_EQ(shown().rgTypeIndex, 0);
    EXPECT_EQ(shown().edPid.Text, "EA60");
    EXPECT_EQ(shown().edSerialNo.Text, "0001");
    EXPECT_FALSE(shown().bnProgramEnabled);

    // In user mode the value fields take nothing.
    c.FieldEdited(IdentityField::SerialNo, "9999");
    c.cbSelfPoweredClick(true);
    EXPECT_EQ(shown().edSerialNo.Text, "0001");
    EXPECT_FALSE(shown().edSerialNo.Marked || shown().cbSelfPowered.Marked || shown().bnProgramEnabled);

    c.rgTypeClick(1);
    EXPECT_EQ(shown().edPid.Text, "EA61");
    EXPECT_TRUE(shown().edPid.Marked);
    EXPECT_TRUE(shown().bnProgramEnabled);
    c.bnProgramClick();
    EXPECT_TRUE(c.ProgramPending());
    EXPECT_EQ(c.EditMode(), 0);
    EXPECT_EQ(shown().edPid.Text, "");

    ASSERT_TRUE(readAgain()) << "the restarted device was not read again";
    EXPECT_EQ(chip.identityWrites(), std::vector<IdentityWrite> { number(WritePid, 0xEA61) });
    EXPECT_EQ(chip.enumerations(), 2);
    EXPECT_EQ(chip.identity(), bridge("0001", 0xEA61));
    EXPECT_EQ(shown().cbDevListItems, std::vector<std::string> { "usb:1-1:10c4:ea61:0001" });
    EXPECT_EQ(shown().cbDevListIndex, 0);
    EXPECT_EQ(shown().edPid.Text, "EA61");
    EXPECT_EQ(shown().rgTypeIndex, 1);
    EXPECT_EQ(c.EditMode(), 1);
    EXPECT_FALSE(shown().edPid.Marked || shown().bnProgramEnabled);
    EXPECT_TRUE(view.messages.empty()) << view.messages.front();
}

TEST_F(UsbConfiguratorTest, AdministratorModeWritesTheMarkedFieldsInOrderWithTheValuesTheChipExpects)
{
    Cp210xIdentity before = bridge("0042", 0xEA61);
    before.release = 0x0213;
    EmulatedCp210x& chip = emulator->plugIn(before);
    UsbConfigurator& c = start(true, { "MDE Terminal", "KV Scanner" });
    ASSERT_TRUE(deviceRead());
    EXPECT_EQ(c.EditMode(), 2);
    EXPECT_TRUE(c.valueFieldsEnabled());
    EXPECT_EQ(shown().edVersion.Text, "0213");

    // Typed in the order of the window, not of the writes; the vendor id unchanged but marked,
    // the version cleared.
    c.FieldEdited(IdentityField::SerialNo, "S-77");
    c.FieldEdited(IdentityField::Vid, "10c4");
    c.rgTypeClick(0);
    c.FieldEdited(IdentityField::Product, "KV Scanner");
    c.FieldEdited(IdentityField::Version, "");
    c.FieldEdited(IdentityField::MaxPower, "FA");
    c.cbSelfPoweredClick(true);
    c.bnProgramClick();
    ASSERT_TRUE(readAgain()) << "the restarted device was not read again";

    const std::vector<IdentityWrite> expected {
        number(WriteVid, 0x10C4),
        number(WritePid, 0xEA60),
        number(WriteRelease, 0x0100), // a cleared version is the default
        // String descriptors: length, type 3, the text in UTF-16LE.
        { WriteSerial, 0,
            std::string("\x0A\x03S\0-\0"
                        "7\0"
                        "7\0",
                10),
            false },
        { WriteProduct, 0, std::string("\x16\x03K\0V\0 \0S\0c\0a\0n\0n\0e\0r\0", 22), false },
        number(WriteMaxPower, 0xFA), // 500 mA in units of 2 mA
        number(WriteAttributes, 0xC0),
    };
    EXPECT_EQ(chip.identityWrites(), expected);

    Cp210xIdentity after = bridge("S-77", 0xEA60, "KV Scanner");
    after.maxPower = 0xFA;
    after.selfPowered = true;
    EXPECT_EQ(chip.identity(), after);
    EXPECT_EQ(shown().edSerialNo.Text, "S-77");
    EXPECT_EQ(shown().cbProduct.Text, "KV Scanner");
    EXPECT_EQ(shown().edVersion.Text, "0100");
    EXPECT_EQ(shown().edMaxPower.Text, "FA");
    EXPECT_TRUE(shown().cbSelfPowered.Checked);
    EXPECT_EQ(shown().rgTypeIndex, 0);
    EXPECT_EQ(c.EditMode(), 2);
    EXPECT_TRUE(view.messages.empty()) << view.messages.front();
}

TEST_F(UsbConfiguratorTest, AWriteTheChipRefusesIsShownAndWhatWasWrittenBeforeItIsTakenBack)
{
    EmulatedCp210x& chip = emulator->plugIn(bridge("0001", 0xEA61));
    chip.refuseIdentityWrite(WriteSerial);
    UsbConfigurator& c = start(true);
    ASSERT_TRUE(deviceRead());
    c.rgTypeClick(0);
    c.FieldEdited(IdentityField::SerialNo, "0002");
    c.bnProgramClick();

    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].find("Serial-No."), std::string::npos) << view.messages[0];
    EXPECT_NE(view.messages[0].find("keeps its identity"), std::string::npos) << view.messages[0];
    const std::vector<IdentityWrite> expected {
        number(WritePid, 0xEA60),
        { WriteSerial, 0,
            std::string("\x0A\x03"
                        "0\0"
                        "0\0"
                        "0\0"
                        "2\0",
                10),
            true },
        number(WritePid, 0xEA61), // taken back
    };
    EXPECT_EQ(chip.identityWrites(), expected);
    EXPECT_EQ(chip.writtenIdentity(), chip.identity());
    // Not restarted: the device stays open with the changes marked, to be tried again.
    serveFor(Millis { 300 });
    EXPECT_EQ(chip.enumerations(), 1);
    EXPECT_FALSE(c.ProgramPending());
    EXPECT_EQ(c.EditMode(), 2);
    EXPECT_TRUE(shown().edPid.Marked && shown().edSerialNo.Marked && shown().bnProgramEnabled);
    EXPECT_NE(c.LastStatus(), usbstatus::Success);
}

TEST_F(UsbConfiguratorTest, FieldTextThatCannotBeWrittenIsRefusedBeforeAnythingIsWritten)
{
    EmulatedCp210x& chip = emulator->plugIn(bridge("0001", 0xEA61));
    UsbConfigurator& c = start(true);
    ASSERT_TRUE(deviceRead());
    struct Case {
        IdentityField field;
        std::string text;
    };
    for (const Case& bad : { Case { IdentityField::Vid, "10G4" }, Case { IdentityField::Pid, "1EA61" },
             Case { IdentityField::Version, "1.00" }, Case { IdentityField::MaxPower, "FB" },
             Case { IdentityField::MaxPower, "-1" },
             Case { IdentityField::SerialNo,
                 "S\xC3\xBC"
                 "d" },
             Case { IdentityField::SerialNo, std::string(64, '7') },
             Case { IdentityField::Product, std::string(127, 'P') } }) {
        c.cbDevListChange(0); // read afresh: no marks
        view.messages.clear();
        // A valid change before the invalid one is not written either.
        c.rgTypeClick(0);
        c.FieldEdited(bad.field, bad.text);
        c.bnProgramClick();
        ASSERT_EQ(view.messages.size(), 1u) << bad.text;
        EXPECT_NE(view.messages[0].find(IdentityFieldLabel(bad.field)), std::string::npos) << view.messages[0];
        EXPECT_FALSE(c.ProgramPending()) << bad.text;
        EXPECT_EQ(c.EditMode(), 2) << bad.text;
    }
    EXPECT_TRUE(chip.identityWrites().empty());
    EXPECT_EQ(chip.enumerations(), 1);
}

TEST_F(UsbConfiguratorTest, OfTwoDevicesTheProgrammedOneIsReadAgainAndUnpluggingTheOtherKeepsIt)
{
    emulator->plugIn(bridge("0001", 0xEA60));
    EmulatedCp210x& second = emulator->plugIn(bridge("0002", 0xEA60));
    emulator->plugIn(bridge("0003", 0xEA60, "CP2102 USB to UART Bridge Controller"));
    UsbConfigurator& c = start(false);
    ASSERT_TRUE(serveUntil([&] { return shown().cbDevListItems.size() == 2 && c.EditMode() == 1; }));
    EXPECT_EQ(
        shown().cbDevListItems, (std::vector<std::string> { "usb:1-1:10c4:ea60:0001", "usb:1-2:10c4:ea60:0002" }));
    EXPECT_EQ(shown().edSerialNo.Text, "0001");

    // The second listed device is that very device, whatever number the library gives it.
    c.cbDevListChange(1);
    EXPECT_EQ(shown().edSerialNo.Text, "0002");
    c.cbDevListChange(0);
    EXPECT_EQ(shown().edSerialNo.Text, "0001");

    // Programmed, the first device leaves and comes back at the end of the list.
    c.rgTypeClick(1);
    c.bnProgramClick();
    ASSERT_TRUE(readAgain());
    EXPECT_EQ(
        shown().cbDevListItems, (std::vector<std::string> { "usb:1-2:10c4:ea60:0002", "usb:1-1:10c4:ea61:0001" }));
    EXPECT_EQ(shown().cbDevListIndex, 1);
    EXPECT_EQ(shown().edSerialNo.Text, "0001");
    EXPECT_EQ(shown().edPid.Text, "EA61");

    emulator->unplug(second);
    ASSERT_TRUE(serveUntil([&] { return shown().cbDevListItems.size() == 1; }));
    EXPECT_EQ(shown().cbDevListIndex, 0);
    EXPECT_EQ(shown().edSerialNo.Text, "0001");
    EXPECT_NE(c.DevHandle(), 0u);
    EXPECT_EQ(c.EditMode(), 1);
}

} // namespace
} // namespace talvix::test
