// The configurator's window on the offscreen platform, over a bridge emulated under umockdev:
// which controls each mode enables, the yellow change marks as the user sees them, Program
// reading the restarted device by itself, and a write the chip refuses shown, not passed off as
// done. Pictures of the window go to the build folder's test-artifacts/.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <optional>

#include "platform/usb/Cp210xProtocol.h"
#include "platform/usb/LibusbCp210xMfg.h"
#include "platform/usb/LibusbDeviceWatch.h"
#include "support/WidgetsApp.h"
#include "usb-emulator/UsbEmulationFixture.h"
#include "usbconfig/ui/TfmMain.h"

namespace talvix::test {
namespace {

// Drives the configurator window against an emulated bridge and checks what the user sees. The
// fixture starts libusb and then builds the manufacturing library, the device watch and the
// window, each taking the one before it. Each test plugs a chip in first, shows the window, and
// serves emulated USB traffic until the window has read the device. A yellow mark is detected from
// the field's rendered pixels, not from its style settings.
const QColor Yellow(Qt::yellow);

// The colour of a field where no text is drawn.
QColor background(QWidget* field)
{
    const QImage image = field->grab().toImage();
    // The sampled pixel must equal Yellow exactly, so only a pure yellow fill counts as a mark.
    return image.pixelColor(image.width() - 6, image.height() / 2);
}

class TfmMainTest : public UsbEmulationFixture {
protected:
    // One widgets application serves the whole suite and exists before any window is built.
    static void SetUpTestSuite() { WidgetsApp(); }
    void TearDown() override
    {
        // Teardown runs in reverse construction order: the window holds the watch and library, and
        // the watch holds the library, so all three go before the emulation fixture stops.
        window.reset();
        watch.reset();
        library.reset();
        UsbEmulationFixture::TearDown();
    }
    // Call only after the chip is plugged in; libusb, the library, the watch and the window are
    // all created here in that order.
    TfmMain& show(bool administrator)
    {
        startLibusb();
        library.emplace(session);
        watch.emplace(loop, session, *library);
        KvUsbConfigSettings settings;
        // An empty Admin code gives user mode, as the first test shows by finding every identity
        // field disabled.
        settings.Admin = administrator ? AdministratorCode : "";
        settings.SupportedList = { "MDE Terminal", "KV Scanner" };
        window.emplace(loop, *library, *watch, settings);
        window->show();
        return *window;
    }
    bool deviceRead()
    {
        // The device counts as read once the window has a non-zero edit mode and no program is
        // pending; the result is whatever serveUntil reports.
        return serveUntil([this] { return window->logic().EditMode() != 0 && !window->logic().ProgramPending(); });
    }
    std::vector<IdentityField> yellowFields()
    {
        std::vector<IdentityField> yellow;
        // Fields are collected in AllIdentityFields order, so an expected list must name them in
        // that same order.
        for (IdentityField field : AllIdentityFields)
            if (background(window->fieldWidget(field)) == Yellow)
                yellow.push_back(field);
        return yellow;
    }

    std::optional<LibusbCp210xMfg> library;
    std::optional<LibusbDeviceWatch> watch;
    std::optional<TfmMain> window;
};

TEST_F(TfmMainTest, UserModeOffersOnlyTheDeviceTypeAndMarksTheProductIdItSets)
{
    // Serial "0001" with product id 0xEA60, which the window shows as the first device type.
    emulator->plugIn(terminalIdentity("0001", 0xEA60));
    TfmMain& w = show(false);
    EXPECT_EQ(w.windowTitle(), "Korvan USB-Device Configurator 1.00");
    EXPECT_EQ(w.cbDevList->count(), 0);
    EXPECT_EQ(w.cbDevList->placeholderText(), "Connect USB - Device");
    // No traffic has been served yet, so no device is listed and the controls are still off.
    EXPECT_FALSE(w.rgType->isEnabled() || w.bnProgram->isEnabled() || w.edPid->isEnabled());
    SavePicture(w, "kvusbconfig-no-device");

    ASSERT_TRUE(deviceRead());
    EXPECT_EQ(w.cbDevList->currentText(), "usb:1-1:10c4:ea60:0001");
    for (IdentityField field : AllIdentityFields)
        EXPECT_FALSE(w.fieldWidget(field)->isEnabled()) << IdentityFieldLabel(field);
    EXPECT_TRUE(w.rgType->isEnabled());
    EXPECT_FALSE(w.bnProgram->isEnabled());
    EXPECT_EQ(w.edPid->text(), "EA60");
    const auto items = w.rgType->findChildren<QRadioButton*>();
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_TRUE(yellowFields().empty());

    // Choosing the second type changes the product id from EA60 to EA61, and only that field is
    // marked.
    QTest::mouseClick(items[1], Qt::LeftButton);
    EXPECT_EQ(w.edPid->text(), "EA61");
    EXPECT_EQ(yellowFields(), std::vector<IdentityField> { IdentityField::Pid });
    EXPECT_TRUE(w.bnProgram->isEnabled());
    SavePicture(w, "kvusbconfig-user-mode-express-marked");

    // Program: the device restarts as "Express" and is read again without anything more.
    QTest::mouseClick(w.bnProgram, Qt::LeftButton);
    EXPECT_TRUE(w.logic().ProgramPending());
    // While the program is pending the product id field is emptied until the restarted device is
    // read again.
    EXPECT_EQ(w.edPid->text(), "");
    ASSERT_TRUE(deviceRead());
    EXPECT_EQ(w.cbDevList->currentText(), "usb:1-1:10c4:ea61:0001");
    EXPECT_EQ(w.edPid->text(), "EA61");
    EXPECT_EQ(w.edSerialNo->text(), "0001");
    // The same radio buttons are still used after the reread, so the earlier pointers remain
    // valid.
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_TRUE(yellowFields().empty());
    EXPECT_FALSE(w.bnProgram->isEnabled());
    EXPECT_TRUE(w.findChildren<QMessageBox*>().isEmpty());
    SavePicture(w, "kvusbconfig-user-mode-programmed");
}

TEST_F(TfmMainTest, AdministratorModeOffersEveryFieldAndMarksEachOneEdited)
{
    emulator->plugIn(terminalIdentity("0001", 0xEA61));
    TfmMain& w = show(true);
    ASSERT_TRUE(deviceRead());
    for (IdentityField field : AllIdentityFields)
        EXPECT_TRUE(w.fieldWidget(field)->isEnabled()) << IdentityFieldLabel(field);
    EXPECT_TRUE(w.rgType->isEnabled());
    EXPECT_FALSE(w.bnProgram->isEnabled());
    EXPECT_EQ(w.cbProduct->currentText(), "MDE Terminal");
    EXPECT_EQ(w.cbProduct->count(), 2); // the supported strings to choose from

    QTest::keyClicks(w.edSerialNo, "7");
    QTest::keyClick(w.cbSelfPowered, Qt::Key_Space);
    // Clearing the field from code changes its text without user input, so no mark appears.
    w.edMaxPower->clear(); // set by the program, not typed: no mark
    EXPECT_EQ(w.edSerialNo->text(), "00017");
    EXPECT_EQ(yellowFields(), (std::vector<IdentityField> { IdentityField::SerialNo, IdentityField::SelfPowered }));
    EXPECT_TRUE(w.bnProgram->isEnabled());
    SavePicture(w, "kvusbconfig-administrator-marked");
}

TEST_F(TfmMainTest, AWriteTheChipRefusesIsShownAndTheFieldsStayMarked)
{
    EmulatedCp210x& chip = emulator->plugIn(terminalIdentity("0001", 0xEA61));
    // The chip refuses only the serial-number write.
    chip.refuseIdentityWrite(cp210x::WriteSerial);
    TfmMain& w = show(true);
    ASSERT_TRUE(deviceRead());
    QTest::keyClicks(w.edSerialNo, "7");
    QTest::mouseClick(w.bnProgram, Qt::LeftButton);

    // The failure box is already a child of the window when the click returns.
    const auto boxes = w.findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_NE(boxes[0]->text().indexOf("refused"), -1) << boxes[0]->text().toStdString();
    EXPECT_FALSE(w.logic().ProgramPending());
    EXPECT_EQ(w.logic().EditMode(), 2);
    EXPECT_EQ(w.edSerialNo->text(), "00017");
    EXPECT_EQ(yellowFields(), std::vector<IdentityField> { IdentityField::SerialNo });
    // The chip's identity after the refused write matches what was written to it.
    EXPECT_EQ(chip.writtenIdentity(), chip.identity());
    SavePicture(*boxes[0], "kvusbconfig-write-refused");
}

} // namespace
} // namespace talvix::test
