// Table load and the automatic upload, with the simulated terminal as the peer: the command of
// the generation, what the terminal keeps, the folders and filter remembered, and the upload once
// per connection.

#include <gtest/gtest.h>

#include "maintenance/TransferRig.h"

using namespace talvix;
using namespace talvix::test;

namespace {

std::string table(int lines)
{
    std::string file;
    for (int i = 0; i < lines; ++i)
        file += "40000000" + std::to_string(10000 + i) + ";Artikel " + std::to_string(i) + ";1,99\r\n";
    return file;
}

// Prepares a station whose remembered table folder is start/ and whose scripted file dialog
// answers with a 40-line table in tables/. The tests can then tell the folder the dialog was
// opened in apart from the folder the station keeps afterwards.
struct TableRig : TransferRig {
    explicit TableRig(Line line = Line::Serial)
        : TransferRig(line)
    {
        // This folder is the InitialDir the open request has to carry; after a successful choice
        // the test expects tables/ in its place.
        rig.host.tablePath = rig.folder / "start/";
        WriteFile(tableFile, content);
        // The 2 is the filter index the dialog reports back; the load test expects to find it in
        // Settings.TableFilterIndex afterwards.
        files.file = ChosenFile { tableFile, 2 };
    }

    // Default member initialisers run before the constructor body, so the file path and its
    // contents are ready when the body writes the file. rig is a base member and already exists at
    // that point.
    const std::string tableFile = rig.folder / "tables/articles.tbl";
    const std::string content = table(40);
};

// One parameter set: the terminal generation, the kind of port, and the upload command the
// terminal must receive for that generation.
struct GenerationCase {
    int generation;
    Line line;
    const char* command;
};

class TableLoad : public ::testing::TestWithParam<GenerationCase> { };

} // namespace

TEST_P(TableLoad, SendsTheChosenTableWithTheCommandOfTheGeneration)
{
    TableRig t(GetParam().line);
    t.online(GetParam().generation);
    t.station.TabelleLadenItemClick();
    EXPECT_EQ(t.station.Mode, LoadTbl);
    EXPECT_EQ(t.station.Presentation.text(TViewItem::B_Message), "msg_LoadTbl");
    // The progress gauge counts bytes, so its maximum is the size of the file being sent.
    EXPECT_EQ(t.station.Presentation.gauge().maximum, static_cast<int>(t.content.size()));
    // Returns once the station is back in Status with an idle port, or after 200 ticks; the checks
    // below run only after the transfer has finished.
    t.tickUntilStatus();

    ASSERT_EQ(t.terminal.receivedFiles().size(), 1u);
    EXPECT_EQ(t.terminal.receivedFiles()[0].command, GetParam().command);
    EXPECT_EQ(t.terminal.receivedFiles()[0].bytes, t.content);
    ASSERT_EQ(t.files.openRequests.size(), 1u);
    const OpenDialogRequest& request = t.files.openRequests[0];
    EXPECT_EQ(request.Title, "dlg_FileOpen");
    EXPECT_EQ(request.Filter, ChildOpenFilter);
    // The request carries the filter index that was in force before the choice. The index the
    // dialog returns (2) is stored only afterwards, as checked two lines down.
    EXPECT_EQ(request.FilterIndex, 1);
    EXPECT_EQ(request.InitialDir, t.rig.folder / "start/");
    EXPECT_EQ(t.station.Settings.TableFilterIndex, 2);
    // Both the host's table path and OrbUpdatePath take the folder of the chosen file, with a
    // trailing slash, not the file itself.
    EXPECT_EQ(t.rig.host.tablePath, t.rig.folder / "tables/");
    EXPECT_EQ(t.station.OrbUpdatePath, t.rig.folder / "tables/");
    EXPECT_TRUE(t.logged(4, "table/config loaded"));
    EXPECT_EQ(t.station.Presentation.text(TViewItem::B_Message), "msg_TransferEnd");
}

// Generations 20 and 21 expect "X" and generations 30 and 40 expect "XL", so each command is
// covered on both kinds of port.
INSTANTIATE_TEST_SUITE_P(Generations, TableLoad,
    ::testing::Values(GenerationCase { 20, Line::Serial, "X" }, GenerationCase { 30, Line::Serial, "XL" },
        GenerationCase { 21, Line::Network, "X" }, GenerationCase { 40, Line::Network, "XL" }));

// The terminal holds one record and the question is answered with Cancel. At generation 20 the
// station asks msg_DataPresent and the Cancel stops it before the file dialog. At generation 30
// nothing is asked and the file dialog opens.
TEST(TableLoading, BelowGeneration30RecordsInTheTerminalAreAskedAbout)
{
    for (int generation : { 20, 30 }) {
        SCOPED_TRACE(generation);
        TableRig t;
        t.terminal.addRecords(1);
        t.online(generation);
        t.rig.dialogs.answer = TModalResult::mrCancel;
        t.station.TabelleLadenItemClick();
        const bool asked = generation < 30;
        EXPECT_EQ(
            t.rig.dialogs.shown, asked ? std::vector<std::string> { "msg_DataPresent" } : std::vector<std::string> {});
        EXPECT_EQ(t.files.openRequests.size(), asked ? 0u : 1u);
    }
}

// The scripted dialog returns no file. The mode is set to WaitOfResponse beforehand so the test
// can show that the click itself puts the station back in Status, with the data path shown in
// grey, nothing sent and the table folder unchanged.
TEST(TableLoading, ACancelledDialogReturnsToTheStatus)
{
    TableRig t;
    t.online(20);
    t.files.file.reset();
    t.station.SetMode(WaitOfResponse);
    t.station.TabelleLadenItemClick();
    EXPECT_EQ(t.station.Mode, Status);
    EXPECT_EQ(t.station.Presentation.childStatusText(), t.station.Settings.Data_Path);
    EXPECT_EQ(t.station.Presentation.childStatusColor(), clGray);
    t.rig.tick(5);
    EXPECT_TRUE(t.terminal.receivedFiles().empty());
    EXPECT_EQ(t.rig.host.tablePath, t.rig.folder / "start/");
}

// Without the password the load stops before the file dialog and the station stays in Status.
TEST(TableLoading, ARefusedPasswordAsksNothingMore)
{
    TableRig t;
    t.online(20);
    t.rig.host.passwordGiven = false;
    t.station.TabelleLadenItemClick();
    EXPECT_TRUE(t.files.openRequests.empty());
    EXPECT_EQ(t.station.Mode, Status);
}

// A silent terminal never answers the transfer. The bounded wait ends it, nothing counts as
// received, and a level-4 "upload cancel" line is logged.
TEST(TableLoading, AnUploadTheTerminalCancelsEndsAsCancelled)
{
    TableRig t;
    t.online(20);
    t.terminal.config().silent = true;
    t.station.TabelleLadenItemClick();
    t.tickUntilStatus();
    EXPECT_TRUE(t.terminal.receivedFiles().empty());
    EXPECT_TRUE(t.logged(4, "upload cancel"));
}

// ---- automatic upload

namespace {

// Writes a three-line upload file and turns the automatic upload on with that path, before any
// test brings the station online.
struct UploadRig : TransferRig {
    UploadRig()
    {
        WriteFile(uploadFile, content);
        station.Settings.AutoUpload = true;
        station.Settings.UploadPath = uploadFile;
    }
    // The terminal leaves (silent until the station is offline) and comes back.
    void reconnect()
    {
        // Silence makes the station lose the terminal; at most 10 ticks are allowed for it to
        // reach OffLine.
        terminal.config().silent = true;
        for (int i = 0; i < 10 && station.Mode != OffLine; ++i)
            rig.tick();
        terminal.config().silent = false;
        // After coming back online, the wait for Status and the five extra ticks give the new
        // connection time for its own automatic upload.
        rig.tickUntilOnline();
        tickUntilStatus();
        rig.tick(5);
    }
    // Counts exact level-1 lines naming the configured path. A count of 1 after each connection
    // shows the error is reported once per connection and not once per poll.
    int notFoundLines() const
    {
        return static_cast<int>(std::count(rig.host.log.begin(), rig.host.log.end(),
            LogLine { 1, "ERROR: Upload-File not found! " + station.Settings.UploadPath }));
    }

    const std::string uploadFile = rig.folder / "upload/Upload.dat";
    const std::string content = table(3);
};

} // namespace

TEST(AutomaticUpload, OncePerConnection)
{
    UploadRig t;
    t.online(20);
    t.tickUntilStatus();
    t.rig.tick(5);
    ASSERT_EQ(t.terminal.receivedFiles().size(), 1u);
    EXPECT_EQ(t.terminal.receivedFiles()[0].command, "X");
    EXPECT_EQ(t.terminal.receivedFiles()[0].bytes, t.content);
    // The flag clears once the upload is done. The test without a pending upload shows it stays
    // set while the terminal still has records.
    EXPECT_FALSE(t.station.Fg_AutoUpload);

    t.reconnect();
    EXPECT_EQ(t.terminal.receivedFiles().size(), 2u);
    // The automatic upload uses the configured path and never opens the file dialog.
    EXPECT_TRUE(t.files.openRequests.empty());
}

// At generation 30 the upload goes out as "XL" even with two records held and the terminal's
// transfer lock set to T2.
TEST(AutomaticUpload, AlsoWhenTheTerminalInhibitsItsTransfer)
{
    UploadRig t;
    t.terminal.addRecords(2);
    t.terminal.config().lock = sim::LockFlag::T2;
    t.online(30);
    t.tickUntilStatus();
    t.rig.tick(3);
    ASSERT_EQ(t.terminal.receivedFiles().size(), 1u);
    EXPECT_EQ(t.terminal.receivedFiles()[0].command, "XL");
}

// At generation 20 with two records waiting, no upload happens within five ticks and the flag
// stays set for later.
TEST(AutomaticUpload, NotWhileTheTerminalHasRecordsToSend)
{
    UploadRig t;
    t.terminal.addRecords(2);
    t.online(20);
    t.rig.tick(5);
    EXPECT_TRUE(t.terminal.receivedFiles().empty());
    EXPECT_TRUE(t.station.Fg_AutoUpload);
}

// A folder path and a missing file are handled alike: one not-found line per connection, no "X"
// command sent, and nothing received even after a reconnect.
TEST(AutomaticUpload, AMissingFileIsOneLogLinePerConnection)
{
    for (const bool folder : { false, true }) {
        SCOPED_TRACE(folder ? "the data folder" : "a missing file");
        UploadRig t;
        t.station.Settings.UploadPath = folder ? t.rig.folder / "upload" : t.rig.folder / "upload/missing.dat";
        t.online(20);
        t.rig.tick(5);
        EXPECT_EQ(t.notFoundLines(), 1);
        EXPECT_EQ(t.commands("X"), 0);
        t.reconnect();
        EXPECT_EQ(t.notFoundLines(), 2);
        EXPECT_TRUE(t.terminal.receivedFiles().empty());
    }
}

// With AutoUpload off, the path is never checked, so not even the not-found line appears.
TEST(AutomaticUpload, OffMeansNothing)
{
    UploadRig t;
    t.station.Settings.AutoUpload = false;
    t.online(20);
    t.rig.tick(5);
    EXPECT_TRUE(t.terminal.receivedFiles().empty());
    EXPECT_EQ(t.notFoundLines(), 0);
}
