// The M16C boot loader against the simulated terminal's boot monitor, under virtual time:
// M16CBootLoader -> TdmPort -> TWsComPort -> MemoryLink -> SimTerminal (SimBootMonitor).
#include <gtest/gtest.h>

#include <sstream>

#include "maintenance/M16CBootLoader.h"
#include "maintenance/SRecordWriter.h"
#include "maintenance/headless/HeadlessMaintenanceDialogs.h"
#include "station/StationRig.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// Each test gets a StationRig whose terminal reports generation 30 and system " OSYS1 1.05", with
// the station's port opened as COM1 at 19200.
class BootLoaderTest : public ::testing::Test {
protected:
    BootLoaderTest()
    {
        rig.terminal.config().generation = 30;
        rig.terminal.config().os = " OSYS1 1.05";
        port().SetComNumber(1);
        port().SetBaud(19200);
        port().SetOpen(true);
        // Handles the port's opening before any test shows a window.
        rig.loop.runPending();
    }

    TdmPort& port() { return *rig.station.ComPort; }
    // The station reaches its terminal through a terminal server over the network.
    void useNetworkPort()
    {
        // The port is closed before its device layer and address change, and opened again only
        // afterwards.
        port().SetOpen(false);
        port().SetDeviceLayer(TDeviceLayer::dlWinsock);
        port().SetWsAddress("terminal-server");
        port().SetWsPort("10001");
        port().SetOpen(true);
        rig.loop.runPending();
    }
    void writeProgram(const std::vector<std::string>& lines) { WriteFile(program, joinLines(lines)); }
    // The key file shares the program file's base name. The missing-key test expects this exact
    // path in its message.
    void writeKey(const std::string& bytes) { WriteFile(rig.folder / "OSYS1106.sky", bytes); }
    std::unique_ptr<M16CBootLoader> show()
    {
        // The window holds rig.loop and the port. The rig is a fixture member, so it outlives
        // every window a test makes.
        auto window = std::make_unique<M16CBootLoader>(rig.loop, port(), program);
        window->FormShow();
        return window;
    }
    // Serves the loop until the window closes or waits for its user.
    void run(M16CBootLoader& window, Millis limit = Millis { 120000 })
    {
        // Stops early once the window closes or waits for its user, and otherwise after limit,
        // which is 120 s of virtual time by default.
        rig.loop.serveUntil([&] { return window.closed() || window.waitingForUser(); }, limit);
    }
    const std::vector<std::string>& frames() const { return rig.terminal.monitor().frames(); }

    StationRig rig;
    // program reads rig.folder, so rig has to be declared above it, because members are set up in
    // the order they are declared.
    const std::string program = rig.folder / "OSYS1106.mot";
    // A 5000-byte image carrying "OSYS1 1.06". After a download the terminal reports " OSYS1 1.06"
    // instead of " OSYS1 1.05".
    const std::string image = programImage(5000, "OSYS1 1.06");
};

TEST_F(BootLoaderTest, DownloadsTheProgramIntoTheFlash)
{
    writeProgram(sRecordLines(image, 0xF0000));
    writeKey("4711");
    auto window = show();
    EXPECT_TRUE(window->view().PushResetVisible);
    EXPECT_EQ(window->view().Caption, "M16C - Startup 2.09 / COM1");
    run(*window);

    EXPECT_TRUE(window->closed()) << window->problem();
    EXPECT_EQ(window->outcome(), M16CBootLoader::Outcome::Downloaded);
    EXPECT_EQ(window->view().PushResetText, "Download ok!");
    EXPECT_EQ(window->view().StatusPanel[2], "Download ok!");
    EXPECT_EQ(window->view().edMVersion, "M16C-MON 2.09");
    EXPECT_EQ(window->view().edAVersion, "OSYS1 1.05");
    EXPECT_EQ(window->view().edSecurityKey, "4711");
    EXPECT_TRUE(rig.terminal.monitor().flashBytes(0xF0000, image.size()) == image) << "ESC bytes arrive as ESC";
    // The exchange goes in this order: start frames, the block selection "(823FFC)", the key frame
    // carrying the key file's text "4711", the selection again, then the data. There are 9 frames
    // in all.
    EXPECT_EQ(frames(),
        (std::vector<std::string> {
            "(80)", "(84)", "(85)", "(823FFC)", "(814711)", "(823FFC)", "(83)", "(0B)", "(0B data)" }));
    EXPECT_EQ(rig.received("%%%RESET%%%"), 1);
    // The port was opened at 19200 and is left at 38400 after the download.
    EXPECT_EQ(port().Baud(), 38400) << "the caller restores the station's rate";
    EXPECT_EQ(rig.terminal.config().os, " OSYS1 1.06") << "the terminal runs the new program";
    EXPECT_FALSE(port().OnTriggerAvail()) << "the port's events are given up";
}

TEST_F(BootLoaderTest, ResetIsSentHalfASecondAfterTheStart)
{
    writeProgram(sRecordLines(image, 0xC0000));
    writeKey("4711");
    auto window = show();
    // No reset at 450 ms but one at 550 ms, so it goes out in between.
    rig.loop.advance(Millis { 450 });
    EXPECT_EQ(rig.received("%%%RESET%%%"), 0);
    rig.loop.advance(Millis { 100 });
    EXPECT_EQ(rig.received("%%%RESET%%%"), 1);
    run(*window);
    // The fourth frame depends on the load address. Data at 0xC0000 gives "(820800)", while data
    // at 0xF0000 gives "(823FFC)".
    EXPECT_EQ(frames().at(3), "(820800)") << "only the C block is selected";
    EXPECT_TRUE(rig.terminal.monitor().flashBytes(0xC0000, image.size()) == image);
}

TEST_F(BootLoaderTest, DebugMarkerSelectsEveryBlock)
{
    writeProgram(sRecordLines(image, 0xA0000));
    // The key text goes past the four key characters. With this key the selection is "(823FFC)"
    // even for data at 0xA0000.
    writeKey("4711ZiDO00");
    auto window = show();
    run(*window);
    EXPECT_EQ(frames().at(3), "(823FFC)");
    EXPECT_EQ(window->outcome(), M16CBootLoader::Outcome::Downloaded);
}

TEST_F(BootLoaderTest, WrongKeyLeavesTheFlashAsItWas)
{
    writeProgram(sRecordLines(image, 0xF0000));
    writeKey("4711");
    // The first download writes a known flash, and the wrong-key run is compared against it.
    run(*show());
    const std::string flashed = rig.terminal.monitor().flash();

    writeProgram(sRecordLines(std::string(3000, 'z'), 0xF0000));
    writeKey("0815");
    // The first download changed the terminal's configuration, so the generation is set again
    // before the second window is shown.
    rig.terminal.config().generation = 30;
    auto window = show();
    run(*window);
    EXPECT_TRUE(window->waitingForUser());
    EXPECT_EQ(window->problem(), "Bad Security-Key!");
    EXPECT_EQ(window->fSecurityMode, M16CBootLoader::TSecurityMode::lock);
    EXPECT_TRUE(rig.terminal.monitor().flash() == flashed);
    // The rejected key frame is the last one, so nothing is erased or written after it.
    EXPECT_EQ(frames().back(), "(810815)") << "nothing after the key";
}

TEST_F(BootLoaderTest, ShortKeyFileSendsTheDefaultKey)
{
    writeProgram(sRecordLines(image, 0xF0000));
    // A two-byte key file is reported as corrupted. DefaultKey goes out as the fifth frame
    // instead, and the terminal rejects it.
    writeKey("47");
    auto window = show();
    EXPECT_EQ(window->view().StatusPanel[2], "Security-Key corrupted!");
    run(*window);
    EXPECT_EQ(frames().at(4), std::string("(81") + M16CBootLoader::DefaultKey + ")");
    EXPECT_EQ(window->problem(), "Bad Security-Key!");
}

TEST_F(BootLoaderTest, TerminalFallingSilentDuringTheDownloadIsReported)
{
    writeProgram(sRecordLines(image, 0xF0000));
    writeKey("4711");
    // The monitor goes silent after 1000 of the image's 5000 bytes. The window then waits for its
    // user, and closing it counts as Failed and drops both port events.
    rig.terminal.config().monitor.silentAfterDataBytes = 1000;
    auto window = show();
    run(*window);
    EXPECT_TRUE(window->waitingForUser());
    EXPECT_EQ(window->view().StatusPanel[2], "Target not answer!");
    window->FormClose();
    EXPECT_EQ(window->outcome(), M16CBootLoader::Outcome::Failed);
    EXPECT_FALSE(port().OnTriggerAvail());
    EXPECT_FALSE(port().OnTriggerOutBuffUsed());
}

// A terminal's flash is its only program: a file that could not be written whole is refused
// before the terminal is even restarted.
TEST_F(BootLoaderTest, DamagedFileIsRefusedBeforeAnythingIsErased)
{
    auto lines = sRecordLines(image, 0xF0000);
    // Changes the last character of the 201st line, swapping A and B so it always differs. The
    // message counts lines from 1.
    lines[200].back() = lines[200].back() == 'A' ? 'B' : 'A';
    writeProgram(lines);
    writeKey("4711");
    auto window = show();
    EXPECT_EQ(window->outcome(), M16CBootLoader::Outcome::Refused);
    EXPECT_EQ(window->problem(), "Program file damaged (line 201): checksum wrong!");
    EXPECT_EQ(window->view().PushResetText, window->problem());
    // Just past the 3 s the window stays open after its message.
    rig.loop.advance(Millis { 3100 });
    EXPECT_TRUE(window->closed()) << "closes 3 s after its message";
    EXPECT_EQ(rig.received("%%%RESET%%%"), 0);
    EXPECT_FALSE(rig.terminal.monitor().active());
    EXPECT_TRUE(frames().empty());
}

TEST_F(BootLoaderTest, MissingKeyFileIsRefusedBeforeTheReset)
{
    writeProgram(sRecordLines(image, 0xF0000));
    auto window = show();
    EXPECT_EQ(window->outcome(), M16CBootLoader::Outcome::Refused);
    EXPECT_EQ(window->problem(), "Can't found Security-Key: \"" + rig.folder / "OSYS1106.sky" + "\" !");
    rig.loop.advance(Millis { 5000 });
    EXPECT_EQ(rig.received("%%%RESET%%%"), 0);
}

TEST_F(BootLoaderTest, NetworkPortWaitsForTheResetByHand)
{
    useNetworkPort();
    writeProgram(sRecordLines(image, 0xF0000));
    writeKey("4711");
    auto window = show();
    EXPECT_EQ(window->view().Caption, "M16C - Startup 2.09 / LAN: terminal-server:10001");
    // Over the network no reset is sent, even after 5 s. The window keeps searching until the
    // terminal sends the reset text itself.
    rig.loop.advance(Millis { 5000 });
    EXPECT_EQ(rig.received("%%%RESET%%%"), 0);
    EXPECT_TRUE(window->view().PushResetVisible);
    EXPECT_EQ(window->fMode, M16CBootLoader::TMode::mdSearching);
    rig.terminal.onBytes("%%%RESET%%%\r"); // the user pushes the terminal's reset
    run(*window);
    EXPECT_EQ(window->outcome(), M16CBootLoader::Outcome::Downloaded);
    // Unlike COM1, which ends at 38400, the network port stays at 19200.
    EXPECT_EQ(port().Baud(), 19200) << "a network port keeps its rate";
}

TEST_F(BootLoaderTest, AfterDownloadOkFurtherCharactersAreIgnored)
{
    writeProgram(sRecordLines(image, 0xF0000));
    writeKey("4711");
    auto window = std::make_unique<M16CBootLoader>(rig.loop, port(), program);
    window->FormShow();
    // Serves only until "Download ok!" shows, so the window is still in mdClose when more bytes
    // arrive.
    rig.loop.serveUntil([&] { return window->view().PushResetText == "Download ok!"; }, Millis { 120000 });
    ASSERT_EQ(window->fMode, M16CBootLoader::TMode::mdClose);
    rig.link.write("(>)(0)");
    rig.loop.advance(Millis { 100 });
    EXPECT_EQ(window->fMode, M16CBootLoader::TMode::mdClose);
    // Nine frames, the same count as a full download, so the late bytes drew no answer.
    EXPECT_EQ(rig.terminal.monitor().frames().size(), 9u) << "nothing more was sent";
}

} // namespace

namespace {

// talvix5 --headless: nobody answers, so the boot loader runs without a window and is closed as
// a user would close it.
class HeadlessBootLoaderTest : public BootLoaderTest {
protected:
    // notices is declared before dialogs because dialogs is built with it.
    std::ostringstream notices;
    HeadlessMaintenanceDialogs dialogs { rig.loop, notices };
};

TEST_F(HeadlessBootLoaderTest, QuestionsAreAnsweredNo)
{
    // Without a user every question is answered No and every file chooser is cancelled, and each
    // one is written to notices.
    EXPECT_FALSE(dialogs.OKBottomDlg("dlg_NewProgUpdate", "SCAN1124.mot"));
    EXPECT_FALSE(dialogs.ChildOpenDialog({ "dlg_FileOpen", ChildOpenFilter, 5, "/" }));
    EXPECT_EQ(notices.str(),
        "talvix5: confirmation dlg_NewProgUpdate: SCAN1124.mot [answered No]\n"
        "talvix5: file chooser \"dlg_FileOpen\" cancelled\n");
}

TEST_F(HeadlessBootLoaderTest, DownloadRunsToItsEnd)
{
    writeProgram(sRecordLines(image, 0xF0000));
    writeKey("4711");
    M16CBootLoader window(rig.loop, port(), program);
    // ShowBootLoader serves the loop itself, so the window has closed by the time it returns.
    dialogs.ShowBootLoader(window);
    EXPECT_TRUE(window.closed());
    EXPECT_EQ(window.outcome(), M16CBootLoader::Outcome::Downloaded);
    EXPECT_NE(notices.str().find("boot loader: monitor \"M16C-MON 2.09\", system \"OSYS1 1.05\": Download ok!"),
        std::string::npos)
        << notices.str();
}

TEST_F(HeadlessBootLoaderTest, FailureWaitingForTheUserIsClosed)
{
    writeProgram(sRecordLines(image, 0xF0000));
    writeKey("0815");
    M16CBootLoader window(rig.loop, port(), program);
    dialogs.ShowBootLoader(window);
    EXPECT_TRUE(window.closed());
    EXPECT_NE(notices.str().find("boot loader: Bad Security-Key! [closed]"), std::string::npos) << notices.str();
    EXPECT_FALSE(port().OnTriggerAvail());
}

TEST_F(HeadlessBootLoaderTest, TerminalNeverResetIsGivenUpAfterAMinute)
{
    useNetworkPort();
    writeProgram(sRecordLines(image, 0xF0000));
    writeKey("4711");
    M16CBootLoader window(rig.loop, port(), program);
    const Millis start = rig.loop.now();
    // The network port never sees a reset, so exactly StallLimit of virtual time passes before the
    // window is closed, which is 60 s by the notice.
    dialogs.ShowBootLoader(window);
    EXPECT_TRUE(window.closed());
    EXPECT_EQ(rig.loop.now() - start, HeadlessMaintenanceDialogs::StallLimit);
    EXPECT_NE(notices.str().find("nothing moved for 60 s [closed]"), std::string::npos) << notices.str();
}

} // namespace
