// The software update of a station against the simulated terminal, under virtual time: each of
// the three paths end to end, with the image the terminal holds afterwards compared with the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "maintenance/SRecordWriter.h"
#include "station/ReceptionRig.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// A station with automatic update prompts, against a generation-30 terminal reporting AP 1.23 and
// OS 1.05. The port is set to 19200 so each test can check that this rate is restored after the
// boot loader has run.
class SoftwareUpdateTest : public ::testing::Test {
protected:
    SoftwareUpdateTest()
    {
        std::filesystem::create_directories(updateFolder);
        station.Settings.EditUpdatePath = updateFolder;
        station.Settings.AutoProgBox = true;
        terminal.config().generation = 30;
        terminal.config().ap = " SCAN1 1.23";
        terminal.config().os = " OSYS1 1.05";
        port().SetBaud(19200);
    }
    TdmPort& port() { return *station.ComPort; }
    ScriptedMaintenanceDialogs& dialogs() { return r.rig.host.maintenance; }
    // A program file with its key in the update folder.
    std::string motFile(const std::string& name, const std::string& program, const std::string& key = "4711")
    {
        // The program goes in as S-records at 0xD0000, with a .sky file of the same name holding
        // the key beside it.
        WriteFile(updateFolder + "/" + name + ".mot", joinLines(sRecordLines(program, 0xD0000)));
        WriteFile(updateFolder + "/" + name + ".sky", key);
        return updateFolder + "/" + name + ".mot";
    }
    void connect()
    {
        // The update check runs as the station comes online, so every test scripts its files and
        // answers before calling this.
        r.rig.start(OffLine);
        r.rig.tickUntilOnline();
    }
    // Ticks until the station is back in Status after an update (at most limit ticks).
    void tickUntilStatus(int limit = 200)
    {
        // The limit stops a failing test from ticking forever, while a passing one stops as soon
        // as Mode is back in Status.
        for (int i = 0; i < limit && station.Mode != Status; ++i)
            r.rig.tick();
    }
    bool logged(int level, const std::string& start) const { return r.logged(level, start); }
    // Ticks until done() (at most limit ticks).
    void tickUntil(const std::function<bool()>& done, int limit = 200)
    {
        for (int i = 0; i < limit && !done(); ++i)
            r.rig.tick();
    }
    // This is true when the recorded mode history contains the sequence as a contiguous run, in
    // the given order.
    bool passedThrough(std::initializer_list<TMode> sequence) const
    {
        const auto& modes = r.rig.host.modes;
        return std::search(modes.begin(), modes.end(), sequence.begin(), sequence.end()) != modes.end();
    }

    ReceptionRig r;
    TMDIChild& station = r.station;
    sim::SimTerminal& terminal = r.terminal;
    const std::string updateFolder = r.rig.folder / "update";
    // A 3000-byte image that names itself SCAN1 1.24, one step above the terminal's 1.23.
    const std::string image = programImage(3000, "SCAN1 1.24");
};

// Only the newest file is offered; 1.22 is older than the terminal's 1.23. The image names itself
// SCAN1 1.24, and that is the text shown four ticks after the station returns to Status.
TEST_F(SoftwareUpdateTest, NewerProgramFlashedWhenTheTerminalConnects)
{
    motFile("SCAN1124", image);
    motFile("SCAN1122", programImage(100, "SCAN1 1.22"));
    dialogs().yes = true;
    connect();
    tickUntilStatus();

    EXPECT_EQ(dialogs().questions, (std::vector<std::string> { "dlg_NewProgUpdate: SCAN1124.mot" }));
    EXPECT_EQ(dialogs().bootLoaderShown, 1);
    EXPECT_EQ(dialogs().lastOutcome, M16CBootLoader::Outcome::Downloaded);
    EXPECT_TRUE(terminal.monitor().flashBytes(0xD0000, image.size()) == image);
    EXPECT_EQ(port().Baud(), 19200) << "the station's rate is back";
    EXPECT_EQ(station.Mode, Status) << "polling runs again through the station's own handler";
    r.rig.tick(4);
    EXPECT_EQ(r.rig.shown(TViewItem::B_AP), " SCAN1 1.24");
    EXPECT_TRUE(logged(4, "software update"));
    EXPECT_TRUE(station.Timer1->isActive());
}

// Both files beat AP 1.23, but the combination file is the one offered. Its OS 1.05 is unchanged;
// it qualifies through AP 1.25.
TEST_F(SoftwareUpdateTest, CombinationFileIsPreferred)
{
    motFile("SCAN1124", programImage(100, "SCAN1 1.24"));
    const std::string combo = programImage(2000, "OSYS1 1.05@(#)SCAN1 1.25");
    motFile("OSYS1105+SCAN1125", combo);
    dialogs().yes = true;
    connect();
    tickUntilStatus();
    EXPECT_EQ(dialogs().questions, (std::vector<std::string> { "dlg_NewProgUpdate: OSYS1105+SCAN1125.mot" }));
    EXPECT_EQ(terminal.config().ap, " SCAN1 1.25");
}

// Both files equal the terminal's current versions, so neither counts as newer.
TEST_F(SoftwareUpdateTest, NoNewerFileNoQuestion)
{
    motFile("OSYS1105", image);
    motFile("SCAN1123", image);
    connect();
    r.rig.tick(5);
    EXPECT_TRUE(dialogs().questions.empty());
    EXPECT_EQ(dialogs().bootLoaderShown, 0);
}

// One question per connection. A "no" answer means the boot loader is not shown and no reset is
// sent.
TEST_F(SoftwareUpdateTest, AnsweredNoSendsNothing)
{
    motFile("SCAN1124", image);
    dialogs().yes = false;
    connect();
    r.rig.tick(5);
    EXPECT_EQ(dialogs().questions.size(), 1u) << "asked once per connection";
    EXPECT_EQ(dialogs().bootLoaderShown, 0);
    EXPECT_EQ(r.rig.received("%%%RESET%%%"), 0);
}

// With ConfirmUpdateBox set, the station asks the terminal with "UA" instead of asking the PC
// user, then waits with Fg_WaitOfUpdateEnable raised.
TEST_F(SoftwareUpdateTest, TerminalConfirmsTheUpdate)
{
    motFile("SCAN1124", image);
    station.Settings.ConfirmUpdateBox = true;
    connect();
    EXPECT_EQ(r.rig.received("UA"), 1);
    EXPECT_TRUE(station.Fg_WaitOfUpdateEnable);
    EXPECT_EQ(dialogs().bootLoaderShown, 0) << "nothing until the terminal accepts";
    // The simulated terminal accepts at once: its next version line is odd.
    tickUntil([&] { return dialogs().bootLoaderShown > 0; }, 20);
    EXPECT_TRUE(dialogs().questions.empty()) << "the terminal, not the PC user, confirms";
    EXPECT_EQ(dialogs().bootLoaderShown, 1);
    EXPECT_TRUE(terminal.monitor().flashBytes(0xD0000, image.size()) == image);
    r.rig.tick(10);
    EXPECT_EQ(dialogs().bootLoaderShown, 1) << "once";
}

TEST_F(SoftwareUpdateTest, EvenGenerationAfterUAWaits)
{
    motFile("SCAN1124", image);
    station.Settings.ConfirmUpdateBox = true;
    std::unique_ptr<Timer> refusal;
    // Every "UA" schedules the generation back to an even 30 one millisecond later, so the
    // terminal keeps refusing until the test sets 31.
    terminal.setOnCommand([&](const std::string& command) {
        if (command == "UA") // the terminal's user has not accepted yet
            refusal = r.rig.loop.callLater(Millis { 1 }, [&] { terminal.config().generation = 30; });
    });
    connect();
    r.rig.tick(10);
    EXPECT_TRUE(station.Fg_WaitOfUpdateEnable);
    EXPECT_EQ(dialogs().bootLoaderShown, 0);
    terminal.config().generation = 31;
    tickUntil([&] { return dialogs().bootLoaderShown > 0; }, 20);
    EXPECT_EQ(dialogs().bootLoaderShown, 1);
}

TEST_F(SoftwareUpdateTest, DamagedFileRefusedAndTheTerminalUntouched)
{
    const std::string flashBefore = terminal.monitor().flash();
    // Cutting the text to 2000 characters leaves the file without its end record. The check
    // therefore refuses it before any reset is sent, and the flash stays byte for byte as before.
    WriteFile(updateFolder + "/SCAN1124.mot", joinLines(sRecordLines(image, 0xD0000)).substr(0, 2000));
    WriteFile(updateFolder + "/SCAN1124.sky", "4711");
    dialogs().yes = true;
    connect();
    tickUntilStatus();
    EXPECT_EQ(dialogs().lastOutcome, M16CBootLoader::Outcome::Refused);
    EXPECT_EQ(r.rig.received("%%%RESET%%%"), 0);
    EXPECT_TRUE(terminal.monitor().flash() == flashBefore);
    EXPECT_TRUE(logged(1, "software update failed: SCAN1124.mot: Program file damaged"));
}

TEST_F(SoftwareUpdateTest, TerminalStoppingDuringTheDownloadGivesThePortBack)
{
    motFile("SCAN1124", image);
    // The simulated terminal stops answering after 500 data bytes. This tests that the station
    // gives back its port rate, trigger handler and poll timer after a failure in mid-download.
    terminal.config().monitor.silentAfterDataBytes = 500;
    dialogs().yes = true;
    connect();
    for (int i = 0; i < 100 && dialogs().bootLoaderShown == 0; ++i)
        r.rig.tick();
    EXPECT_EQ(dialogs().lastProblem, "Target not answer!");
    EXPECT_TRUE(passedThrough({ SWUpDate, WaitOfResponse }));
    EXPECT_EQ(port().Baud(), 19200);
    EXPECT_TRUE(port().OnTriggerAvail());
    EXPECT_TRUE(station.Timer1->isActive());
    EXPECT_TRUE(logged(1, "software update failed: SCAN1124.mot: Target not answer!"));
}

TEST_F(SoftwareUpdateTest, ViaTheTemporaryFolder)
{
    motFile("SCAN1124", image);
    station.Settings.Fg_UpdateViaTempFolder = true;
    dialogs().yes = true;
    connect();
    tickUntilStatus();
    // Both the program file and its key are copied to the temporary folder before flashing.
    EXPECT_EQ(ReadFile(r.tempFolder + "/SCAN1124.mot"), ReadFile(updateFolder + "/SCAN1124.mot"));
    EXPECT_EQ(ReadFile(r.tempFolder + "/SCAN1124.sky"), "4711");
    EXPECT_TRUE(terminal.monitor().flashBytes(0xD0000, image.size()) == image);
}

TEST_F(SoftwareUpdateTest, CopiesAlreadyInTheTemporaryFolderAreTaken)
{
    motFile("SCAN1124", image);
    const std::string other = programImage(1000, "SCAN1 1.24");
    // A different 1000-byte program is placed in the temporary folder under the same name. It is
    // the one flashed, so existing copies are not overwritten from the update folder.
    WriteFile(r.tempFolder + "/SCAN1124.mot", joinLines(sRecordLines(other, 0xD0000)));
    WriteFile(r.tempFolder + "/SCAN1124.sky", "4711");
    station.Settings.Fg_UpdateViaTempFolder = true;
    dialogs().yes = true;
    connect();
    tickUntilStatus();
    EXPECT_TRUE(terminal.monitor().flashBytes(0xD0000, other.size()) == other);
}

TEST_F(SoftwareUpdateTest, CopyFailureIsADownloadError)
{
    motFile("SCAN1124", image);
    // Without its .sky file the copy fails. The result is a Download Error message, no boot
    // loader, and a return to Status with polling running.
    std::filesystem::remove(updateFolder + "/SCAN1124.sky");
    station.Settings.Fg_UpdateViaTempFolder = true;
    dialogs().yes = true;
    connect();
    r.rig.tick();
    EXPECT_EQ(r.rig.dialogs.shown, (std::vector<std::string> { "Download Error: " + updateFolder + "/SCAN1124.mot" }));
    EXPECT_EQ(dialogs().bootLoaderShown, 0);
    EXPECT_TRUE(passedThrough({ SWUpDate, WaitOfResponse }));
    EXPECT_EQ(station.Mode, Status);
    EXPECT_TRUE(station.Timer1->isActive());
}

TEST_F(SoftwareUpdateTest, UnwritableDataFolderStopsTheSearch)
{
    motFile("SCAN1124", image);
    // A data folder that cannot be created stops the search. msg_ErrPath is shown and no update is
    // offered.
    station.Settings.EditDataPath = r.rig.folder / "missing/deeper";
    dialogs().yes = true;
    std::vector<std::string> messages;
    station.Presentation.addObserver([&](TViewItem item) {
        if (item == TViewItem::B_Message)
            messages.push_back(station.Presentation.text(item));
    });
    connect();
    r.rig.tick(3);
    EXPECT_NE(std::find(messages.begin(), messages.end(), "msg_ErrPath"), messages.end());
    EXPECT_TRUE(dialogs().questions.empty());
}

TEST_F(SoftwareUpdateTest, AndroidPackageUploaded)
{
    // On generation 40 the version text has no leading blank, and an .apk is uploaded as raw
    // bytes.
    terminal.config().generation = 40;
    terminal.config().ap = "SCAN1 1.23";
    std::string package = programImage(4000, "SCAN1 1.24");
    WriteFile(updateFolder + "/SCAN1124.apk", package);
    dialogs().yes = true;
    int gaugeMaximum = 0;
    station.Presentation.addObserver([&](TViewItem item) {
        if (item == TViewItem::Gauge1)
            gaugeMaximum = std::max(gaugeMaximum, station.Presentation.gauge().maximum);
    });
    connect();
    tickUntil([&] { return !terminal.lastUpload().empty(); });
    r.rig.tick(2);
    EXPECT_EQ(gaugeMaximum, 4000);
    EXPECT_TRUE(passedThrough({ LoadTbl, WaitOfResponse }));
    package.resize(4096, '\x1A');
    EXPECT_TRUE(terminal.lastUpload() == package) << "the bytes sent, the last block filled";
    EXPECT_TRUE(logged(4, "software update"));
    EXPECT_EQ(r.rig.received("XP"), 1);
    r.rig.tick(4);
    EXPECT_EQ(r.rig.shown(TViewItem::B_AP), "SCAN1 1.24");
    EXPECT_FALSE(station.Fg_AndroidUpdate);
}

TEST_F(SoftwareUpdateTest, ManualChoiceFromTheMenu)
{
    // With automatic prompts off, the update starts only from the menu. The chooser opens at the
    // host's default path with filter 5. After a successful flash, the file's folder and the
    // chosen filter index are stored and the station is marked modified.
    station.Settings.AutoProgBox = false;
    const std::string file = motFile("OSYS1107", programImage(1500, "OSYS1 1.07"));
    connect();
    dialogs().file = ChosenFile { file, 7 };
    r.rig.host.defaultUpdatePath = "/somewhere";
    station.UpdateItemClick();
    EXPECT_EQ(dialogs().openRequests.at(0).InitialDir, "/somewhere");
    EXPECT_EQ(dialogs().openRequests.at(0).FilterIndex, 5);
    EXPECT_EQ(dialogs().openRequests.at(0).Title, "dlg_FileOpen");
    EXPECT_EQ(dialogs().lastOutcome, M16CBootLoader::Outcome::Downloaded);
    EXPECT_EQ(r.rig.host.defaultUpdatePath, updateFolder + "/");
    EXPECT_EQ(station.Settings.UpdateFilterIndex, 7);
    EXPECT_TRUE(station.modify);
}

TEST_F(SoftwareUpdateTest, MenuIsBehindThePassword)
{
    connect();
    // Without the password the menu does nothing, and not even the file chooser opens.
    r.rig.host.passwordGiven = false;
    station.UpdateItemClick();
    EXPECT_TRUE(dialogs().openRequests.empty());
}

// A generation-20 terminal updated through its boot program from a 1000-byte BOOT.BIN. Automatic
// prompts are off, so the update starts only from the menu.
class BootProgramUpdateTest : public SoftwareUpdateTest {
protected:
    BootProgramUpdateTest()
    {
        terminal.config().generation = 20;
        station.Settings.AutoProgBox = false;
        WriteFile(uploadFile, upload);
    }
    const std::string uploadFile = r.rig.folder / "update/BOOT.BIN";
    const std::string upload = programImage(1000, "SCAN1 1.30");
};

TEST_F(BootProgramUpdateTest, UploadThroughTheBootProgram)
{
    terminal.addRecords(2);
    station.Settings.AutoRecBox = false;
    connect();
    dialogs().file = ChosenFile { uploadFile, 3 };
    station.UpdateItemClick();
    // The terminal holds records, so msg_DataPresent is asked first. Its default answer lets the
    // upload go on through BootProg, SWUpDate and WaitOfResponse, with 1000 bytes padded to 1024.
    EXPECT_EQ(r.rig.dialogs.shown, (std::vector<std::string> { "msg_DataPresent" }));
    tickUntil([&] { return !terminal.lastUpload().empty(); }, 40);
    r.rig.tick(2);
    EXPECT_TRUE(passedThrough({ BootProg, SWUpDate, WaitOfResponse }));
    EXPECT_EQ(dialogs().openRequests.at(0).FilterIndex, 6);
    std::string sent = upload;
    sent.resize(1024, '\x1A');
    EXPECT_TRUE(terminal.lastUpload() == sent);
    EXPECT_FALSE(terminal.config().bootProgram) << "the terminal runs its new program";
    EXPECT_EQ(terminal.config().ap, " SCAN1 1.30");
    EXPECT_EQ(station.Settings.TarnUpdateFilterIndex, 3);
    EXPECT_EQ(station.OrbUpdatePath, updateFolder + "/");
    EXPECT_EQ(r.rig.received("T1"), 1);
    EXPECT_EQ(r.rig.received("BP"), 1);
    EXPECT_EQ(r.rig.received("X"), 1);
}

TEST_F(BootProgramUpdateTest, CancelledChoiceReturnsToStatus)
{
    connect();
    // No file is scripted, so the chooser returns nothing. The station goes back to Status without
    // sending X.
    station.UpdateItemClick();
    for (int i = 0; i < 20 && dialogs().openRequests.empty(); ++i)
        r.rig.tick();
    EXPECT_EQ(dialogs().openRequests.size(), 1u);
    EXPECT_EQ(station.Mode, Status);
    EXPECT_EQ(r.rig.received("X"), 0);
}

TEST_F(BootProgramUpdateTest, DataPresentCancelledSendsNothing)
{
    terminal.addRecords(2);
    station.Settings.AutoRecBox = false;
    connect();
    // Cancelling the data-present question sends no BP, and Fg_StartUpDate stays clear.
    r.rig.dialogs.answer = TModalResult::mrCancel;
    station.UpdateItemClick();
    r.rig.tick(5);
    EXPECT_EQ(r.rig.received("BP"), 0);
    EXPECT_FALSE(station.Fg_StartUpDate);
}

} // namespace
