// The general options dialog behind the password dialog, on real widgets: a refused password
// changes nothing, a right one lets the options through; at most 40 characters, hidden input.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "shell/ProgramSettings.h"
#include "shell/ui/PasswordDialog.h"
#include "shell/ui/TalvixOptionDialog.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// Options are guarded by the password geheim from the ini file; the language file supplies every
// label the tests check.
class OptionsBehindPassword : public WidgetTest {
protected:
    OptionsBehindPassword()
    {
        WriteFile(lng,
            "[LABEL]\nlb_Password=Passwort eingeben:\nbn_PasswordOK=OK\nbn_PasswordCancel=Abbrechen\n"
            "dlg_InvalidPassword=Falsches Passwort!\nlb_OptionPassword=Passwort\nlb_OptionEditor=Editor\n"
            "lb_OptionWinState=Starten als Icon\nbn_OptionOK=OK\nbn_OptionCancel=Abbrechen\nbn_OptionHelp=&Hilfe\n");
        WriteFile(ini, "[MainWnd]\nVersion=500\nPassword=geheim\nEditor=kate\nWndState=0\n");
        // The ini file is read before its values are loaded into the options form.
        settings.ReadAtStart();
        settings.LoadForm();
    }

    bool openOptions()
    {
        // Opening the options runs CheckPassword first; the result is whether the options were
        // accepted.
        return settings.TalvixOptionItemClick(
            optionsView, [this] { return CheckPassword(settings.Password, passwordState, passwordView); });
    }

    TempDir dir;
    std::string lng = dir / "Talvix5.lng";
    std::string ini = dir / "Talvix5.ini";
    RecordedMessages messages;
    // options is declared before settings, which is built with a reference to it.
    Tfm_TalvixOption options;
    ProgramSettings settings { ResolveProgramFolders(dir.path() + "/", ini), options };
    Tfm_Password passwordState { messages, lng };
    PasswordDialog passwordView { [this] { return lng; }, messages };
    TalvixOptionDialog optionsView { [this] { return lng; }, messages, nullptr };
};

} // namespace

TEST_F(OptionsBehindPassword, ARefusedPasswordLeavesEverythingUnchanged)
{
    const std::string fileBefore = ReadFile(ini);
    bool stayedOpen = false;
    // The handler answers the next modal PasswordDialog, so it must be registered before
    // openOptions runs.
    answerNextModal<PasswordDialog>([&](PasswordDialog& dialog) {
        EXPECT_EQ(dialog.PasswordField->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog.PasswordField->text(), "");
        EXPECT_EQ(dialog.lb_Password->text(), "Passwort eingeben:");
        // Geheim differs from geheim only in case, and it is refused.
        QTest::keyClicks(dialog.PasswordField, "Geheim");
        dialog.bn_PasswordOK->click();
        // After a refused password the dialog stays open for another try, so only Cancel ends it.
        stayedOpen = dialog.isVisible();
        dialog.bn_PasswordCancel->click();
    });
    EXPECT_FALSE(openOptions());
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(messages.shown, std::vector<std::string> { "Falsches Passwort!" });
    EXPECT_FALSE(optionsView.isVisible());
    EXPECT_EQ(settings.Password, "geheim");
    EXPECT_FALSE(settings.Modify);
    EXPECT_FALSE(options.Modify);
    EXPECT_EQ(options.EditEditor(), "kate");
    // A refusal leaves the ini file byte for byte unchanged.
    EXPECT_EQ(ReadFile(ini), fileBefore);
}

TEST_F(OptionsBehindPassword, TheRightPasswordOpensTheOptionsWhoseNewPasswordIsCutTo40)
{
    answerNextModal<PasswordDialog>([](PasswordDialog& dialog) {
        QTest::keyClicks(dialog.PasswordField, "geheim");
        dialog.bn_PasswordOK->click();
    });
    // Five characters longer than the 40 that are kept.
    const std::string typed(45, 'x');
    answerNextModal<TalvixOptionDialog>([&](TalvixOptionDialog& dialog) {
        EXPECT_EQ(dialog.EditPassword->text(), "geheim");
        EXPECT_EQ(dialog.lb_OptionWinState->text(), "Starten als Icon");
        dialog.EditPassword->setText(QString::fromStdString(typed));
        // Clicking the start-as-icon control turns on StartAsIcon, which starts off because
        // WndState=0.
        dialog.lb_OptionWinState->click();
        dialog.bn_OptionOK->click();
    });
    EXPECT_TRUE(openOptions());
    EXPECT_EQ(settings.Password, std::string(40, 'x'));
    EXPECT_TRUE(settings.Modify);
    EXPECT_TRUE(options.StartAsIcon());
}

TEST_F(OptionsBehindPassword, CancelKeepsTheTypedTextsButNotThePassword)
{
    // With the password cleared, the test answers only the options dialog.
    settings.Password.clear();
    answerNextModal<TalvixOptionDialog>([](TalvixOptionDialog& dialog) {
        dialog.EditEditor->setText("vim");
        dialog.EditPassword->setText("neu");
        dialog.bn_OptionCancel->click();
    });
    EXPECT_FALSE(openOptions());
    EXPECT_EQ(settings.Password, "");
    EXPECT_FALSE(settings.Modify);
    // Cancel leaves the typed texts in the options form but does not take the new password into
    // the settings.
    EXPECT_EQ(options.EditEditor(), "vim");
    EXPECT_EQ(options.EditPassword(), "neu");
    // The next showing shows what was typed.
    answerNextModal<TalvixOptionDialog>([](TalvixOptionDialog& dialog) {
        EXPECT_EQ(dialog.EditEditor->text(), "vim");
        dialog.bn_OptionCancel->click();
    });
    // The result is ignored; this call only checks that the texts typed before are shown again.
    openOptions();
}

TEST_F(OptionsBehindPassword, ThePasswordFieldTakesAtMost40Characters)
{
    answerNextModal<PasswordDialog>([](PasswordDialog& dialog) {
        // Fifty characters are typed and only the first 40 remain in the field.
        QTest::keyClicks(dialog.PasswordField, QString(50, 'a'));
        EXPECT_EQ(dialog.PasswordField->text().size(), 40);
        dialog.bn_PasswordCancel->click();
    });
    EXPECT_FALSE(openOptions());
}
