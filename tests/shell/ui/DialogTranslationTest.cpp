// Translating a Qt dialog from its control names: which widgets take which keys, and which keep
// their design texts.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/ui/DialogTranslation.h"
#include "shell/ui/RadioGroup.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// Builds a W from the given arguments with the form appended as its Qt parent, sets the object
// name that translation looks up, and appends it to the form's layout. The form must already have
// a layout, or form.layout() is null.
template <class W, class... Args> W* add(QWidget& form, const char* name, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)..., &form);
    w->setObjectName(name);
    form.layout()->addWidget(w);
    return w;
}

// One dialog holding a widget of each kind, with German design texts so a test can tell a
// translated text from an untouched one.
class DialogTranslation : public WidgetTest {
protected:
    DialogTranslation()
    {
        // The layout comes first because add() reaches it through form.layout(); passing &form
        // makes it the form's layout.
        new QVBoxLayout(&form);
        form.setObjectName("Tfm_Test");
        lbPassword = add<QLabel>(form, "lb_Password", "Passwort eingeben:");
        label1 = add<QLabel>(form, "Label1", "Design");
        bnOK = add<QPushButton>(form, "bn_OK", "OK");
        cbState = add<QCheckBox>(form, "cb_State", "Zustand");
        rbOne = add<QRadioButton>(form, "rb_One", "Eins");
        gbBox = add<QGroupBox>(form, "gb_Box", "Gruppe");
        // The radio group's constructor takes its name, title and items, so it is built directly
        // rather than through add(), and is laid out separately.
        rgParity = new RadioGroup("rg_Parity", "Parität", { "keine", "ungerade", "gerade" }, &form);
        form.layout()->addWidget(rgParity);
        tabs = add<QTabWidget>(form, "Tabs");
        // The page has no parent until addTab places it inside the tab widget; its name ts_Page is
        // the key for the tab's text.
        auto* page = new QWidget;
        page->setObjectName("ts_Page");
        tabs->addTab(page, "Seite");
        tabBar = add<QTabBar>(form, "tb_Bar");
        tabBar->addTab("A");
        tabBar->addTab("B");
        combo = add<QComboBox>(form, "cx_Box");
        combo->addItems({ "x", "y" });
        edit = add<QLineEdit>(form, "ed_Name", "typed");
        // Starts with an upper-case letter, so its items must keep their design texts.
        upperCombo = add<QComboBox>(form, "CbComPort");
        upperCombo->addItems({ "LAN", "COM1" });
    }

    QDialog form;
    QLabel* lbPassword;
    QLabel* label1;
    QPushButton* bnOK;
    QCheckBox* cbState;
    QRadioButton* rbOne;
    QGroupBox* gbBox;
    RadioGroup* rgParity;
    QTabWidget* tabs;
    QTabBar* tabBar;
    QComboBox* combo;
    QLineEdit* edit;
    QComboBox* upperCombo;
    // Holds the language files that the tests write.
    TempDir dir;
};

} // namespace

TEST_F(DialogTranslation, ControlsTakeTheirTextsByName)
{
    const std::string lng = dir / "Talvix5.lng";
    // Items are keyed by the control name followed by the item index, as in rg_Parity0 and
    // tb_Bar1. ed_Name, Label1 and CbComPort0 have entries only to show that those controls ignore
    // a matching key.
    WriteFile(lng,
        "[LABEL]\nbn_OK=Fertig\ncb_State=An\nrb_One=One\ngb_Box=Box\nrg_Parity=Parity\nrg_Parity0=none\n"
        "rg_Parity2=even\nts_Page=Page\ntb_Bar0=first\ntb_Bar1=second\ncx_Box0=ex\ncx_Box1=why\ned_Name=no\n"
        "Label1=no\nCbComPort0=no\n");
    // True means the file was read and the section applied.
    ASSERT_TRUE(ChangeLanguage(form, lng, "LABEL"));

    // A translatable name without an entry shows the name; an upper-case name is never translated.
    EXPECT_EQ(lbPassword->text(), "lb_Password");
    // Label1 keeps Design even though the file has an entry for it.
    EXPECT_EQ(label1->text(), "Design");
    EXPECT_EQ(bnOK->text(), "Fertig");
    EXPECT_EQ(cbState->text(), "An");
    EXPECT_EQ(rbOne->text(), "One");
    EXPECT_EQ(gbBox->title(), "Box");
    EXPECT_EQ(rgParity->title(), "Parity");
    // Entries for items 0 and 2 only: item 1 shows its key.
    EXPECT_EQ(rgParity->items(), (QStringList { "none", "rg_Parity1", "even" }));
    EXPECT_EQ(tabs->tabText(0), "Page");
    EXPECT_EQ(tabBar->tabText(0), "first");
    EXPECT_EQ(tabBar->tabText(1), "second");
    EXPECT_EQ(combo->itemText(0), "ex");
    EXPECT_EQ(combo->itemText(1), "why");
    // Translating replaces item texts in place and adds no items.
    EXPECT_EQ(combo->count(), 2);
    // The line edit keeps its typed text despite the ed_Name entry.
    EXPECT_EQ(edit->text(), "typed");
    EXPECT_EQ(upperCombo->itemText(0), "LAN");
    // The widgets inside the tab widget are Qt's own, not controls of the dialog.
    for (const DescribedControl& control : describeControls(form))
        EXPECT_FALSE(QString::fromStdString(control.text.name).startsWith("qt_")) << control.text.name;
}

TEST_F(DialogTranslation, WithoutALanguageFileNothingChanges)
{
    // A missing file returns false before anything is touched, so no text is replaced by its key
    // either.
    EXPECT_FALSE(ChangeLanguage(form, dir / "missing.lng", "LABEL"));
    EXPECT_EQ(lbPassword->text(), "Passwort eingeben:");
    EXPECT_EQ(rgParity->items(), (QStringList { "keine", "ungerade", "gerade" }));
    EXPECT_EQ(tabBar->tabText(1), "B");
}

TEST_F(DialogTranslation, KeysMatchWithoutRegardToCaseAndKeepTheFileEncoding)
{
    const std::string lng = dir / "Talvix5.lng";
    // A file of the Windows program: Windows-1252 bytes ("Paßwort" with 0xDF).
    WriteFile(lng, "[label]\nLB_PASSWORD=Pa\xDFwort:\n");
    ASSERT_TRUE(ChangeLanguage(form, lng, "LABEL"));
    // The Windows-1252 byte is read as ß, which the expected UTF-8 bytes encode.
    EXPECT_EQ(lbPassword->text(), QString::fromUtf8("Pa\xC3\x9Fwort:"));
}

TEST_F(DialogTranslation, KindsOfTheWidgets)
{
    EXPECT_EQ(controlKindOf(*lbPassword), ControlKind::Label);
    EXPECT_EQ(controlKindOf(*rgParity), ControlKind::RadioGroup);
    EXPECT_EQ(controlKindOf(*gbBox), ControlKind::GroupBox);
    // The page inside the tab widget counts as a tab sheet, while a standalone QTabBar counts as a
    // tab set.
    EXPECT_EQ(controlKindOf(*tabs->widget(0)), ControlKind::TabSheet);
    EXPECT_EQ(controlKindOf(*tabBar), ControlKind::TabSet);
    EXPECT_EQ(controlKindOf(*combo), ControlKind::ComboBox);
    EXPECT_EQ(controlKindOf(*edit), ControlKind::Other);
}
