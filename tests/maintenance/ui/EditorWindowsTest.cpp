// The editor windows on the offscreen platform: a field changed in its widget reaches the file
// that OK writes, Cancel writes nothing, every field of the format has its control, the windows
// are translated by the shipped language files, and the viewer and the user's reactions work.
// With TALVIX_SCREENSHOT_DIR set, every page is saved in German and in English.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "maintenance/Config30Pages.h"
#include "maintenance/ConfigRecordPages.h"
#include "maintenance/ConfigSamples.h"
#include "maintenance/EditorTestSupport.h"
#include "maintenance/ui/QtConfigTransferDialogs.h"
#include "maintenance/ui/TKeyCodeDlg.h"
#include "maintenance/ui/Tfm_Config.h"
#include "maintenance/ui/Tfm_Config30.h"
#include "shell/ui/RadioGroup.h"
#include "sim/SimConfiguration.h"
#include "support/WidgetTesting.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// Reads the language files from the source tree named by TALVIX_SOURCE_DIR, or from the
// compiled-in fallback when the variable is unset, under its data folder.
std::string shippedLanguage(const std::string& relative)
{
    const char* source = std::getenv("TALVIX_SOURCE_DIR");
    return std::string(source ? source : TALVIX_SOURCE_DIR_FALLBACK) + "/data/" + relative;
}

const std::string German = "Talvix5.lng";
const std::string English = "en/Talvix5.lng";

// Collects every child with exactly this object name and keeps the last match. A QLabel counts
// only when labels are asked for or its name starts with an uppercase letter; lowercase-named
// labels are captions. If nothing matches, the expectation fails and nullptr is returned.
template <class W> W* control(QWidget& window, const char* name)
{
    // A caption carries its control's name too; the control is meant.
    W* found = nullptr;
    for (W* w : window.findChildren<W*>(QString::fromLatin1(name)))
        if (!qobject_cast<QLabel*>(w) || std::is_same_v<W, QLabel> || w->objectName().at(0).isUpper())
            found = w;
    EXPECT_TRUE(found) << name;
    return found;
}

void click(QWidget& window, const char* button)
{
    QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
}

// Each tab page as a picture of the whole window.
void savePages(QDialog& window, const std::string& name)
{
    // Expects a PageControl tab widget, takes one picture per page named after its index, and
    // returns to the first page.
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PageControl"));
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        saveScreenshot(window, name + "-" + std::to_string(i));
    }
    pages->setCurrentIndex(0);
}

class EditorWindows : public WidgetTest {
protected:
    // Editors built from this context read and write Config.tmp and use configs/ as their default
    // folder.
    ConfigEditorContext context() { return { messages, files, work, folder / "configs/" }; }

    TempDir folder;
    const std::string work = folder / "Config.tmp";
    RecordedMessages messages;
    ScriptedFileChoosers files;
};

} // namespace

// ---- Tfm_Config

TEST_F(EditorWindows, TfmConfigWritesAChangedFieldWithOk)
{
    WriteFile(work, RecordText(SampleRecord()));
    Tfm_Config window(context(), shippedLanguage(German));
    ASSERT_TRUE(window.created());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    control<QSpinBox>(window, "V_PwrOffTime")->setValue(600);
    control<QComboBox>(window, "bx_Country")->setCurrentIndex(8);
    control<QCheckBox>(window, "lb_EAN8")->click();
    click(window, "bn_CfgOK");
    EXPECT_EQ(window.result(), QDialog::Accepted);

    TConfigBuf expected = SampleRecord();
    // 600 is 0x0258 and is stored high byte first: 0x02, then 0x58. The country is stored as the
    // combo index, and clicking EAN8 toggles bit 0x08 of byte 20.
    expected[SWConfigBuf2] = 0x02;
    expected[SWConfigBuf2 + 1] = 0x58;
    expected[SWConfigBuf1 + 65] = 8;
    expected[SWConfigBuf1 + 20] ^= 0x08;
    EXPECT_EQ(ReadFile(work), RecordText(expected));
}

TEST_F(EditorWindows, TfmConfigCancelWritesNothing)
{
    // The 0x1A padding behind the record must survive Cancel unchanged, byte for byte.
    const std::string original = RecordText(SampleRecord()) + std::string(20, '\x1A');
    WriteFile(work, original);
    Tfm_Config window(context(), shippedLanguage(German));
    window.show();
    control<QSpinBox>(window, "V_PwrOffTime")->setValue(600);
    click(window, "bn_CfgCancel");
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(ReadFile(work), original);
}

TEST_F(EditorWindows, TfmConfigOkWithoutAChangeAnswersCancel)
{
    WriteFile(work, RecordText(SampleRecord()));
    Tfm_Config window(context(), shippedLanguage(German));
    window.show();
    click(window, "bn_CfgOK");
    // OK with nothing changed is answered as Rejected and leaves the file as it was.
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(ReadFile(work), RecordText(SampleRecord()));
}

TEST_F(EditorWindows, TfmConfigHasAControlOfTheRightKindForEveryField)
{
    WriteFile(work, RecordText(SampleRecord()));
    Tfm_Config window(context(), shippedLanguage(German));
    // The field model lists each value field and text field. The window is never shown, because
    // only the kinds of controls and the sizes of their lists are checked.
    const FormState form = showFields(SampleRecord(), ConfigRecordFields());
    for (const auto& [name, value] : form.values()) {
        QWidget* widget = control<QWidget>(window, name.c_str());
        EXPECT_TRUE(qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)
            || qobject_cast<QSpinBox*>(widget) || qobject_cast<QComboBox*>(widget))
            << name;
    }
    for (const auto& [name, text] : form.texts())
        EXPECT_TRUE(qobject_cast<QLineEdit*>(control<QWidget>(window, name.c_str()))
            || qobject_cast<QComboBox*>(control<QWidget>(window, name.c_str())))
            << name;
    for (const ListEntries& list : ConfigRecordLists())
        EXPECT_EQ(control<QComboBox>(window, list.control.c_str())->count(), static_cast<int>(list.items.size()))
            << list.control;
}

TEST_F(EditorWindows, TfmConfigReactsToTheUser)
{
    TConfigBuf record = SampleRecord();
    record[SWConfigBuf1 + 53] = 0x01; // RTS/CTS
    record[SWConfigBuf1 + 18] = 0x00;
    WriteFile(work, RecordText(record));
    Tfm_Config window(context(), shippedLanguage(German));
    window.show();
    auto* blockLength = control<QSpinBox>(window, "V_RFBlockLng");
    EXPECT_FALSE(blockLength->isEnabled());
    // In normal mode the keyboard list is locked. The memory size list stays locked even in test
    // mode, as the next test shows.
    EXPECT_FALSE(control<QComboBox>(window, "bx_KbdType")->isEnabled()) << "not in test mode";
    EXPECT_FALSE(control<QComboBox>(window, "L_MemSize")->isEnabled());
    auto* handshake = control<QComboBox>(window, "L_Handshake");
    handshake->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal is emitted by hand to reach the handler that enables the block length.
    emit handshake->activated(2);
    EXPECT_TRUE(blockLength->isEnabled());

    control<QCheckBox>(window, "lb_CBConcat")->click();
    // Checking concatenation also checks start/stop increment, and checking photo unchecks
    // concatenation.
    EXPECT_TRUE(control<QCheckBox>(window, "lb_CBStartStopInc")->isChecked());
    control<QCheckBox>(window, "lb_CBPhoto")->click();
    EXPECT_FALSE(control<QCheckBox>(window, "lb_CBConcat")->isChecked());

    auto* separator = control<QLineEdit>(window, "V_FieldSeparator");
    separator->setText("");
    QTest::keyClick(separator, Qt::Key_G, Qt::NoModifier, -1);
    // 'G' is not a hex digit, so it is refused with the German message. Lowercase 'a' is stored as
    // "A".
    EXPECT_EQ(messages.shown, (std::vector<std::string> { "Nur Hex-Code zulässig!" }));
    QTest::keyClicks(separator, "a");
    QTest::keyClicks(separator, "9");
    EXPECT_EQ(separator->text(), "A9");
}

TEST_F(EditorWindows, TfmConfigOpensItsHardwareListsInTestMode)
{
    WriteFile(work, RecordText(SampleRecord()));
    Tfm_Config window(context(), shippedLanguage(German));
    window.setTestMode(true);
    window.show();
    EXPECT_TRUE(control<QComboBox>(window, "bx_KbdType")->isEnabled());
    EXPECT_FALSE(control<QComboBox>(window, "L_MemSize")->isEnabled());
}

TEST_F(EditorWindows, TfmConfigSpeaksTheLanguageOfTheLanguageFile)
{
    WriteFile(work, RecordText(SampleRecord()));
    Tfm_Config german(context(), shippedLanguage(German));
    Tfm_Config english(context(), shippedLanguage(English));
    EXPECT_EQ(control<QRadioButton>(german, "lb_DestMem")->text(), "Speicher");
    EXPECT_EQ(control<QRadioButton>(english, "lb_DestMem")->text(), "Memory");
    EXPECT_EQ(control<QComboBox>(english, "bx_Country")->itemText(3), "Germany");
    EXPECT_EQ(control<QLabel>(english, "lb_PwrOffTime")->text(), "Switch-off time (s):");
}

// ---- Tfm_Config30

TEST_F(EditorWindows, TfmConfig30WritesAChangedFieldWithOk)
{
    const std::string image = ImageBytes({}, 3);
    WriteFile(work, image);
    Tfm_Config30 window(context(), shippedLanguage(German));
    ASSERT_TRUE(window.created());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    control<QSpinBox>(window, "se_DevOnTime")->setValue(5000);
    control<QLineEdit>(window, "ed_DevName")->setText("Lager 7");
    click(window, "bn_CfgOK");
    EXPECT_EQ(window.result(), QDialog::Accepted);
    std::string expected = image;
    // Here 5000 (0x1388) is stored low byte first, 0x88 then 0x13, unlike the record format. The
    // device name fills a 21-byte field padded with NULs.
    expected[12 + 53] = '\x88';
    expected[12 + 54] = '\x13';
    expected.replace(12 + 13, 21, std::string("Lager 7") + std::string(14, '\0'));
    EXPECT_EQ(ReadFile(work), expected);
}

TEST_F(EditorWindows, TfmConfig30CancelAndOkWithoutAChangeWriteNothing)
{
    // The 73 padding bytes must survive both Cancel after an edit and OK without one.
    const std::string image = ImageBytes() + std::string(73, '\x1A');
    WriteFile(work, image);
    {
        Tfm_Config30 window(context(), shippedLanguage(German));
        window.show();
        control<QSpinBox>(window, "se_SoundVolume")->setValue(1);
        click(window, "bn_CfgCancel");
        EXPECT_EQ(window.result(), QDialog::Rejected);
    }
    Tfm_Config30 window(context(), shippedLanguage(German));
    window.show();
    click(window, "bn_CfgOK");
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(ReadFile(work), image);
}

TEST_F(EditorWindows, TfmConfig30HasAControlOfTheRightKindForEveryField)
{
    const std::string image = ImageBytes();
    WriteFile(work, image);
    Tfm_Config30 window(context(), shippedLanguage(German));
    const Config30Image parsed = *parseConfig30(image).image;
    const FormState form = showFields(parsed.ConfigBuffer, Config30Fields(parsed.layout));
    for (const auto& [name, value] : form.values()) {
        QWidget* widget = control<QWidget>(window, name.c_str());
        EXPECT_TRUE(qobject_cast<QCheckBox*>(widget) || qobject_cast<RadioGroup*>(widget)
            || qobject_cast<QSpinBox*>(widget) || qobject_cast<QLabel*>(widget))
            << name;
    }
    for (const auto& [name, text] : form.texts()) {
        QWidget* widget = control<QWidget>(window, name.c_str());
        EXPECT_TRUE(
            qobject_cast<QLineEdit*>(widget) || (qobject_cast<QLabel*>(widget) && name[0] >= 'A' && name[0] <= 'Z'))
            << name;
    }
}

TEST_F(EditorWindows, TfmConfig30HidesWhatAShortDeviceBlockLacks)
{
    WriteFile(work, ImageBytes({ 61, 87, 5, 16, 0 }));
    Tfm_Config30 window(context(), shippedLanguage(English));
    window.show();
    // isVisible is true only for widgets on the shown page of a shown window, so the page that
    // holds these controls is selected first.
    control<QTabWidget>(window, "PageControl")->setCurrentIndex(1);
    EXPECT_FALSE(control<QCheckBox>(window, "DevBatteryUse")->isVisible());
    EXPECT_FALSE(control<RadioGroup>(window, "TalvixBaudrate")->isVisible());
    EXPECT_TRUE(control<QSpinBox>(window, "se_DevOnTime")->isVisible());
}

// Pictures to look at: both editors with a terminal's own configuration, in both languages.
TEST_F(EditorWindows, Screenshots)
{
    // Each language gets both editors. The record editor uses the simulated terminal's default
    // configuration, and the block editor uses it again at generation 30.
    for (const auto& [language, suffix] : { std::pair { German, "de" }, std::pair { English, "en" } }) {
        sim::SimTerminalConfig terminal;
        WriteFile(work, sim::defaultConfiguration(terminal));
        Tfm_Config record(context(), shippedLanguage(language));
        record.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&record));
        savePages(record, std::string("Tfm_Config-") + suffix);

        terminal.generation = 30;
        WriteFile(work, sim::defaultConfiguration(terminal));
        Tfm_Config30 blocks(context(), shippedLanguage(language));
        blocks.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&blocks));
        savePages(blocks, std::string("Tfm_Config30-") + suffix);
    }
}

TEST_F(EditorWindows, TfmConfig30OpensTheSerialNumberAndShowsTheKeyCodes)
{
    std::string image = ImageBytes();
    // The length 9 is needed because the literal holds NULs that a plain C string would stop at.
    image.replace(16, 9, std::string("123456\0\0\0", 9));
    WriteFile(work, image);
    Tfm_Config30 window(context(), shippedLanguage(German));
    window.show();
    control<QTabWidget>(window, "PageControl")->setCurrentIndex(1);
    auto* serial = control<QLineEdit>(window, "ed_DevSerNo");
    EXPECT_FALSE(serial->isEnabled());
    // Alt+Shift click on the name edit unlocks the serial number, which then reads "000000" as
    // expected.
    QTest::mouseClick(control<QLineEdit>(window, "ed_DevName"), Qt::LeftButton, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_TRUE(serial->isEnabled());
    EXPECT_EQ(serial->text(), "000000");

    control<QTabWidget>(window, "PageControl")->setCurrentIndex(2);
    std::string keyTable;
    // 32 entries from 0x40 to 0x5F, each written as two hex digits, 64 characters in all.
    for (int i = 0; i < 32; ++i)
        keyTable += hexDigits(static_cast<std::uint32_t>(0x40 + i), 2);
    control<QLineEdit>(window, "ed_KeyTable")->setText(QString::fromStdString(keyTable));
    std::string cell;
    // The answer is registered before the right click that opens the viewer modally. It reads one
    // cell, takes a picture and closes the viewer.
    answerNextModal<TKeyCodeDlg>([&cell](TKeyCodeDlg& viewer) {
        cell = viewer.KeyGrid->item(2, 3)->text().toStdString();
        saveScreenshot(viewer, "TKeyCodeDlg");
        viewer.accept();
    });
    QTest::mouseClick(control<QLineEdit>(window, "ed_KeyTable"), Qt::RightButton);
    EXPECT_EQ(cell, "45");
}

// ---- the dialogs the stations use

TEST_F(EditorWindows, TheStationsEditorsAnswerAsTheStationNeeds)
{
    QtConfigTransferDialogs dialogs(
        nullptr, [] { return shippedLanguage(German); }, messages);
    ConfigEditorRequest request { ConfigEditorKind::Tfm_Config30, work, false, folder / "configs/" };

    // The work file has not been written yet, so the editor cannot start and the failure text
    // names the file.
    const ConfigEditorResult unreadable = dialogs.ShowConfigEditor(request);
    ASSERT_TRUE(unreadable.failure);
    EXPECT_NE(unreadable.failure->find("Config.tmp"), std::string::npos);

    WriteFile(work, ImageBytes());
    answerNextModal<Tfm_Config30>([](Tfm_Config30& window) {
        window.findChild<QSpinBox*>(QStringLiteral("se_DisplayContrast"))->setValue(3);
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("bn_CfgOK")), Qt::LeftButton);
    });
    const ConfigEditorResult changed = dialogs.ShowConfigEditor(request);
    EXPECT_FALSE(changed.failure);
    EXPECT_EQ(changed.ModalResult, TModalResult::mrOk);
    // After OK the station gets mrOk and the default folder the editor ended with, here still
    // configs/.
    EXPECT_EQ(changed.DefaultDialogConfigPath, folder / "configs/");

    // The same request switched to the record editor: Cancel comes back as mrCancel.
    request.editor = ConfigEditorKind::Tfm_Config;
    WriteFile(work, RecordText(SampleRecord()));
    answerNextModal<Tfm_Config>([](Tfm_Config& window) {
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("bn_CfgCancel")), Qt::LeftButton);
    });
    EXPECT_EQ(dialogs.ShowConfigEditor(request).ModalResult, TModalResult::mrCancel);
}
