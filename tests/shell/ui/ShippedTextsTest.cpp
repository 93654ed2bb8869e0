// The shipped language files translate every control of the shell's dialogs: no control shows
// its own name (the mark of a missing text). Saves a picture of each dialog in both languages.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "shell/TextCatalogue.h"
#include "shell/ui/DialogTranslation.h"
#include "shell/ui/PasswordDialog.h"
#include "shell/ui/TOKBottomDlg.h"
#include "shell/ui/TalvixOptionDialog.h"
#include "shell/ui/Tdg_EditList.h"
#include "shell/ui/Tdg_EditText.h"
#include "support/WidgetTesting.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// The shipped files are read from the source tree, at the path given by a build-time definition,
// so the test checks the files as they are kept.
std::string sourceDir()
{
    return TALVIX_TEST_SOURCE_DIR;
}

// One shipped language: its file under data/, and a suffix used for the screenshot names and for
// the test names.
struct Language {
    const char* file;
    const char* suffix;
};

class ShippedTexts : public WidgetTest, public ::testing::WithParamInterface<Language> {
protected:
    std::string lng() const { return sourceDir() + "/data/" + GetParam().file; }
    std::string shot(const std::string& name) const { return name + "-" + GetParam().suffix; }

    // Loads the language into the form, then checks each control whose name is translatable. A
    // caption equal to the name, or list item i equal to the name followed by i (for example
    // "rg_Mode0"), means the file has no text for it. The ASSERT_TRUE only leaves this helper, and
    // the caller goes on.
    void expectEveryControlTranslated(QWidget& form)
    {
        ASSERT_TRUE(ChangeLanguage(form, lng(), LabelSection));
        for (const DescribedControl& control : describeControls(form)) {
            const ControlText now = describeControl(*control.object);
            if (!IsTranslatableName(now.name))
                continue;
            EXPECT_NE(now.caption, now.name) << now.name << " has no text in " << GetParam().file;
            for (std::size_t i = 0; i < now.items.size(); ++i)
                EXPECT_NE(now.items[i], now.name + std::to_string(i)) << GetParam().file;
        }
    }

    // Given to the dialogs as the place they report messages to, so the messages are recorded.
    RecordedMessages messages;
};

} // namespace

TEST_P(ShippedTexts, OptionsAndPasswordDialogs)
{
    // The dialogs get the language path through this callback and not as a fixed string.
    TalvixOptionDialog options([this] { return lng(); }, messages, nullptr);
    expectEveryControlTranslated(options);
    // The fields are filled only so the screenshot shows them filled; the password fields are
    // never checked.
    options.EditPassword->setText("geheim");
    options.EditEditor->setText("xdg-open");
    saveScreenshot(options, shot("options"));

    PasswordDialog password([this] { return lng(); }, messages);
    expectEveryControlTranslated(password);
    password.PasswordField->setText("secret");
    saveScreenshot(password, shot("password"));
}

TEST_P(ShippedTexts, ConfirmationAndEditors)
{
    const TextCatalogue catalogue(lng());
    TOKBottomDlg confirmation;
    // This dialog is filled from the catalogue by key, and UnknownText is what it shows for a key
    // the file lacks.
    confirmation.SetText(catalogue, "dlg_NewProgUpdate", "SCAN1 1.24");
    EXPECT_NE(confirmation.DlgBtnYes->text(), UnknownText);
    EXPECT_NE(confirmation.DlgBtnNo->text(), UnknownText);
    EXPECT_NE(confirmation.DlgText->text(), UnknownText);
    saveScreenshot(confirmation, shot("confirmation"));

    Tdg_EditText text;
    // The editors get their texts straight from the catalogue and are only photographed here, not
    // checked.
    text.setItem("lb_OptionWinState", QString::fromStdString(catalogue.GetText("lb_OptionWinState", "")));
    saveScreenshot(text, shot("edit-text"));
    Tdg_EditList list;
    list.setList("lb_CODevice",
        { { "lb_CODevice0", QString::fromStdString(catalogue.GetText("lb_CODevice0", "")) },
            { "lb_CODevice1", QString::fromStdString(catalogue.GetText("lb_CODevice1", "")) } });
    saveScreenshot(list, shot("edit-list"));
}

// Each test runs once for each language, and the name generator gives the tests the suffix "de" or
// "en".
INSTANTIATE_TEST_SUITE_P(GermanAndEnglish, ShippedTexts,
    ::testing::Values(Language { "Talvix5.lng", "de" }, Language { "en/Talvix5.lng", "en" }),
    [](const ::testing::TestParamInfo<Language>& language) { return std::string(language.param.suffix); });
