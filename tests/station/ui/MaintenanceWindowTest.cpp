// The station window's maintenance parts over a real engine and a real line: the utilities page
// hands its keys, clicks and buttons to the engine, whose commands reach the terminal's end of
// the line; the directory page shows the terminal's directory and asks for the selected file;
// the maintenance menu items start their operations. Pictures of both pages, German and English.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <regex>

#include "station/ui/WindowedRig.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// The terminal's end of the station's line: a listener on this machine that takes the station's
// connection and collects what it writes.
class TerminalEnd {
public:
    // Made before the rig, so it makes the application its listener needs.
    TerminalEnd()
    {
        // The application exists before QTcpServer is used. Listening on loopback without a port
        // number lets the system pick a free port, which port() reports.
        WidgetsApp();
        server_.listen(QHostAddress::LocalHost);
    }
    int port() const { return server_.serverPort(); }
    bool accept()
    {
        // Polls until a connection is waiting or qWaitFor times out, and keeps only the first
        // connection.
        return QTest::qWaitFor([this] {
            if (!socket_ && server_.hasPendingConnections())
                socket_ = server_.nextPendingConnection();
            return socket_ != nullptr;
        });
    }
    // The next count bytes the station wrote (fewer when they do not come).
    std::string take(std::size_t count)
    {
        // A timeout is ignored: the bytes gathered so far are returned, and anything past count
        // stays for the next call. From "S/N:4722\rX", take(9) returns "S/N:4722\r" and keeps "X".
        [[maybe_unused]] const bool arrived = QTest::qWaitFor([&] {
            bytes_ += socket_->readAll().toStdString();
            return bytes_.size() >= count;
        });
        std::string taken = bytes_.substr(0, count);
        bytes_.erase(0, taken.size());
        return taken;
    }
    // Whatever came in the meantime.
    std::string rest()
    {
        // Runs pending events once, so bytes already sent reach the socket, then empties the
        // buffer.
        QApplication::processEvents();
        bytes_ += socket_->readAll().toStdString();
        return std::exchange(bytes_, {});
    }

private:
    QTcpServer server_;
    QTcpSocket* socket_ = nullptr;
    std::string bytes_;
};

// One network station, connected to the terminal's end, online and active; its timers stay off,
// so only the test moves it.
class MaintenanceWindowTest : public ::testing::Test {
protected:
    // The rig connects its one station to this listener's port; line is declared before rig, so it
    // is built and listening first.
    explicit MaintenanceWindowTest(const std::string& languageFile = "data/Talvix5.lng")
        : rig(1, languageFile, "", line.port())
    {
        // connected is set by start() in its member initializer, after rig is built and before
        // this body runs.
        EXPECT_TRUE(connected);
        rig.activate(1);
        // Online, with Rec "0": the serial number test later shows that Rec "3" blocks
        // programming.
        engine.SetMode(Status);
        engine.LowerVersion = 32;
        engine.Rec = "0";
    }

    QStackedWidget& book() const { return *window.findChild<QStackedWidget*>("Book"); }
    // The current page is identified by the object name of the stacked widget's visible child.
    std::string page() const { return book().currentWidget()->objectName().toStdString(); }
    template <class Widget> Widget* control(const char* name) const { return window.findChild<Widget*>(name); }
    // The utilities page as the menu opens it; its clock poll stays off.
    void openCmdPage()
    {
        window.stationMenus().CmdPageItems->trigger();
        ProcessEvents();
        // The clock poll is switched off after opening, so the bytes on the line come only from
        // what the test triggers.
        engine.Timer1->setEnabled(false);
        ASSERT_EQ(page(), "CmdPage");
    }

    // Starts the program; true once the station has connected.
    bool start()
    {
        std::filesystem::create_directories(rig.root / "data");
        rig.start();
        // True only when the listener took a connection and the station then reached OffLine
        // within qWaitFor's wait.
        return line.accept() && QTest::qWaitFor([this] { return WindowedRig::engine(rig.station(1)).Mode == OffLine; });
    }

    TerminalEnd line;
    WindowedRig rig;
    const bool connected = start();
    StationWindow& window = rig.stationWindow(1);
    TMDIChild& engine = WindowedRig::engine(rig.station(1));
    StationPresentation& shown = engine.Presentation;
};

TEST_F(MaintenanceWindowTest, EveryWayToTheUtilitiesPageOpensIt)
{
    struct Way {
        const char* name;
        std::function<void()> take;
    };
    const Way ways[] = {
        { "menu", [this] { window.stationMenus().CmdPageItems->trigger(); } },
        { "speed button", [this] { rig.speedButton("CmdDlgBtn")->click(); } },
        { "serial number panel", [this] { QTest::mouseDClick(control<QLabel>("B_SNr"), Qt::LeftButton); } },
        { "record panel", [this] { QTest::mouseDClick(control<QLabel>("B_Rec"), Qt::LeftButton); } },
    };
    shown.setText(TViewItem::B_SNr, "100001");
    // Each way starts from the status page in Status mode; the serial number panel's text is
    // copied into SNrEdit, and focus goes to CmdOKBtn.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        engine.StatusPageBtn1Click();
        engine.SetMode(Status);
        ASSERT_EQ(page(), "StatusPage");
        way.take();
        ProcessEvents();
        engine.Timer1->setEnabled(false);
        EXPECT_EQ(page(), "CmdPage");
        EXPECT_EQ(engine.Mode, CmdPageMode);
        EXPECT_EQ(control<QLineEdit>("SNrEdit")->text(), "100001");
        EXPECT_EQ(window.focusWidget(), control<QPushButton>("CmdOKBtn"));
    }
}

TEST_F(MaintenanceWindowTest, TheSerialNumberEditTakesDigitsOnlyAndEnterProgramsIt)
{
    shown.setText(TViewItem::B_SNr, "100001");
    shown.setSNrEnabled(true);
    openCmdPage();
    QLineEdit* edit = control<QLineEdit>("SNrEdit");
    EXPECT_EQ(edit->maxLength(), 6);

    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(edit->selectedText(), "100001") << "a click selects the number";
    // The "x" is refused with one message, so "47x11" leaves "4711". Backspace then gives "471",
    // Left moves before the last "1", and Delete gives "47".
    QTest::keyClicks(edit, "47x11");
    EXPECT_EQ(edit->text(), "4711");
    EXPECT_EQ(rig.messages.shown, (std::vector<std::string> { "Nur Ziffern zulässig!" }));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "47") << "keys that only move or edit go to the edit";
    QTest::keyClicks(edit, "22");
    EXPECT_EQ(shown.text(TViewItem::SNrEdit), "4722") << "the edit writes back";
    EXPECT_EQ(rig.messages.shown.size(), 1u);

    // Enter sends "S/N:" plus the number and CR, 9 bytes, and the station waits for the response.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(line.take(9), "S/N:4722\r");
    EXPECT_EQ(edit->text(), "4722") << "Enter goes no further";
    EXPECT_EQ(engine.Mode, WaitOfResponse);

    // A terminal holding data that were not transferred keeps its number.
    engine.SetMode(CmdPageMode);
    // With Rec "3", Enter shows msg_ErrData, and nothing reaches the line.
    engine.Rec = "3";
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(rig.messages.shown.back(), rig.form.GetText("msg_ErrData", ""));
    EXPECT_EQ(line.rest(), "");

    // Disabling the serial number in the presentation disables both the edit and its button.
    shown.setSNrEnabled(false);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(control<QPushButton>("SetSNrBtn")->isEnabled());
}

TEST_F(MaintenanceWindowTest, TheUtilityButtonsSendTheirCommands)
{
    struct Button {
        const char* name;
        std::function<void(TMDIChild&)> setUp;
        std::string sent; // a pattern
        std::size_t length;
        const char* pageAfter;
    };
    // CLRMEM\r (7 bytes) plus S/N:4711\r (9 bytes) makes 16. SETTIM: (7) + day (2) + 12 digits +
    // CR makes 22. T1\rCLRMEM\r is 10 bytes, and CmdOKBtn sends nothing, so take(0) returns at
    // once.
    const Button buttons[] = {
        { "SetSNrBtn", [](TMDIChild&) {}, "S/N:4711\r", 9, "CmdPage" },
        { "SetSNrBtn",
            [](TMDIChild& e) {
                e.Rec = "3";
                e.Fg_DatenSperre = true;
            },
            "CLRMEM\rS/N:4711\r", 16, "CmdPage" },
        { "SetUhrBtn", [](TMDIChild&) {}, "SETTIM:(SO|MO|DI|MI|DO|FR|SA)[0-9]{12}\r", 22, "CmdPage" },
        { "MemClrBtn", [](TMDIChild& e) { e.Fg_T1Set = true; }, "T1\rCLRMEM\r", 10, "StatusPage" },
        { "ClrSperreBtn", [](TMDIChild& e) { e.Fg_T1Set = true; }, "T0\r", 3, "StatusPage" },
        { "CmdOKBtn", [](TMDIChild&) {}, "", 0, "StatusPage" },
    };
    shown.setSNrEnabled(true);
    // Each button starts from the same state: the status page, Status mode, Rec "0", the data lock
    // off and "4711" in the edit.
    for (const Button& button : buttons) {
        SCOPED_TRACE(std::string(button.name) + " " + button.sent);
        engine.StatusPageBtn1Click();
        engine.SetMode(Status);
        engine.Rec = "0";
        engine.Fg_DatenSperre = false;
        openCmdPage();
        shown.setText(TViewItem::SNrEdit, "4711");
        button.setUp(engine);
        control<QPushButton>(button.name)->click();
        ProcessEvents();
        const std::string sent = line.take(button.length);
        // regex_match must match the whole string, so extra or missing bytes fail; rest() must
        // then be empty.
        EXPECT_TRUE(std::regex_match(sent, std::regex(button.sent))) << sent;
        EXPECT_EQ(line.rest(), "");
        EXPECT_EQ(page(), button.pageAfter);
        // After every button, the T1 flag is cleared again.
        EXPECT_FALSE(engine.Fg_T1Set);
    }
    EXPECT_TRUE(rig.messages.shown.empty());
}

TEST_F(MaintenanceWindowTest, TheDirectoryPageShowsTheTreeAndFetchesTheSelectedFile)
{
    auto* tree = control<QTreeWidget>("DirTree");
    EXPECT_EQ(tree->topLevelItemCount(), 0) << "nothing read yet";
    // The literal is split so the hex escape \xDC stops before F, which is itself a hex digit. The
    // tree shows the Windows-1252 byte as Ü.
    shown.setDirTree({ "100001",
        { "DIR.SYS", "DATA.DAT",
            "PR\xDC"
            "F.TXT" } }); // Windows-1252 from the terminal: "Ü"
    shown.setBook(TBookPage::DirPage);
    EXPECT_EQ(page(), "DirPage");
    EXPECT_EQ(window.focusWidget(), control<QPushButton>("DirOkBtn"));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), "100001");
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(2)->text(0), QString::fromUtf8("PRÜF.TXT"));

    // Nothing, or the root, selected: no file is asked for.
    QAction* copy = window.findChild<QAction*>("miCopy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), "Copy");
    // Neither an empty selection nor the root asks for a file, so the mode stays Status.
    for (QTreeWidgetItem* selected : { static_cast<QTreeWidgetItem*>(nullptr), root }) {
        tree->setCurrentItem(selected);
        copy->trigger();
        ProcessEvents();
        EXPECT_EQ(engine.Mode, Status);
    }
    tree->setCurrentItem(root->child(2));
    copy->trigger();
    ProcessEvents();
    EXPECT_EQ(engine.Mode, ReadDir);
    // 12 bytes: "XD:" (3), the eight raw bytes of the name with 0xDC as one byte, and CR.
    EXPECT_EQ(line.take(12),
        "XD:PR\xDC"
        "F.TXT\r")
        << "the name as the terminal listed it";
    // Aborts the read, so the later steps start from a station that is not reading.
    engine.AbbrechenItemClick();

    shown.setDirTree({ "100002", { "A.DAT" } });
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "100002") << "a new read replaces the tree";
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 1);
    // DirOkBtn leaves the directory page for the status page.
    control<QPushButton>("DirOkBtn")->click();
    EXPECT_EQ(page(), "StatusPage");
}

TEST_F(MaintenanceWindowTest, TheMaintenanceMenuItemsStartTheirOperations)
{
    // These two paths become the InitialDir of their dialogs; no config path is set, so the config
    // dialog's InitialDir is expected to be empty.
    rig.form.Settings().DefaultDialogUpdatePath = "/srv/update/";
    rig.form.Settings().DefaultDialogTablePath = "/srv/tables/";
    struct Item {
        const char* name;
        std::function<void()> check;
    };
    const auto fileDialog = [this](const char* title, const char* folder) {
        // title and folder are copied into the check, which runs after the menu item has been
        // triggered.
        return [=, this] {
            ASSERT_EQ(rig.maintenance.openRequests.size(), 1u);
            EXPECT_EQ(rig.maintenance.openRequests[0].Title, title);
            EXPECT_EQ(rig.maintenance.openRequests[0].InitialDir, folder);
        };
    };
    const Item items[] = {
        { "UpdateItem", fileDialog("Datei auswählen", "/srv/update/") },
        { "TabelleLadenItem", fileDialog("Datei auswählen", "/srv/tables/") },
        { "ConfigLoadItem", fileDialog("Konfigurationsdatei laden", "") },
        { "ConfigEditItem", [this] { EXPECT_EQ(engine.Mode, StartConfigRead); } },
        { "DirectoryItem",
            [this] {
                EXPECT_EQ(engine.Mode, ReadDir);
                EXPECT_EQ(line.take(11), "XD:DIR.SYS\r");
                engine.AbbrechenItemClick();
            } },
    };
    // Each item starts in Status with no recorded open requests; rest() drains any bytes so the
    // next item's take starts from an empty buffer.
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        engine.SetMode(Status);
        rig.maintenance.openRequests.clear();
        window.findChild<QAction*>(item.name)->trigger();
        ProcessEvents();
        item.check();
        line.rest();
    }
}

// The two pages as a user sees them, in both languages.
class MaintenancePagesPicture : public MaintenanceWindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    // "en" picks the English language file; any other parameter picks the German one.
    MaintenancePagesPicture()
        : MaintenanceWindowTest(std::string(GetParam()) == "en" ? "data/en/Talvix5.lng" : "data/Talvix5.lng")
    { }
};

TEST_P(MaintenancePagesPicture, ShowsBothPages)
{
    const std::string language = GetParam();
    shown.setText(TViewItem::B_SNr, "100001");
    shown.setSNrEnabled(true);
    openCmdPage();
    struct Clock {
        const char* panel;
        TViewItem item;
        const char* text;
    };
    // Each clock panel shows exactly the text set on its view item.
    for (const Clock& c : { Clock { "B_DevDate", TViewItem::B_DevDate, "18.03.2024" },
             Clock { "B_DevTime", TViewItem::B_DevTime, "14:30:05" },
             Clock { "B_SysDate", TViewItem::B_SysDate, "18.03.2024" },
             Clock { "B_SysTime", TViewItem::B_SysTime, "14:30:07" } }) {
        shown.setText(c.item, c.text);
        EXPECT_EQ(control<QLabel>(c.panel)->text(), c.text);
    }
    EXPECT_EQ(control<QPushButton>("SetSNrBtn")->text(),
        language == "en" ? QString("Program serial no.") : QString("Serien-Nr. programmieren"));
    // One picture per language, with the language in the file name; the same goes for the
    // directory page below.
    SavePicture(rig.frame(1), "station-window-cmd-page-" + language);

    shown.setDirTree({ "100001", { "DIR.SYS", "DATA.DAT", "ERROR.LOG", "SCAN1.CFG" } });
    shown.setBook(TBookPage::DirPage);
    SavePicture(rig.frame(1), "station-window-dir-page-" + language);
}

INSTANTIATE_TEST_SUITE_P(Languages, MaintenancePagesPicture, ::testing::Values("de", "en"));

} // namespace
