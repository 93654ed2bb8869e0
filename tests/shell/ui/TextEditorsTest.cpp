// The translator's editors: Alt+Shift+click on a control of a translatable dialog, the text
// written into the language file at once and the dialog translated again; Cancel and a refused
// write leave file and dialog as they were. Also the yes/no dialog's looked-up texts.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>

#include "platform/ProfileFile.h"
#include "shell/TextCatalogue.h"
#include "shell/ui/DialogTranslation.h"
#include "shell/ui/RadioGroup.h"
#include "shell/ui/TOKBottomDlg.h"
#include "shell/ui/Tdg_EditList.h"
#include "shell/ui/Tdg_EditText.h"
#include "shell/ui/TextEditHook.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// The combination that opens an editor on ordinary dialogs; the port dialog at the end uses
// another.
constexpr auto AltShift = Qt::AltModifier | Qt::ShiftModifier;

class TextEditing : public WidgetTest {
protected:
    // Builds the form Tfm_Test with a label, a button, an edit field and a radio group, hooks it
    // and translates it from the file. The form is then shown and exposed so that mouse clicks
    // reach its widgets.
    TextEditing()
    {
        // Windows-1252, as a file of the Windows program: "Grüße" with the bytes FC and DF.
        WriteFile(lng,
            "; Texte\n[LABEL]\nlb_Hello=Gr\xFC\xDF"
            "e\nrg_Mode0=eins\n");
        // The form's key in the file is this name without its leading "T", as the key "fm_Test" is
        // read back in one test.
        form.setObjectName("Tfm_Test");
        auto* layout = new QVBoxLayout(&form);
        label = new QLabel("Design", &form);
        label->setObjectName("lb_Hello");
        button = new QPushButton("Knopf", &form);
        button->setObjectName("bn_Go");
        edit = new QLineEdit(&form);
        edit->setObjectName("ed_Field");
        group = new RadioGroup("rg_Mode", "Modus", { "a", "b" }, &form);
        for (QWidget* w : std::initializer_list<QWidget*> { label, button, edit, group })
            layout->addWidget(w);
        QObject::connect(button, &QPushButton::clicked, [this] { ++buttonClicks; });
        // The hook gets the form, a callback for the path of the language file and the message
        // sink; the last argument is left out, so the ordinary key combination applies.
        new TextEditHook(
            form, [this] { return lng; }, messages);
        // After this the label shows the file's text in place of "Design", and the radio group's
        // first item shows "eins". Controls with no key in the file keep their design texts.
        ChangeLanguage(form, lng, "LABEL");
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // The confirming path of every test: type into the new-text field, then click OK.
    static void typeAndConfirm(Tdg_EditText& editor, const QString& text)
    {
        editor.EditNewText->setText(text);
        editor.OKBtn->click();
    }

    // dir must be declared before lng, because lng is initialised from dir and members are
    // initialised in order of declaration.
    TempDir dir;
    std::string lng = dir / "Talvix5.lng";
    RecordedMessages messages;
    QDialog form;
    // These widgets are children of the form, which deletes them.
    QLabel* label;
    QPushButton* button;
    QLineEdit* edit;
    RadioGroup* group;
    int buttonClicks = 0;
};

} // namespace

TEST_F(TextEditing, AConfirmedTextIsWrittenInTheFilesEncodingAndShownAtOnce)
{
    // A precondition: the file's Windows-1252 bytes were read as this text before any editing.
    ASSERT_EQ(label->text(),
        QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                          "e"));
    QString shownItem, shownOld;
    // The answer is set up before the click because the click opens the editor modally.
    answerNextModal<Tdg_EditText>([&](Tdg_EditText& editor) {
        shownItem = editor.EditItem->text();
        shownOld = editor.EditOldText->text();
        // The editor opens with the new text equal to the current one, so OK alone would write it
        // back unchanged.
        EXPECT_EQ(editor.EditNewText->text(), shownOld);
        typeAndConfirm(editor, QString::fromUtf8("Sch\xC3\xB6n"));
    });
    QTest::mouseClick(label, Qt::LeftButton, AltShift);

    EXPECT_EQ(shownItem, "lb_Hello");
    EXPECT_EQ(shownOld,
        QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                          "e"));
    EXPECT_EQ(label->text(), QString::fromUtf8("Sch\xC3\xB6n"));
    // Still Windows-1252, every other line as it was.
    EXPECT_EQ(ReadFile(lng), "; Texte\n[LABEL]\nlb_Hello=Sch\xF6n\nrg_Mode0=eins\n");
    // A successful write reports no message.
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TextEditing, CancelLeavesTheFileUntouched)
{
    const std::string before = ReadFile(lng);
    // The time stamp is checked as well, so even a rewrite with the same bytes would fail the
    // test.
    const auto stamp = std::filesystem::last_write_time(lng);
    answerNextModal<Tdg_EditText>([](Tdg_EditText& editor) {
        editor.EditNewText->setText("anders");
        editor.CancelBtn->click();
    });
    QTest::mouseClick(label, Qt::LeftButton, AltShift);
    EXPECT_EQ(ReadFile(lng), before);
    EXPECT_EQ(std::filesystem::last_write_time(lng), stamp);
    EXPECT_EQ(label->text(),
        QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                          "e"));
}

TEST_F(TextEditing, ARefusedWriteIsShownAndTheDialogKeepsItsTexts)
{
    // Only read permission is left, so the hook's write into the file fails.
    std::filesystem::permissions(lng, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const std::string before = ReadFile(lng);
    answerNextModal<Tdg_EditText>([](Tdg_EditText& editor) { typeAndConfirm(editor, "neu"); });
    QTest::mouseClick(label, Qt::LeftButton, AltShift);
    EXPECT_EQ(ReadFile(lng), before);
    EXPECT_EQ(label->text(),
        QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                          "e"));
    ASSERT_EQ(messages.shown.size(), 1u);
    // The error names the file it could not write, and it is shown as an error message.
    EXPECT_EQ(messages.shown[0], "In " + lng + " kann nicht geschrieben werden");
    EXPECT_EQ(messages.types[0], TMsgDlgType::mtError);
}

TEST_F(TextEditing, AButtonStillActsAndTheFormIsKeyedByItsClassName)
{
    answerNextModal<Tdg_EditText>([](Tdg_EditText& editor) { typeAndConfirm(editor, "Los"); });
    // The Alt+Shift click opens the editor and still reaches the button, so clicked fires once.
    QTest::mouseClick(button, Qt::LeftButton, AltShift);
    EXPECT_EQ(button->text(), "Los");
    EXPECT_EQ(buttonClicks, 1);

    answerNextModal<Tdg_EditText>([](Tdg_EditText& editor) {
        EXPECT_EQ(editor.EditItem->text(), "Tfm_Test");
        typeAndConfirm(editor, "Test-Dialog");
    });
    // The click at (2, 2) hits the form's margin, not a child, so the form itself is edited.
    QTest::mouseClick(&form, Qt::LeftButton, AltShift, QPoint(2, 2));
    EXPECT_EQ(ProfileFile(lng).readString("LABEL", "fm_Test", ""), "Test-Dialog");
}

// None of these clicks opens a modal. Only the plain click at the end counts as a button click,
// and the file stays as it was.
TEST_F(TextEditing, ClicksWithoutBothKeysOrOnEditFieldsOpenNothing)
{
    const std::string before = ReadFile(lng);
    QTest::mouseClick(label, Qt::LeftButton, Qt::AltModifier);
    QTest::mouseClick(label, Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseClick(edit, Qt::LeftButton, AltShift);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_EQ(ReadFile(lng), before);
}

TEST_F(TextEditing, TheItemsOfARadioGroupAreEditedAsAList)
{
    std::vector<QString> keys;
    answerNextModal<Tdg_EditList>([&](Tdg_EditList& editor) {
        EXPECT_EQ(editor.ListObj->text(), "List of: rg_Mode");
        for (int r = 0; r < editor.EdListGrid->rowCount(); ++r)
            keys.push_back(editor.EdListGrid->item(r, 0)->text());
        // Only the new captions can be edited.
        EXPECT_FALSE(editor.EdListGrid->item(0, 1)->flags() & Qt::ItemIsEditable);
        editor.EdListGrid->item(1, 2)->setText("zwei");
        editor.OKBtn->click();
    });
    // A click on one of the group's radio buttons opens the list editor for the whole group.
    QTest::mouseClick(group->findChildren<QRadioButton*>().at(1), Qt::LeftButton, AltShift);
    EXPECT_EQ(keys, (std::vector<QString> { "rg_Mode0", "rg_Mode1" }));
    EXPECT_EQ(group->items(), (QStringList { "eins", "zwei" }));
    const ProfileFile file(lng);
    EXPECT_EQ(file.readString("LABEL", "rg_Mode0", ""), "eins");
    EXPECT_EQ(file.readString("LABEL", "rg_Mode1", ""), "zwei");
}

// On the port dialog, Alt with the right button edits a button and Alt with the left button edits
// a group; Alt+Shift opens nothing there.
TEST_F(TextEditing, PortDialogKeysAltOnGroupsAltRightOnButtons)
{
    QDialog portForm;
    portForm.setObjectName("Tfm_dlgPort");
    auto* layout = new QVBoxLayout(&portForm);
    auto* ok = new QPushButton("OK", &portForm);
    ok->setObjectName("lb_COOK");
    auto* devices = new RadioGroup("lb_CODevice", "&Device Type:", { "9600" }, &portForm);
    layout->addWidget(ok);
    layout->addWidget(devices);
    new TextEditHook(
        portForm, [this] { return lng; }, messages, TextEditKeys::PortDialogKeys);
    portForm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&portForm));

    answerNextModal<Tdg_EditText>([](Tdg_EditText& editor) { typeAndConfirm(editor, "Gut"); });
    QTest::mouseClick(ok, Qt::RightButton, Qt::AltModifier);
    EXPECT_EQ(ok->text(), "Gut");
    answerNextModal<Tdg_EditText>([](Tdg_EditText& editor) { typeAndConfirm(editor, "Typ"); });
    // Clicked at (3, 3) on the group's frame, not on its radio button, so the group title is
    // edited.
    QTest::mouseClick(devices, Qt::LeftButton, Qt::AltModifier, QPoint(3, 3));
    EXPECT_EQ(devices->title(), "Typ");
    // The other dialogs' combination is not this one's.
    QTest::mouseClick(ok, Qt::LeftButton, AltShift);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

using ConfirmationDialog = WidgetTest;

TEST_F(ConfirmationDialog, TextsComeFromTheCatalogue)
{
    TempDir dir;
    WriteFile(dir / "Talvix5.lng", "[LABEL]\ndlg_NewProgUpdate=Neue Software?\ndlg_BottomYes=&Ja\n");
    const TextCatalogue catalogue(dir / "Talvix5.lng");
    TOKBottomDlg dialog;
    dialog.SetText(catalogue, "dlg_NewProgUpdate", "SCAN1 1.24");
    EXPECT_EQ(dialog.DlgText->text(), "Neue Software?");
    EXPECT_EQ(dialog.DlgMsg->text(), "SCAN1 1.24");
    EXPECT_EQ(dialog.DlgBtnYes->text(), "&Ja");
    // The file has no text for the No button, so it shows the dialog's fallback text, spelled as
    // the dialog has it.
    EXPECT_EQ(dialog.DlgBtnNo->text(), "unnown");
    // The zero-time timer clicks only once exec's event loop is running. The same dialog is run
    // twice to check both answers.
    QTimer::singleShot(0, dialog.DlgBtnYes, &QPushButton::click);
    EXPECT_EQ(dialog.exec(), TOKBottomDlg::Yes);
    QTimer::singleShot(0, dialog.DlgBtnNo, &QPushButton::click);
    EXPECT_EQ(dialog.exec(), TOKBottomDlg::No);
}
