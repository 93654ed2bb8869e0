// The help menu's documents, F1, and the about box.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "shell/ShellHelp.h"
#include "shell/TextCatalogue.h"
#include "shell/ui/TInfoBox.h"
#include "shell/ui/TalvixOptionDialog.h"
#include "support/TempDir.h"
#include "support/WidgetTesting.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// Records every path it is asked to open and returns viewerStarts, so a test can make the viewer
// fail to start.
class RecordedDocuments final : public DocumentOpener {
public:
    bool OpenDocument(const std::string& path) override
    {
        opened.push_back(path);
        return viewerStarts;
    }
    std::vector<std::string> opened;
    bool viewerStarts = true;
};

class CountedAbout final : public AboutBoxView {
public:
    // Counts requests for the about box instead of showing one.
    void ShowAboutBox() override { ++shown; }
    int shown = 0;
};

class HelpMenu : public WidgetTest {
protected:
    HelpMenu()
    {
        // The %s in the message is replaced by the full path. Only two of the three help PDFs are
        // created, so the short manual is the missing one.
        WriteFile(lng, "[LABEL]\nmsg_HelpFileMissing=Die Datei %s ist nicht vorhanden.\n");
        for (const char* name : { "Talvix5.pdf", "Bedienungsanleitung_Brennor.pdf" })
            WriteFile(settingsPath + name, "%PDF-1.4\n");
    }

    TempDir dir;
    // Members are initialised in declaration order: dir before settingsPath, which calls
    // dir.path(), then lng, the catalogue that reads lng, and help last because it refers to all
    // the others.
    std::string settingsPath = dir.path() + "/settings/";
    std::string lng = settingsPath + "Talvix5.lng";
    TextCatalogue catalogue { lng };
    RecordedDocuments documents;
    RecordedMessages messages;
    CountedAbout about;
    // ShellHelp gets the settings folder and its texts through these callbacks.
    ShellHelp help { [this] { return settingsPath; },
        [this](const std::string& id, const std::string& def) { return catalogue.GetText(id, def); }, documents,
        messages, about };
};

} // namespace

TEST_F(HelpMenu, DocumentsOpenWithTheViewerAndAMissingOneIsNamed)
{
    // contents opens Talvix5.pdf and manual opens the Brennor manual. shortManual finds no file,
    // so it opens nothing and shows one error instead.
    help.contents();
    help.manual();
    help.shortManual();
    EXPECT_EQ(documents.opened,
        (std::vector<std::string> { settingsPath + "Talvix5.pdf", settingsPath + "Bedienungsanleitung_Brennor.pdf" }));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Die Datei " + settingsPath + "Kurzanleitung_Brennor.pdf ist nicht vorhanden.");
    EXPECT_EQ(messages.types[0], TMsgDlgType::mtError);
}

TEST_F(HelpMenu, AViewerThatCannotStartIsReported)
{
    // The opener reports failure, so opening the manual shows a message that names the document's
    // path.
    documents.viewerStarts = false;
    help.manual();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].find(settingsPath + "Bedienungsanleitung_Brennor.pdf"), std::string::npos);
}

TEST_F(HelpMenu, F1AndTheHelpButtonReachTheOneHandler)
{
    // The dialog gets the help object, so both F1 and its help button open the contents document.
    // That is why Talvix5.pdf appears twice.
    TalvixOptionDialog options([this] { return lng; }, messages, &help);
    options.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&options));
    QTest::keyClick(&options, Qt::Key_F1);
    options.bn_OptionHelp->click();
    EXPECT_EQ(documents.opened, (std::vector<std::string>(2, settingsPath + "Talvix5.pdf")));
    help.about();
    EXPECT_EQ(about.shown, 1);
}

using AboutBox = WidgetTest;

TEST_F(AboutBox, ShowsNameVersionNoticeAndReleaseNotesOnRequest)
{
    TempDir dir;
    WriteFile(dir / "Release.txt", "Talvix 5.13\n- first release on Linux\n");
    // The first release-notes path does not exist; the expected text shows that the box uses
    // Release.txt next in the list.
    TInfoBox box(ProgramVersionInfo(), { dir / "missing.txt", dir / "Release.txt" });
    EXPECT_EQ(box.windowTitle(), "Info");
    EXPECT_EQ(box.lbProductName->text(), "Talvix 5");
    EXPECT_EQ(box.lbVersion->text(), "Version: 5.13");
    EXPECT_FALSE(box.lbCopyright->text().isEmpty());
    EXPECT_FALSE(box.lbComments->text().isEmpty());
    EXPECT_FALSE(box.ProgramIcon->accessibleName().isEmpty());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    saveScreenshot(box, "about");
    EXPECT_FALSE(box.releaseNotesShown());
    // A left click leaves the release notes hidden; only a right click on the version label shows
    // them.
    QTest::mouseClick(box.lbVersion, Qt::LeftButton);
    EXPECT_FALSE(box.releaseNotesShown());
    QTest::mouseClick(box.lbVersion, Qt::RightButton);
    EXPECT_TRUE(box.releaseNotesShown());
    EXPECT_EQ(box.VersionsInfo->toPlainText(), "Talvix 5.13\n- first release on Linux\n");
    saveScreenshot(box, "about-release-notes");
    // Enter moves on instead of closing.
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_TRUE(box.isVisible());
    box.OKButton->click();
    EXPECT_FALSE(box.isVisible());
}

TEST_F(AboutBox, ShownVersionDropsTheFourthCharacter)
{
    EXPECT_EQ(ShownVersion("5.1.3.0"), "5.13");
    EXPECT_EQ(ShownVersion("6.2.0.1"), "6.20");
    EXPECT_EQ(ShownVersion("5.1"), "5.1");
    EXPECT_EQ(ShownVersion(""), "");
    // With no release-notes files the notes view stays empty.
    TInfoBox box(ProgramVersionInfo(), {});
    EXPECT_EQ(box.VersionsInfo->toPlainText(), "");
}
