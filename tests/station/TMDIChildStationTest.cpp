// The main window driving real stations through the adapter: loading, renumbering, adding,
// USB arrival and removal, saving and closing, each station on an in-memory line of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/VirtualLoop.h"
#include "port/MemoryLink.h"
#include "port/PortRecorders.h"
#include "port/TWsComPort.h"
#include "shell/MainFormFakes.h"
#include "station/ScriptedConfigDialogs.h"
#include "station/ScriptedMaintenanceDialogs.h"
#include "station/ScriptedPortDialogs.h"
#include "station/TMDIChildStation.h"
#include "support/TempDir.h"

using namespace talvix;
using namespace talvix::test;
using namespace std::chrono_literals;

namespace {

// Every serial/network port gets a line of its own; transfers and USB ports only record.
class LinePerPort final : public PortBackendFactory {
public:
    explicit LinePerPort(EventLoop& loop)
        : loop_(loop)
    { }
    std::unique_ptr<ComPortBackend> createComPort() override
    {
        // Each port gets a new line owned by the factory. The vector holds unique_ptrs, so each
        // MemoryLink keeps its address while the vector grows, and the device lambda below can
        // hold it by reference for as long as the factory lives.
        links.push_back(std::make_unique<MemoryLink>(loop_));
        MemoryLink& link = *links.back();
        // Every time this port opens, it gets the station end of its own line. So
        // backends.links.size() counts the com ports the stations were given, which the tests
        // compare with the number of stations.
        return std::make_unique<TWsComPort>(
            loop_, PortDevices { [&link](const TWsComPort&) { return link.makeStationEnd(); }, {} });
    }
    std::unique_ptr<ProtocolBackend> createProtocol(ComPortBackend&) override
    {
        // Every station's transfer engine writes into the one shared journal, so entries from
        // different stations are not kept apart.
        return std::make_unique<RecordingProtocol>(journal);
    }
    std::unique_ptr<UsbPortBackend> createUsbPort(const std::string&) override
    {
        // Ownership of the port goes to the caller; the raw pointer kept here lets a test read
        // openedId, and it stays usable only as long as the receiver keeps the port.
        auto port = std::make_unique<RecordingUsbPort>(journal);
        usbPorts.push_back(port.get());
        return port;
    }

    std::vector<std::unique_ptr<MemoryLink>> links;
    Journal journal;
    std::vector<RecordingUsbPort*> usbPorts;

private:
    EventLoop& loop_;
};

// What the stations report beyond their windows, in order.
class RecordingActivity final : public StationActivity {
public:
    // StationsNr is the station's log number, which survives renumbering; path tells the two kinds
    // apart, empty for ModeChanged and the stored path for FileStored.
    struct Event {
        int StationsNr;
        TMode mode;
        std::string path; // empty for a mode change
        bool operator==(const Event&) const = default;
    };
    // Child.Mode is read when the call arrives, so the event records the mode the station has just
    // entered.
    void ModeChanged(const TMDIChild& child) override { events.push_back({ child.StationsNr, child.Mode, {} }); }
    void FileStored(const TMDIChild& child, const std::string& path) override
    {
        events.push_back({ child.StationsNr, child.Mode, path });
    }
    std::vector<Event> events;
};

class StationWindowsTest : public ::testing::Test {
protected:
    std::string ini() const { return root / "prog/Talvix5.ini"; }
    std::string logFolder() const { return root / "log/"; }

    // Serial stations on COM1, COM2, ... with the given baud rates.
    void writeStations(const std::vector<int>& bauds)
    {
        // The folder is made before the program starts, so LogPath names an existing folder;
        // directory_iterator in logTexts would throw on a missing one.
        std::filesystem::create_directories(logFolder());
        // For bauds {9600, 19200} this writes ChildNo=2, then [STATION1] Com=1 Baud=9600 and
        // [STATION2] Com=2 Baud=19200. Section numbers start at 1, and each COM number equals its
        // section number.
        std::string text = "[MainWnd]\nVersion=500\nLogLevel=2\nLogPath=" + logFolder()
            + "\nWndMode=0\nChildNo=" + std::to_string(bauds.size()) + "\n";
        for (std::size_t i = 0; i < bauds.size(); ++i)
            text += "[STATION" + std::to_string(i + 1) + "]\nCom=" + std::to_string(i + 1)
                + "\nBaud=" + std::to_string(bauds[i]) + "\n";
        WriteFile(ini(), text);
    }
    TMainForm& start()
    {
        // The main window gets the fixture's fakes for everything except the station factory,
        // which is real, so each window it opens holds a TMDIChild on a line of its own.
        form = std::make_unique<TMainForm>(
            MainFormServices { loop, messages, boxTexts, passwords, options, files, processes, view, factory, nullptr },
            root / "prog", "");
        // FormCreate reads the ini written by writeStations; EXPECT rather than ASSERT lets
        // FormShow and the rest of the test still run when it reports failure.
        EXPECT_TRUE(form->FormCreate());
        form->FormShow();
        return *form;
    }

    // The reference dynamic_cast throws std::bad_cast for a handle that is not a TMDIChildStation,
    // so a wrong kind of station ends the test instead of being used.
    static TMDIChild& engine(StationHandle& station) { return dynamic_cast<TMDIChildStation&>(station).Child(); }
    // USB stations are skipped even when their ChildNo matches; when no serial station has that
    // number, the search throws.
    StationHandle& serialStation(int no)
    {
        for (StationHandle* station : form->MDIChildren())
            if (!station->IsUSBChild() && station->ChildNo() == no)
                return *station;
        throw std::runtime_error("no such station");
    }
    std::vector<int> childNos() const
    {
        std::vector<int> numbers;
        for (const StationHandle* station : form->MDIChildren())
            numbers.push_back(station->ChildNo());
        // Sorted so the comparison does not depend on the order MDIChildren lists the windows in.
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }
    // The text field of every log line; the log is on disk once the main window has closed.
    std::vector<std::string> logTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : std::filesystem::directory_iterator(logFolder())) {
            const std::string content = ReadFile(entry.path());
            // Each log file is split at CRLF; text after the last CRLF is not read. Files come in
            // directory_iterator order, which is unspecified, and the lines within a file keep
            // their order.
            for (std::size_t begin = 0, end; (end = content.find("\r\n", begin)) != std::string::npos;
                 begin = end + 2) {
                std::size_t field = begin;
                // The text field starts after the fifth space. For "a b c d e close station: Com1"
                // it starts at "close", and the rest of the line, spaces included, is taken.
                for (int blanks = 0; blanks < 5; ++blanks)
                    field = content.find(' ', field) + 1;
                texts.push_back(content.substr(field, end - field));
            }
        }
        return texts;
    }
    bool logHas(const std::string& text) const
    {
        const std::vector<std::string> texts = logTexts();
        // Only a whole text field counts; a line that merely contains text does not match.
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Members are built in declaration order, so loop and the fakes exist before backends,
    // maintenance and factory take them. form is destroyed first, before the services its stations
    // use.
    TempDir root;
    VirtualLoop loop;
    RecordingMessages messages;
    MessageBoxTexts boxTexts;
    ScriptedPasswordView passwords;
    ScriptedOptionsView options;
    ScriptedFileDialogs files;
    RecordingProcesses processes;
    RecordingView view;
    LinePerPort backends { loop };
    ScriptedPortDialogs portDialogs;
    ScriptedConfigDialogs configDialogs;
    ScriptedMaintenanceDialogs maintenance { loop };
    RecordingActivity activity;
    TMDIChildStationFactory factory { StationServices {
        loop, backends, messages, portDialogs, configDialogs, maintenance, &activity } };
    std::unique_ptr<TMainForm> form;
};

// Only the COM number and baud rate are set; every other field keeps its default.
StationPortSettings serialPort(std::uint16_t com, int baud)
{
    StationPortSettings port;
    port.ComNumber = com;
    port.Baud = baud;
    return port;
}

} // namespace

TEST_F(StationWindowsTest, DeletingTheMiddleOfThreeStationsRenumbersTheRealStations)
{
    writeStations({ 9600, 19200, 38400 });
    start();
    ASSERT_EQ(form->MDIChildren().size(), 3u);
    for (int no = 1; no <= 3; ++no) {
        TMDIChild& station = engine(serialStation(no));
        // The caption carries the window number, and writeStations gave station n COM n; each port
        // is open and each timer running straight after loading.
        EXPECT_EQ(station.Presentation.text(TViewItem::Caption), "STATION #" + std::to_string(no));
        EXPECT_EQ(station.ComPort->ComNumber(), no);
        EXPECT_TRUE(station.ComPort->Open());
        EXPECT_TRUE(station.Timer1->isActive());
    }

    TMDIChild& second = engine(serialStation(2));
    TMDIChild& third = engine(serialStation(3));
    // By the time CloseStation returns, the closed station has agreed to close and its port is
    // shut; the stations after it have already moved down one number.
    form->CloseStation(serialStation(2));
    EXPECT_TRUE(second.CanClose) << "closed, its port too, before the main window goes on";
    EXPECT_FALSE(second.ComPort->Open());
    EXPECT_EQ(childNos(), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(third.ChildNo, 2);
    // ChildNo drops from 3 to 2, but StationsNr stays 3, so this station's log lines keep their
    // number.
    EXPECT_EQ(third.StationsNr, 3) << "the log number stays";
    EXPECT_EQ(third.Presentation.text(TViewItem::Caption), "STATION #2");
    // Lets the work that closing posted on the loop finish before the settings are written.
    loop.runPending();

    // The save writes sections by the current ChildNo: STATION2 now holds the former third station
    // (COM3, 38400), and STATION3 is gone.
    form->OptionSaveItemClick();
    ProfileFile file(ini());
    EXPECT_EQ(file.readInteger("MainWnd", "ChildNo", 0), 2);
    EXPECT_EQ(file.readInteger("STATION1", "Baud", 0), 9600);
    EXPECT_EQ(file.readInteger("STATION2", "Com", 0), 3);
    EXPECT_EQ(file.readInteger("STATION2", "Baud", 0), 38400);
    EXPECT_FALSE(file.sectionExists("STATION3"));

    // The log is read from disk only after the main window has closed. Close lines name the COM
    // number, so the station closed earlier still shows as Com2.
    form->FormClose();
    for (const char* line :
        { "start station: Com1", "close station: Com1", "close station: Com2", "close station: Com3" })
        EXPECT_TRUE(logHas(line)) << line;
}

// The stations' ports are independent: at the program's end their closing pauses run at the
// same time, so the end takes one station's closing, whatever the number of stations.
TEST_F(StationWindowsTest, TheProgramsEndClosesAllStationsInTheTimeOfOne)
{
    writeStations({ 9600, 19200, 38400, 57600, 115200 });
    start();
    ASSERT_EQ(backends.links.size(), 5u);
    // loop.now() is virtual time, so the measured span counts only the pauses the stations wait
    // through, not real run time.
    const Millis began = loop.now();
    form->FormClose();
    const Millis took = loop.now() - began;
    // The lower bound holds a single station's two pauses; the upper bound rules out pauses run
    // one station after another, since five would take at least ten.
    EXPECT_GE(took, 2 * ClosePause) << "each station still closes between its two pauses";
    EXPECT_LT(took, 3 * ClosePause) << "one station's closing, not five";
    for (const auto& link : backends.links)
        EXPECT_FALSE(link->stationConnected());
    const std::vector<std::string> texts = logTexts();
    ASSERT_FALSE(texts.empty());
    // The last text gathered from the log files must be the program's close line.
    EXPECT_EQ(texts.back(), "close Talvix") << "after every station has closed";
    for (int no = 1; no <= 5; ++no)
        EXPECT_TRUE(logHas("close station: Com" + std::to_string(no))) << no;
}

// A refresh (mReset) or entering the mode the station is in is no change to report.
TEST_F(StationWindowsTest, TheActivityHearsOfEachRealModeChange)
{
    writeStations({ 9600, 19200 });
    start();
    // Drops the events from loading, so only the changes made below are counted.
    activity.events.clear();
    TMDIChild& second = engine(serialStation(2));
    // Of five calls, two events result: the repeated OffLine and Status are ignored, and mReset
    // reports nothing.
    for (const TMode mode : { OffLine, OffLine, mReset, Status, Status })
        second.SetMode(mode);
    using Event = RecordingActivity::Event;
    EXPECT_EQ(activity.events, (std::vector<Event> { { 2, OffLine, {} }, { 2, Status, {} } }));
}

TEST_F(StationWindowsTest, AnAddedStationWhoseFirstPortDialogIsCancelledIsRemovedAgain)
{
    writeStations({ 9600 });
    start();
    // portDialogs has no answer set yet, so the first port dialog is cancelled: it was shown once,
    // and the station count falls back to one.
    form->miAddSerialPortClick();
    EXPECT_EQ(portDialogs.presets.size(), 1u);
    EXPECT_EQ(form->MDIChildren().size(), 1u);
    // Lets the removal of the cancelled station finish before the next add.
    loop.runPending();

    // With an answer set, the second add opens COM4 at 38400, and the new station is marked as
    // modified.
    portDialogs.answer = serialPort(4, 38400);
    form->miAddSerialPortClick();
    ASSERT_EQ(form->MDIChildren().size(), 2u);
    TMDIChild& added = engine(serialStation(2));
    EXPECT_EQ(added.ComPort->ComNumber(), 4);
    EXPECT_TRUE(added.ComPort->Open());
    EXPECT_TRUE(added.modify);

    // The close writes the modified station: ChildNo is 2 and STATION2 holds COM4 at 38400.
    form->FormClose();
    ProfileFile file(ini());
    EXPECT_EQ(file.readInteger("MainWnd", "ChildNo", 0), 2);
    EXPECT_EQ(file.readInteger("STATION2", "Com", 0), 4);
    EXPECT_EQ(file.readInteger("STATION2", "Baud", 0), 38400);
}

TEST_F(StationWindowsTest, AUsbTerminalBringsAStationThatItsRemovalCloses)
{
    // No stations: ChildNo=0 and no STATION sections.
    writeStations({});
    start();
    // A USB arrival makes a station with log number -1. The factory opens a USB port for it with
    // the same device id.
    form->OnUSBArrival("USB\\0001");
    ASSERT_EQ(form->MDIChildren().size(), 1u);
    StationHandle& usb = *form->MDIChildren().front();
    EXPECT_TRUE(usb.IsUSBChild());
    EXPECT_EQ(usb.StationsNr(), -1);
    EXPECT_EQ(engine(usb).Presentation.text(TViewItem::Caption), "STATION USB-Port");
    ASSERT_EQ(backends.usbPorts.size(), 1u);
    EXPECT_EQ(backends.usbPorts[0]->openedId, "USB\\0001");

    // Removal with the same id closes the station at once; the loop then runs so its closing work
    // is done before the main window closes.
    form->OnUSBRemove("USB\\0001");
    EXPECT_TRUE(form->MDIChildren().empty());
    loop.runPending();
    form->FormClose();
    EXPECT_TRUE(logHas("start usb station"));
    EXPECT_TRUE(logHas("close usb station-1"));
}

TEST_F(StationWindowsTest, AnOptionsPageSavesItsStationIntoTheSettingsFile)
{
    writeStations({ 9600, 19200 });
    start();
    TMDIChild& station = engine(serialStation(2));
    // Opens the options page and sets AutoRec there; StatusPageBtn1Click writes only STATION2's
    // section and clears the modified flag.
    station.DataPageItemClick();
    station.Settings.AutoRecBox = true;
    station.AutoRecBoxEnter();
    station.StatusPageBtn1Click();
    EXPECT_TRUE(ProfileFile(ini()).readBool("STATION2", "AutoRec", false));
    EXPECT_FALSE(ProfileFile(ini()).readBool("STATION1", "AutoRec", false));
    EXPECT_FALSE(station.modify);
}
