// The boot-loader window on the offscreen platform, its dialogue against the simulated terminal
// under virtual time: what it shows while searching, loading and at the end, its closing 3 s
// after "Download ok!", and a user's close in the middle of the download giving the port back.
// Pictures of the window go to the build folder's test-artifacts/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>

#include "maintenance/M16CBootLoader.h"
#include "maintenance/SRecordWriter.h"
#include "maintenance/ui/QtMaintenanceDialogs.h"
#include "maintenance/ui/Tfm_Startup.h"
#include "shell/ui/QtFileDialogs.h"
#include "station/StationRig.h"
#include "support/WidgetsApp.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// Fixture for the window tests. Members initialise in declaration order: rig first, then program,
// then written, which writes both files, then loader, so both files exist before the loader is
// built.
class TfmStartupTest : public ::testing::Test {
protected:
    // Called once for the whole suite, before any test builds a window.
    static void SetUpTestSuite() { WidgetsApp(); }
    TfmStartupTest()
    {
        // The port is set to COM3, which is where the " / COM3" in the window title comes from.
        rig.terminal.config().generation = 30;
        rig.station.ComPort->SetComNumber(3);
        rig.station.ComPort->SetBaud(19200);
        rig.station.ComPort->SetOpen(true);
        // Runs the work these settings queued on the loop, so each test starts with the port
        // already open.
        rig.loop.runPending();
    }
    // Returns a bool only so that it can initialise the written member, which places the file
    // writing between program and loader. The program is the S-record text of an image built from
    // 20000 and "OSYS1 1.06", placed at 0xE0000. The .sky file beside it holds the key "4711" that
    // the window shows.
    bool writeFiles()
    {
        WriteFile(program, joinLines(sRecordLines(programImage(20000, "OSYS1 1.06"), 0xE0000)));
        WriteFile(rig.folder / "OSYS1106.sky", "4711");
        return true;
    }
    // Serves the virtual loop until done holds or limit passes (120000 ms by default). Qt then
    // processes its events so the widgets catch up with the loader's view. Predicates read
    // loader.view(); checks after the call read the widgets.
    void advanceUntil(const std::function<bool()>& done, Millis limit = Millis { 120000 })
    {
        rig.loop.serveUntil(done, limit);
        QApplication::processEvents();
    }

    // A line of 38400 baud: the dialogue takes its time, so each of its states can be seen.
    StationRig rig { 3840 };
    const std::string program = rig.folder / "OSYS1106.mot";
    const bool written = writeFiles();
    M16CBootLoader loader { rig.loop, *rig.station.ComPort, program };
};

TEST_F(TfmStartupTest, ShowsTheDialogueFromSearchingToDownloadOk)
{
    Tfm_Startup window(loader);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.windowTitle().toStdString(), "M16C - Startup 2.09 / COM3");
    EXPECT_TRUE(window.PushResetText->isVisible());
    EXPECT_EQ(window.PushResetText->text().toStdString(), "Push Reset");
    EXPECT_EQ(window.StatusPanel[0]->text().toStdString(), "searching");
    EXPECT_EQ(window.StatusPanel[1]->text().toStdString(), "locked");
    EXPECT_EQ(window.StatusPanel[2]->text().toStdString(), "OSYS1106.mot");
    EXPECT_EQ(window.edSecurityKey->text().toStdString(), "4711");
    SavePicture(window, "tfm_startup_searching");

    // The wait is judged on the loader's view and not on the widgets, so widget state is checked
    // only after advanceUntil has processed events.
    advanceUntil([&] {
        return loader.view().ProgressBarVisible && loader.view().StatusPanel[0] == "loading"
            && loader.view().ProgressPosition > 200;
    });
    ASSERT_TRUE(window.isVisible());
    EXPECT_FALSE(window.PushResetText->isVisible());
    EXPECT_TRUE(window.ProgressBar->isVisible());
    EXPECT_GT(window.ProgressBar->value(), 0);
    // The progress bar sits exactly one pixel below the top of the status bar.
    EXPECT_EQ(window.ProgressBar->geometry().top(), window.StatusBar1->geometry().top() + 1);
    EXPECT_EQ(window.edMVersion->text().toStdString(), "M16C-MON 2.09");
    // The terminal still reports the version it had before the download; the file being sent
    // carries "OSYS1 1.06".
    EXPECT_EQ(window.edAVersion->text().toStdString(), "OSYS1 1.05");
    EXPECT_EQ(window.StatusPanel[1]->text().toStdString(), "unlocked");
    SavePicture(window, "tfm_startup_loading");

    advanceUntil([&] { return loader.view().PushResetText == "Download ok!"; });
    EXPECT_TRUE(window.PushResetText->isVisible());
    EXPECT_EQ(window.StatusPanel[2]->text().toStdString(), "Download ok!");
    EXPECT_FALSE(window.ProgressBar->isVisible());
    SavePicture(window, "tfm_startup_ok");
    EXPECT_TRUE(window.isVisible());
    // 3100 ms of virtual time is just past the 3 s delay before closing, and no real time passes.
    rig.loop.advance(Millis { 3100 });
    QApplication::processEvents();
    EXPECT_FALSE(window.isVisible()) << "closed 3 s after its final message";
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(TfmStartupTest, ErasingCountsDown)
{
    // With a 2000 ms erase time, the erasing state lasts long enough to watch the bar move.
    rig.terminal.config().monitor.eraseTime = Millis { 2000 };
    Tfm_Startup window(loader);
    window.show();
    advanceUntil([&] { return loader.Erasing; });
    const int start = window.ProgressBar->value();
    EXPECT_EQ(window.StatusPanel[0]->text().toStdString(), "erasing");
    // The predicate never holds, so this serves the loop for the full 1000 ms limit. The bar is
    // then expected exactly 10 below where it started.
    advanceUntil([] { return false; }, Millis { 1000 });
    EXPECT_EQ(window.ProgressBar->value(), start - 10);
    SavePicture(window, "tfm_startup_erasing");
}

TEST_F(TfmStartupTest, ClosedByTheUserDuringTheDownloadGivesThePortBack)
{
    Tfm_Startup window(loader);
    window.show();
    advanceUntil([&] { return loader.view().ProgressPosition > 100; });
    // Rejecting mid-download must close the loader and drop both port triggers. After 10 s the out
    // buffer is empty, and the terminal still reports its old " OSYS1 1.05".
    window.reject();
    EXPECT_TRUE(loader.closed());
    EXPECT_FALSE(rig.station.ComPort->OnTriggerAvail());
    EXPECT_FALSE(rig.station.ComPort->OnTriggerOutBuffUsed());
    rig.loop.advance(Millis { 10000 });
    EXPECT_EQ(rig.station.ComPort->OutBuffUsed(), 0);
    EXPECT_EQ(rig.terminal.config().os, " OSYS1 1.05") << "the rest of the program was never sent";
}

TEST_F(TfmStartupTest, FailureStaysShownUntilTheUserCloses)
{
    // The wrong key is written before a second loader is built over the same port and program.
    // Only that loader drives this window.
    WriteFile(rig.folder / "OSYS1106.sky", "0815");
    M16CBootLoader wrongKey { rig.loop, *rig.station.ComPort, program };
    Tfm_Startup window(wrongKey);
    window.show();
    advanceUntil([&] { return wrongKey.waitingForUser(); });
    // 5000 ms is well beyond the 3 s that closes the window after success, yet a failure keeps it
    // open.
    rig.loop.advance(Millis { 5000 });
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.StatusPanel[2]->text().toStdString(), "Bad Security-Key!");
    SavePicture(window, "tfm_startup_bad_key");
}

} // namespace

namespace {

TEST(QtMaintenanceDialogs, StationFiltersBecomeNameFilters)
{
    // NameFilters turns "Name|pattern;pattern" entries into Qt filters such as "Name (p1 p2)".
    // ChildOpenFilter yields seven of them, the last being "All Files (*)".
    const QStringList filters = NameFilters(ChildOpenFilter);
    ASSERT_EQ(filters.size(), 7);
    EXPECT_EQ(filters[0].toStdString(), "Text - Files (*.txt)");
    EXPECT_EQ(filters[4].toStdString(), "Program - Files (*.mot)");
    EXPECT_EQ(filters[6].toStdString(), "All Files (*)");
    EXPECT_EQ(NameFilters("Programs|*.mot;*.s").at(0).toStdString(), "Programs (*.mot *.s)");
}

TEST_F(TfmStartupTest, ChildOpenDialogPresetAndItsAnswer)
{
    QtMaintenanceDialogs dialogs(nullptr,
        [](const std::string& id, const std::string& msg) { return id == "dlg_NewProgUpdate" && msg == "X.mot"; });
    EXPECT_TRUE(dialogs.OKBottomDlg("dlg_NewProgUpdate", "X.mot"));
    EXPECT_FALSE(dialogs.OKBottomDlg("dlg_NewProgUpdate", "Y.mot"));

    // The filter index in the request counts from 1: index 5 preselects filters[4], "Program -
    // Files (*.mot)".
    const OpenDialogRequest request { "dlg_FileOpen", ChildOpenFilter, 5, rig.folder.path() };
    QFileDialog dialog;
    presetChildOpenDialog(dialog, request);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "dlg_FileOpen");
    EXPECT_EQ(dialog.directory().absolutePath().toStdString(), rig.folder.path());
    EXPECT_EQ(dialog.selectedNameFilter().toStdString(), "Program - Files (*.mot)");
    EXPECT_EQ(dialog.nameFilters().size(), 7);

    dialog.selectNameFilter("Program - File (*.s)");
    dialog.selectFile(QString::fromStdString(program));
    const ChosenFile chosen = chosenFile(dialog, request);
    EXPECT_EQ(chosen.FileName, program);
    // Picking "Program - File (*.s)", which is filters[5], comes back as index 6, again counting
    // from 1.
    EXPECT_EQ(chosen.FilterIndex, 6);
}

} // namespace
