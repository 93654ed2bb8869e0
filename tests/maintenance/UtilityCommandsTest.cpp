// The terminal utility commands of a station against the simulated terminal, under virtual time.
#include <gtest/gtest.h>

#include "sim/SimAnswers.h"
#include "station/ReceptionRig.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// Each test starts from a reception rig that has started offline and been ticked until the
// terminal is online.
class UtilityCommandsTest : public ::testing::Test {
protected:
    UtilityCommandsTest()
    {
        r.rig.start(OffLine);
        r.rig.tickUntilOnline();
    }
    // The three ticks let the tools page make its first poll of the terminal before the checks.
    void openToolsPage()
    {
        station.CmdPageItemsClick();
        r.rig.tick(3);
    }
    // The utility commands log at level 2.
    bool logged(const std::string& line) const { return r.logged(2, line); }

    ReceptionRig r;
    TMDIChild& station = r.station;
    sim::SimTerminal& terminal = r.terminal;
};

// Without the password the station stays in Status. With it, the page opens and shows the serial
// number and the two dates from the simulated terminal and the rig's clock.
TEST_F(UtilityCommandsTest, ToolsPageIsBehindThePasswordAndPollsTheClock)
{
    r.rig.host.passwordGiven = false;
    station.CmdPageItemsClick();
    EXPECT_EQ(station.Mode, Status);

    r.rig.host.passwordGiven = true;
    openToolsPage();
    EXPECT_EQ(station.Mode, CmdPageMode);
    EXPECT_EQ(station.Presentation.book(), TBookPage::CmdPage);
    EXPECT_EQ(r.rig.shown(TViewItem::SNrEdit), "123456");
    EXPECT_EQ(r.rig.shown(TViewItem::B_DevDate), "18.03.2024");
    EXPECT_EQ(r.rig.shown(TViewItem::B_SysDate), "18.03.2024");
}

// One serial-number case: the records held, the transfer lock, the text typed into the edit,
// whether "S/N:" plus that text is sent, and whether "CLRMEM" is sent first.
struct SerialNumberCase {
    std::string name;
    long long records;
    sim::LockFlag lock;
    std::string edit;
    bool sent;
    bool clearedFirst;
};

TEST_F(UtilityCommandsTest, SerialNumberOnlyIntoATerminalWithoutUntransferredData)
{
    // Records with lock T1 count as transferred, so memory is cleared and then the number is set.
    // The same records with T0 block the command. An empty edit is still sent as "S/N:", while
    // letters or seven digits are refused.
    const SerialNumberCase cases[] = {
        { "no data", 0, sim::LockFlag::T0, "654321", true, false },
        { "data transferred", 3, sim::LockFlag::T1, "654321", true, true },
        { "data not transferred", 3, sim::LockFlag::T0, "654321", false, false },
        { "empty edit", 0, sim::LockFlag::T0, "", true, false },
        { "pasted letters", 0, sim::LockFlag::T0, "12a4", false, false },
        { "seven digits", 0, sim::LockFlag::T0, "1234567", false, false },
    };
    // Each case gets a fresh rig, so no records, lock or commands carry over from the previous
    // case.
    for (const SerialNumberCase& c : cases) {
        ReceptionRig rig;
        rig.station.Settings.AutoRecBox = false;
        rig.terminal.config().lock = c.lock;
        if (c.records > 0)
            rig.terminal.addRecords(static_cast<int>(c.records));
        rig.terminal.config().lock = c.lock;
        rig.rig.start(OffLine);
        // Up to 10 ticks, stopping as soon as the station has left OffLine.
        for (int i = 0; i < 10 && rig.station.Mode == OffLine; ++i)
            rig.rig.tick();
        rig.station.CmdPageItemsClick();
        rig.rig.tick(3);
        rig.station.Presentation.setText(TViewItem::SNrEdit, c.edit);
        // Clearing the terminal's command list makes the counts below cover only what the button
        // sends.
        rig.terminal.clearCommands();
        rig.station.SetSNrBtnClick();
        rig.rig.tick();
        EXPECT_EQ(rig.rig.received("S/N:" + c.edit), c.sent ? 1 : 0) << c.name;
        EXPECT_EQ(rig.rig.received("CLRMEM"), c.clearedFirst ? 1 : 0) << c.name;
        if (c.sent) {
            // sixDigitSerial pads to six digits with leading zeros, as the Enter test below shows
            // with "777" becoming "000777".
            EXPECT_EQ(rig.terminal.config().serialNumber, sim::sixDigitSerial(c.edit)) << c.name;
            EXPECT_TRUE(rig.logged(2, "cmd: set SN")) << c.name;
        } else {
            // Each refused case shows exactly one message and sends nothing.
            EXPECT_EQ(rig.rig.dialogs.shown.size(), 1u) << c.name;
        }
    }
}

TEST_F(UtilityCommandsTest, SerialNumberEditTakesDigitsOnly)
{
    openToolsPage();
    // A true return means the key goes into the edit. Digits and backspace pass, while 'x' is
    // rejected and shows msg_OnlyNumbers.
    EXPECT_TRUE(station.SNrEditKeyPress('7'));
    EXPECT_TRUE(station.SNrEditKeyPress('\b'));
    EXPECT_FALSE(station.SNrEditKeyPress('x'));
    EXPECT_EQ(r.rig.dialogs.shown, (std::vector<std::string> { "msg_OnlyNumbers" }));
    station.Presentation.setText(TViewItem::SNrEdit, "777");
    // Enter returns false and sends the edit's current text as the serial number; two ticks later
    // the terminal holds it zero-padded.
    EXPECT_FALSE(station.SNrEditKeyPress('\r')) << "Enter programs, it is not typed";
    r.rig.tick(2);
    EXPECT_EQ(terminal.config().serialNumber, "000777");
}

TEST_F(UtilityCommandsTest, ClockIsSetFromThePcClock)
{
    openToolsPage();
    r.rig.loop.setLocalTime({ 2024, 3, 17, 9, 5, 7 });
    station.SetUhrBtnClick();
    r.rig.tick();
    // 17 March 2024, 09:05:07 is sent after the "SO" prefix as 17 03 24 09 05 07: day, month,
    // two-digit year, hour, minute, second.
    EXPECT_EQ(r.rig.received("SETTIM:SO170324090507"), 1);
    EXPECT_EQ(station.Mode, CmdPageMode);
    EXPECT_TRUE(logged("cmd: set date/time"));
}

TEST_F(UtilityCommandsTest, MemoryClearAndLockReset)
{
    terminal.addRecords(2);
    terminal.config().lock = sim::LockFlag::T1;
    openToolsPage();
    // The flag is set by hand so the test can show that clearing memory resets it.
    station.Fg_T1Set = true;
    station.MemClrBtnClick();
    r.rig.tick();
    EXPECT_EQ(terminal.recordCount(), 0);
    EXPECT_FALSE(station.Fg_T1Set);
    EXPECT_EQ(station.Presentation.book(), TBookPage::StatusPage);
    EXPECT_TRUE(logged("cmd: delete data"));

    // The lock is set back to T1 so the lock-reset command has a lock to clear. Note the trailing
    // space in the log text it must match.
    terminal.config().lock = sim::LockFlag::T1;
    openToolsPage();
    station.ClrSperreBtnClick();
    r.rig.tick();
    EXPECT_EQ(terminal.config().lock, sim::LockFlag::T0);
    EXPECT_TRUE(logged("cmd: transfer lock reset "));
    EXPECT_EQ(station.Presentation.book(), TBookPage::StatusPage);
}

TEST_F(UtilityCommandsTest, ErrorLogIsReadIntoItsFileAndOpened)
{
    terminal.setFile(sim::SimTerminal::errorLogName, "E01 battery low\r\nE02 scanner\r\n");
    // Ctrl with the left button starts the error-log dump, and Ctrl with the right button clears
    // the log.
    station.B_ArtMouseDown(TMouseButton::Left, { .Ctrl = true });
    EXPECT_EQ(station.Mode, StartErrorDump);
    for (int i = 0; i < 20 && r.rig.host.edited.empty(); ++i)
        r.rig.tick();
    ASSERT_EQ(r.rig.host.edited.size(), 1u);
    const std::string log = "E01 battery low\r\nE02 scanner\r\n";
    // The log is 30 bytes, and the file keeps the transfer's 0x1A padding up to 128 bytes (98
    // padding bytes), unchanged as received.
    EXPECT_EQ(ReadFile(r.rig.host.edited[0]), log + std::string(128 - log.size(), '\x1A')) << "as received";
    EXPECT_EQ(station.Mode, WaitOfResponse);
    EXPECT_EQ(r.rig.received("XDMPERR"), 1);
}

// With Cancel no CLRERR is sent and the station returns to Status. With OK the command is sent and
// the terminal no longer has the log file.
TEST_F(UtilityCommandsTest, ErrorLogClearedAfterConfirmation)
{
    terminal.setFile(sim::SimTerminal::errorLogName, "E01\r\n");
    r.rig.dialogs.answer = TModalResult::mrCancel;
    station.B_ArtMouseDown(TMouseButton::Right, { .Ctrl = true });
    r.rig.tick(2);
    EXPECT_EQ(r.rig.received("CLRERR"), 0);
    EXPECT_EQ(station.Mode, Status);

    r.rig.dialogs.answer = TModalResult::mrOk;
    station.B_ArtMouseDown(TMouseButton::Right, { .Ctrl = true });
    r.rig.tick(2);
    EXPECT_EQ(r.rig.received("CLRERR"), 1);
    EXPECT_EQ(terminal.files().count(sim::SimTerminal::errorLogName), 0u);
}

// Directory reading needs generation 30. The three ticks let the station poll with the new
// generation before each test.
class DirectoryTest : public UtilityCommandsTest {
protected:
    DirectoryTest()
    {
        terminal.config().generation = 30;
        r.rig.tick(3);
    }
    // Up to 20 ticks, stopping as soon as the station leaves ReadDir.
    void readDirectory()
    {
        station.DirectoryItemClick();
        for (int i = 0; i < 20 && station.Mode == ReadDir; ++i)
            r.rig.tick();
    }
};

TEST_F(DirectoryTest, DirectoryShownOnItsPage)
{
    terminal.setFile("CONFIG.CFG", "c");
    terminal.setFile("DATA.TXT", "d");
    readDirectory();
    EXPECT_EQ(station.Mode, Status);
    EXPECT_EQ(station.Presentation.book(), TBookPage::DirPage);
    // The tree's root is the terminal's serial number and its leaves are the listed files. The raw
    // listing is also kept as DIR.SYS in the data folder.
    EXPECT_EQ(station.Presentation.dirTree(), (DirectoryTree { "123456", { "CONFIG.CFG", "DATA.TXT" } }));
    EXPECT_EQ(r.data("DIR.SYS"), "CONFIG.CFG\r\nDATA.TXT\r\n");
}

TEST_F(DirectoryTest, ListingEndsAtTheFirstEmptyLine)
{
    // Everything after the first empty line is dropped, so C.TXT never appears.
    terminal.setFile("DIR.SYS", "A.TXT\r\nB.TXT\r\n\r\nC.TXT\r\n");
    readDirectory();
    EXPECT_EQ(station.Presentation.dirTree().files, (std::vector<std::string> { "A.TXT", "B.TXT" }));
}

TEST_F(DirectoryTest, FileCopiedIntoTheDataFolderAndStaysInside)
{
    terminal.setFile("DIR.SYS", "A.TXT\r\n../../EVIL.TXT\r\n");
    terminal.setFile("A.TXT", "alpha\r\n");
    terminal.setFile("../../EVIL.TXT", "evil\r\n");
    readDirectory();
    station.miCopyClick("A.TXT");
    for (int i = 0; i < 20 && station.Mode == ReadDir; ++i)
        r.rig.tick();
    EXPECT_EQ(r.data("A.TXT"), "alpha\r\n");
    EXPECT_EQ(station.Presentation.book(), TBookPage::DirPage);
    station.miCopyClick("../../EVIL.TXT");
    for (int i = 0; i < 20 && station.Mode == ReadDir; ++i)
        r.rig.tick();
    // A name with "../" parts is stored under its last part inside the data folder, and the rig's
    // folder still holds only data and temp.
    EXPECT_EQ(r.data("EVIL.TXT"), "evil\r\n");
    EXPECT_EQ(FilesIn(r.rig.folder.path()), (std::vector<std::string> { "data", "temp" }));

    // Baseline count, so the empty-name click is shown to send no further copy command.
    const int before = r.rig.received("XD:");
    station.miCopyClick("");
    EXPECT_EQ(r.rig.received("XD:"), before) << "no node selected";
}

// When the terminal stays silent during the listing, the station reports "Directory not found!"
// and waits for a response.
TEST_F(DirectoryTest, MissingDirectoryIsReported)
{
    terminal.setFile("X", "x");
    r.terminal.config().silent = true;
    readDirectory();
    for (int i = 0; i < 40 && station.Mode == ReadDir; ++i)
        r.rig.tick();
    EXPECT_EQ(r.rig.dialogs.shown, (std::vector<std::string> { "Directory not found!" }));
    EXPECT_EQ(station.Mode, WaitOfResponse);
}

// Below generation 30 the directory item sends no "XD:" and the station stays in Status.
TEST_F(UtilityCommandsTest, OlderTerminalsIgnoreTheDirectoryCommand)
{
    terminal.config().generation = 28;
    r.rig.tick(3);
    station.DirectoryItemClick();
    r.rig.tick(3);
    EXPECT_EQ(r.rig.received("XD:"), 0);
    EXPECT_EQ(station.Mode, Status);
}

} // namespace
