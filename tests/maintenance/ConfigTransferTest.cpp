// Reading a terminal's configuration, editing it and writing it back, and loading a stored
// configuration into it, with the simulated terminal as the peer: what the terminal holds in the
// end, and what is never sent.

#include <gtest/gtest.h>

#include "maintenance/Config30Pages.h"
#include "maintenance/ConfigRecord.h"
#include "maintenance/ConfigSamples.h"
#include "maintenance/TransferRig.h"
#include "port/PortRecorders.h"
#include "sim/SimConfiguration.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// The edit of a whole round: read, edit, confirm, write.
void editRound(TransferRig& t)
{
    // Starts the read and drives the rig until the station is back in its status mode, so the
    // scripted editor and dialogs run in between.
    t.station.ConfigEditItemClick();
    t.tickUntilStatus();
}

// Each edit test runs once over the serial line and once over the network line.
class ConfigEdit : public ::testing::TestWithParam<Line> { };

} // namespace

TEST_P(ConfigEdit, ReadEditAndWriteBackBelowGeneration30)
{
    TransferRig t(GetParam());
    // Generation 20 selects the two-line record format and the Tfm_Config editor.
    t.online(20);
    const std::string before = t.terminal.configuration();
    t.editWith([](FormState& form) { form.setValue("V_PwrOffTime", 600); });
    editRound(t);

    // One read (XDC) and one write (XLC) per round.
    EXPECT_EQ(t.commands("XDC"), 1);
    EXPECT_EQ(t.commands("XLC"), 1);
    ASSERT_EQ(t.dialogs.editorRequests.size(), 1u);
    const ConfigEditorRequest& request = t.dialogs.editorRequests[0];
    EXPECT_EQ(request.editor, ConfigEditorKind::Tfm_Config);
    EXPECT_EQ(request.ConfigFileName, t.workFile());
    EXPECT_FALSE(request.TestMode);
    // The write goes ahead only after dlg_CfgModify, the one dialog shown in this round.
    EXPECT_EQ(t.rig.dialogs.shown, (std::vector<std::string> { "dlg_CfgModify" }));
    EXPECT_EQ(t.station.Config_File, t.workFile());

    // The terminal holds the edited file, and the edit is the only change.
    const std::string held = t.terminal.configuration();
    EXPECT_EQ(held, ReadFile(t.workFile()));
    TConfigBuf expected = *parseConfigRecord(before).record;
    // 600 is 0x0258, stored high byte first at SW2, where the field table keeps V_PwrOffTime.
    expected[SWConfigBuf2] = 0x02;
    expected[SWConfigBuf2 + 1] = 0x58;
    EXPECT_EQ(held, formatConfigRecord(expected));
    EXPECT_TRUE(t.logged(2, "send config"));
    EXPECT_TRUE(t.logged(4, "table/config loaded"));
    EXPECT_EQ(t.station.Mode, Status);
}

TEST_P(ConfigEdit, ReadEditAndWriteBackFromGeneration30)
{
    TransferRig t(GetParam());
    t.online(30);
    std::string expected = t.terminal.configuration();
    t.editWith([](FormState& form) { form.setValue("se_SoundVolume", 5); });
    editRound(t);

    ASSERT_EQ(t.dialogs.editorRequests.size(), 1u);
    EXPECT_EQ(t.dialogs.editorRequests[0].editor, ConfigEditorKind::Tfm_Config30);
    // 12 header bytes plus the default device (63) and keyboard (87) blocks put the sound block at
    // 162. The volume byte is its byte 3, so 165.
    expected[12 + 63 + 87 + 3] = 5;
    EXPECT_EQ(t.terminal.configuration(), expected);
    EXPECT_EQ(ReadFile(t.workFile()), expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, ConfigEdit, ::testing::Values(Line::Serial, Line::Network));

TEST(ConfigEditing, AnUnprogrammedTerminalIsEditedInTestMode)
{
    TransferRig t;
    // Serial number "000000" makes the editor open in test mode.
    t.terminal.config().serialNumber = "000000";
    t.online(20);
    editRound(t);
    ASSERT_EQ(t.dialogs.editorRequests.size(), 1u);
    EXPECT_TRUE(t.dialogs.editorRequests[0].TestMode);
}

struct VersionCase {
    std::string os;
    int generation;
    bool read;
};

class ConfigurableTerminal : public ::testing::TestWithParam<VersionCase> { };

// Below generation 30, only a version of 5 or more allows the read. Otherwise msg_CancelUnderV5
// shows and no XDC goes out. " V5.00" and "9" are read, while " V4.90", " OSYS1 1.05", "V10.1" and
// "" are refused. At generation 30, " V4.90" is read.
TEST_P(ConfigurableTerminal, BelowGeneration30TheOSMustBe5OrNewer)
{
    TransferRig t;
    t.online(GetParam().generation, GetParam().os);
    t.station.ConfigEditItemClick();
    t.rig.tick();
    EXPECT_EQ(t.commands("XDC"), GetParam().read ? 1 : 0);
    EXPECT_EQ(t.rig.dialogs.shown,
        GetParam().read ? std::vector<std::string> {} : std::vector<std::string> { "msg_CancelUnderV5" });
}

INSTANTIATE_TEST_SUITE_P(Versions, ConfigurableTerminal,
    ::testing::Values(VersionCase { " V4.90", 20, false }, VersionCase { " V5.00", 20, true },
        VersionCase { " OSYS1 1.05", 20, false }, VersionCase { "V10.1", 20, false }, VersionCase { "", 20, false },
        VersionCase { "9", 20, true }, VersionCase { " V4.90", 30, true }));

TEST(ConfigEditing, GetOSVersionReadsTheDigitBeforeThePoint)
{
    TransferRig t;
    // "7" without a point gives 7. "x5", ".5", "" and "A.1.2" all give 0.
    for (const auto& [os, version] : std::vector<std::pair<std::string, int>> {
             { " V5.10", 5 }, { "V4.90", 4 }, { "7", 7 }, { "x5", 0 }, { ".5", 0 }, { "", 0 }, { "A.1.2", 0 } }) {
        t.station.OS = os;
        EXPECT_EQ(t.station.GetOSVersion(), version) << os;
    }
}

struct RecordsCase {
    int generation;
    bool asked;
};

class RecordsPresent : public ::testing::TestWithParam<RecordsCase> { };

// With records on the terminal, generations 20 and 30 ask first with msg_DataPresent, and Cancel
// stops before XDC. Generation 32 reads without asking.
TEST_P(RecordsPresent, BelowGeneration32TheUserIsAskedFirst)
{
    TransferRig t;
    t.terminal.addRecords(3);
    t.online(GetParam().generation);
    t.rig.dialogs.answer = TModalResult::mrCancel;
    t.station.ConfigEditItemClick();
    t.rig.tick();
    EXPECT_EQ(t.rig.dialogs.shown,
        GetParam().asked ? std::vector<std::string> { "msg_DataPresent" } : std::vector<std::string> {});
    EXPECT_EQ(t.commands("XDC"), GetParam().asked ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Generations, RecordsPresent,
    ::testing::Values(RecordsCase { 20, true }, RecordsCase { 30, true }, RecordsCase { 32, false }));

TEST(ConfigEditing, NothingIsWrittenWithoutAConfirmedChange)
{
    struct Case {
        const char* what;
        PageEdit edit;
        TModalResult modify;
    };
    // OK without a change, and a change whose write is declined at dlg_CfgModify, must both leave
    // the terminal untouched and end in Status.
    const Case cases[] = {
        { "OK without a change", [](FormState&) {}, TModalResult::mrOk },
        { "a change, not to be written", [](FormState& form) { form.setValue("bx_Language", 2); },
            TModalResult::mrCancel },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferRig t;
        t.online(20);
        const std::string before = t.terminal.configuration();
        t.editWith(c.edit);
        t.rig.dialogs.answer = c.modify;
        editRound(t);
        EXPECT_EQ(t.commands("XLC"), 0);
        EXPECT_EQ(t.terminal.configuration(), before);
        EXPECT_EQ(t.station.Mode, Status);
    }
    // Cancel: the scripted editor's default.
    TransferRig t;
    // The editor here has no script and returns its default, Cancel, so no dialog follows and
    // nothing is written.
    t.online(30);
    editRound(t);
    EXPECT_EQ(t.dialogs.editorRequests.size(), 1u);
    EXPECT_TRUE(t.rig.dialogs.shown.empty());
    EXPECT_EQ(t.commands("XLC"), 0);
}

TEST(ConfigEditing, AConfigurationTheEditorCannotReadIsReportedAndNotWritten)
{
    for (int generation : { 20, 30 }) {
        TransferRig t;
        // A configuration the editor cannot read shows msg_ResourceEmpty, writes nothing and logs
        // a level-1 line.
        t.terminal.setConfiguration("not a configuration");
        t.online(generation);
        t.editWith([](FormState& form) { form.setValue("V_PwrOffTime", 600); });
        editRound(t);
        EXPECT_EQ(t.rig.dialogs.shown, (std::vector<std::string> { "msg_ResourceEmpty" }));
        EXPECT_EQ(t.commands("XLC"), 0);
        EXPECT_EQ(t.terminal.configuration(), "not a configuration");
        EXPECT_TRUE(std::any_of(t.rig.host.log.begin(), t.rig.host.log.end(),
            [](const LogLine& l) { return l.level == 1 && l.msg.starts_with("config not shown: "); }));
    }
}

TEST(ConfigEditing, AFailedReadShowsTheCancelAndOpensNoEditor)
{
    TransferRig t;
    t.online(20);
    // A silent terminal never answers. The loop ticks at most 200 times until the station gives up
    // waiting.
    t.terminal.config().silent = true;
    t.station.ConfigEditItemClick();
    for (int i = 0; i < 200 && t.station.Mode != WaitOfResponse; ++i)
        t.rig.tick();
    EXPECT_EQ(t.rig.dialogs.shown, (std::vector<std::string> { "msg_TransferCancel" }));
    EXPECT_TRUE(t.dialogs.editorRequests.empty());
}

// A modal dialog serves the event loop; a tick under it could start a reception.
TEST(ConfigEditing, TheStationRestsWhileItsDialogsAreOpen)
{
    TransferRig t;
    t.online(30);
    std::vector<bool> ticking;
    // Records for each dialog whether Timer1 was running while it was open. The editor, the load
    // file dialog and the table file dialog give the three entries.
    t.dialogs.whileShown = [&] { ticking.push_back(t.station.Timer1->isActive()); };
    t.files.whileFileDialog = t.dialogs.whileShown;
    editRound(t);
    t.files.file = ChosenFile { t.rig.folder / "none.cfg", 4 };
    t.station.ConfigLoadItemClick();
    t.station.TabelleLadenItemClick();
    EXPECT_EQ(ticking, (std::vector<bool> { false, false, false }));
    // After the dialogs close, the timer runs again.
    EXPECT_TRUE(t.station.Timer1->isActive());
}

// ---- configuration load

namespace {

struct LoadRig : TransferRig {
    LoadRig()
    {
        online(30);
        rig.host.configPath = rig.folder / "configs/";
        stored = ImageBytes({}, 2);
        // Bytes 16-24 hold the serial number "999999" padded with three 0 bytes. The load must
        // replace it with the terminal's own serial number.
        stored.replace(16, 9, std::string("999999\0\0\0", 9));
        WriteFile(storeFile, stored);
        // Filter index 7 is what the station remembers in Settings after the load.
        files.file = ChosenFile { storeFile, 7 };
    }
    void load()
    {
        station.ConfigLoadItemClick();
        tickUntilStatus();
    }

    const std::string storeFile = rig.folder / "stored/store.cfg";
    const std::string prepared = rig.folder / "stored/storetmp";
    std::string stored;
};

} // namespace

TEST(ConfigLoad, SendsThePreparedFileWithTheTerminalsSerialNumber)
{
    LoadRig t;
    t.load();
    ASSERT_EQ(t.files.openRequests.size(), 1u);
    EXPECT_EQ(t.files.openRequests[0].Title, "dlg_LoadConfig");
    EXPECT_EQ(t.files.openRequests[0].Filter, ChildOpenFilter);
    EXPECT_EQ(t.files.openRequests[0].FilterIndex, 4);
    EXPECT_EQ(t.files.openRequests[0].InitialDir, t.rig.folder / "configs/");

    // The prepared copy, storetmp, carries the terminal's serial number "123456". It is what the
    // terminal receives and what Config_File points to.
    std::string expected = t.stored;
    expected.replace(16, 9, std::string("123456\0\0\0", 9));
    EXPECT_EQ(ReadFile(t.prepared), expected);
    EXPECT_EQ(ReadFile(t.storeFile), t.stored) << "the chosen file stays as it was";
    EXPECT_EQ(t.terminal.configuration(), expected);
    EXPECT_EQ(t.station.Config_File, t.prepared);
    EXPECT_EQ(t.station.Settings.ConfigFilterIndex, 7);
    // The configuration folder moves to the folder of the chosen file.
    EXPECT_EQ(t.rig.host.configPath, t.rig.folder / "stored/");
    // The data memory is cleared before the configuration goes.
    const std::vector<std::string> sent(t.terminal.commands().begin(), t.terminal.commands().end());
    const auto t1 = std::find(sent.begin(), sent.end(), "T1");
    const auto clr = std::find(sent.begin(), sent.end(), "CLRMEM");
    const auto xlc = std::find(sent.begin(), sent.end(), "XLC");
    ASSERT_NE(xlc, sent.end());
    // T1 comes first, then CLRMEM, then XLC, so the memory is cleared before the image goes.
    EXPECT_TRUE(t1 < clr && clr < xlc);
    EXPECT_TRUE(t.logged(4, "table/config loaded"));
}

TEST(ConfigLoad, TheStartFolderFollowsTheLastConfigurationFile)
{
    LoadRig t;
    // The start folder is the folder of Config_File, not configPath.
    t.station.Config_File = t.rig.folder / "last/Config.tmp";
    t.load();
    EXPECT_EQ(t.files.openRequests.at(0).InitialDir, t.rig.folder / "last/");
}

TEST(ConfigLoad, NothingReachesTheTerminalWithoutAFileReadyToGo)
{
    struct Case {
        const char* what;
        std::function<void(LoadRig&)> setUp;
        int messages;
    };
    // A file truncated to 150 bytes is refused because the default blocks need 12 + 63 + 87 + 5 +
    // 16 = 183. "older than the one read" puts Typ 5 in the work file against Typ 2 in the stored
    // file, and answers No.
    const Case cases[] = {
        { "password refused", [](LoadRig& t) { t.rig.host.passwordGiven = false; }, 0 },
        { "dialog cancelled", [](LoadRig& t) { t.files.file.reset(); }, 0 },
        { "records kept",
            [](LoadRig& t) {
                t.terminal.addRecords(2);
                t.rig.tick(3);
                t.rig.dialogs.answer = TModalResult::mrCancel;
            },
            1 },
        { "a text file", [](LoadRig& t) { WriteFile(t.storeFile, RecordText(SampleRecord())); }, 1 },
        { "a block past the end", [](LoadRig& t) { WriteFile(t.storeFile, t.stored.substr(0, 150)); }, 1 },
        { "missing", [](LoadRig& t) { std::filesystem::remove(t.storeFile); }, 1 },
        { "older than the one read, declined",
            [](LoadRig& t) {
                std::string newer = t.stored;
                newer[15] = 5;
                WriteFile(t.workFile(), newer);
                t.rig.dialogs.answer = TModalResult::mrNo;
            },
            1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadRig t;
        c.setUp(t);
        const std::string held = t.terminal.configuration();
        t.terminal.clearCommands();
        t.load();
        // None of the three load commands goes out, no prepared file is left, and the terminal
        // keeps its configuration.
        EXPECT_EQ(t.commands("T1") + t.commands("CLRMEM") + t.commands("XLC"), 0);
        EXPECT_FALSE(FileExists(t.prepared));
        EXPECT_EQ(t.terminal.configuration(), held);
        EXPECT_EQ(static_cast<int>(t.rig.dialogs.shown.size()), c.messages);
    }
}

// ---- USB: the same port members, the USB back end behind them

TEST(ConfigTransferOverUsb, ReadAndWriteGoThroughTheUsbPort)
{
    StationRig rig;
    RecordingBackends usbBackends;
    // A USB child with no COM port number. Its port members lead to the recording USB back end.
    auto usb = TMDIChild::CreateUSB(rig.loop, rig.host, rig.dialogs, usbBackends, -1, "USB\\0001");
    usb->ComPort->SetOpen(true);
    usb->Timer1->setEnabled(true);
    usb->LowerVersion = 30;
    // The scripted editor reports OK with a file, so the read leads on to a write.
    rig.host.configDialogsScript.editor = [](const ConfigEditorRequest& r) {
        return ConfigEditorResult { std::nullopt, TModalResult::mrOk, r.DefaultDialogConfigPath };
    };

    usb->SetMode(StartConfigRead);
    rig.tick();
    RecordingUsbPort& port = *usbBackends.usb;
    // The read command goes out with a CR, and the reception goes to the host's configuration
    // file.
    EXPECT_EQ(port.written, "XDC\r");
    EXPECT_EQ(port.filename, rig.host.ConfigFileName());
    EXPECT_EQ(usb->Mode, ConfigRead);
    // onFinish(0) stands for the USB transfer ending with result 0, which moves the station on.
    port.onFinish(0);
    EXPECT_EQ(usb->Mode, StartConfigWrite) << "the editor confirmed a change";

    port.written.clear();
    rig.tick();
    EXPECT_EQ(port.written, "XLC\r");
    EXPECT_EQ(usb->Mode, ConfigWrite);
    // The write starts exactly one USB transmission.
    EXPECT_EQ(std::count(usbBackends.journal.begin(), usbBackends.journal.end(), "usb:StartTransmit"), 1);
    port.onFinish(0);
    EXPECT_EQ(usb->Mode, WaitOfResponse);
}
