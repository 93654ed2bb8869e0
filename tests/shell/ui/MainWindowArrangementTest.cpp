// The arrangement of station windows on real MDI sub-windows: the tile grid takes its columns
// from the main window's outer width and each window's own size; cascading keeps every window's
// size; a USB arrival in free mode is centred between the bars.

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QStatusBar>

#include <memory>
#include <set>
#include <vector>

#include "platform/VirtualLoop.h"
#include "shell/MainFormFakes.h"
#include "shell/TMainForm.h"
#include "shell/ui/MainFormWindow.h"
#include "shell/ui/StationSubWindow.h"
#include "support/TempDir.h"
#include "support/WidgetsApp.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// A station view with no menus and commands that do nothing, giving the framed station a view with
// no side effects.
class NoMenuView final : public StationView {
public:
    QList<QMenu*> menus() const override { return {}; }
    void activated() override { }
    void receiveCommand() override { }
    void statusPageCommand() override { }
    void dataPageCommand() override { }
    void cmdPageCommand() override { }
};

// A fake station shown in a real sub-window of the given outer size.
class FramedStation final : public FakeStation {
public:
    // Puts a fake station into a real sub-window of the main window, so arrangement code moves
    // actual MDI geometry.
    FramedStation(
        std::shared_ptr<FakeStationState> state, std::vector<std::string>& journal, MainFormWindow& main, QSize outer)
        : FakeStation(std::move(state), journal)
        , frame_(new StationSubWindow(*this, view_, new QWidget))
    {
        main.addStationWindow(frame_);
        // The outer size is fixed after the frame joins the main window; the tests expect 300 by
        // 200 wherever a window is placed.
        frame_->setFixedSize(outer);
    }
    ~FramedStation() override { delete frame_; }
    // Position and movement both go through the sub-window, so the form reads and moves real
    // geometry.
    WindowBounds Bounds() const override { return frame_->bounds(); }
    void MoveTo(int left, int top) override { frame_->move(left, top); }

private:
    NoMenuView view_;
    StationSubWindow* frame_;
};

class FramedFactory final : public StationFactory {
public:
    explicit FramedFactory(MainFormWindow& main)
        : main_(main)
    { }
    // A plain station gets no number and no ID; a USB station gets the number and ID passed in.
    // Both share the journal and the current outer size.
    std::unique_ptr<StationHandle> CreateStation(TMainForm&) override { return make(false, 0, ""); }
    std::unique_ptr<StationHandle> CreateUSB(TMainForm&, int no, const std::string& ID) override
    {
        return make(true, no, ID);
    }
    QSize outer { 300, 200 };
    std::vector<std::string> journal;

private:
    std::unique_ptr<StationHandle> make(bool usb, int no, const std::string& id)
    {
        auto state = std::make_shared<FakeStationState>();
        state->usb = usb;
        state->StationsNr = no;
        state->USBId = id;
        return std::make_unique<FramedStation>(state, journal, main_, outer);
    }
    MainFormWindow& main_;
};

class MainWindowArrangement : public ::testing::Test {
protected:
    // The widgets application is set up before any member widget is created.
    MainWindowArrangement() { WidgetsApp(); }
    ~MainWindowArrangement() override { window->release(); }

    void start(int stations, const std::string& mainWnd)
    {
        // Writes a 700 by 500 main window with the given station count, then the extra [MainWnd]
        // lines such as WndMode.
        WriteFile(root / "prog/Talvix5.ini",
            "[MainWnd]\nVersion=500\nLogLevel=0\nXPos=0\nYPos=0\nWidth=700\nHeight=500\nChildNo="
                + std::to_string(stations) + "\n" + mainWnd);
        // The factory needs the window and the form needs both, so they are created in this order.
        // The form is created and shown before the window appears, and pending events are then
        // processed so geometry has settled.
        window = std::make_unique<MainFormWindow>();
        factory = std::make_unique<FramedFactory>(*window);
        form = std::make_unique<TMainForm>(
            MainFormServices { loop, messages, boxTexts, passwords, options, files, processes, *window, *factory },
            root / "prog", "");
        window->attach(*form, help);
        ASSERT_TRUE(form->FormCreate());
        form->FormShow();
        window->show();
        ProcessEvents();
    }
    // Indices follow subWindowList, which here is the order in which the stations were created.
    QPoint origin(int i) const { return window->mdiArea().subWindowList().at(i)->pos(); }
    QSize size(int i) const { return window->mdiArea().subWindowList().at(i)->size(); }

    TempDir root;
    VirtualLoop loop;
    RecordingMessages messages;
    MessageBoxTexts boxTexts;
    ScriptedPasswordView passwords;
    ScriptedOptionsView options;
    ScriptedFileDialogs files;
    RecordingProcesses processes;
    NoHelpCommands help;
    std::unique_ptr<MainFormWindow> window;
    std::unique_ptr<FramedFactory> factory;
    std::unique_ptr<TMainForm> form;
};

TEST_F(MainWindowArrangement, FourStationsOf300PixelsTileInTwoColumnsOfA700PixelWindow)
{
    start(4, "WndMode=0\n");
    // The saved width is the window's own; the grid takes the width with the frame.
    window->resize(700 - (window->frameGeometry().width() - window->width()), 500);
    ProcessEvents();
    ASSERT_EQ(window->frameGeometry().width(), 700);
    form->miTileClick();
    ASSERT_TRUE(form->miTileChecked());
    // Sub-windows in the order they were made: stations 1 to 4, in cells 0 to 3.
    const QPoint cells[] = { { 0, 0 }, { 300, 0 }, { 0, 200 }, { 300, 200 } };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(origin(i), cells[i]) << "station " << i + 1;
        EXPECT_EQ(size(i), QSize(300, 200));
    }
    SavePicture(*window, "tiled-stations");

    // A wider window gets more columns at the next tiling.
    window->resize(1300, 500);
    ProcessEvents();
    // The first click turns tiling off because it is still on; the second tiles again with the new
    // width.
    form->miTileClick(); // off
    form->miTileClick(); // on again
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(origin(i), QPoint(300 * i, 0)) << "station " << i + 1;
}

TEST_F(MainWindowArrangement, CascadingKeepsEveryWindowsSize)
{
    start(3, "WndMode=0\n");
    form->miCascadeClick();
    ASSERT_TRUE(form->miCascadeChecked());
    // Equal positions collapse in the set, so three entries mean three distinct places.
    std::set<std::pair<int, int>> places;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(size(i), QSize(300, 200));
        places.insert({ origin(i).x(), origin(i).y() });
    }
    EXPECT_EQ(places.size(), 3u) << "each window has a place of its own";
}

TEST_F(MainWindowArrangement, AUsbArrivalInFreeModeIsCentredBetweenTheBars)
{
    start(0, "WndMode=0\n");
    // With no stations at start, the USB arrival makes the only sub-window, index 0.
    form->OnUSBArrival("USB-A");
    const ClientArea client = window->Client();
    EXPECT_EQ(client.Width, window->mdiArea().width());
    EXPECT_EQ(client.Height - client.SpeedBarHeight - client.StatusBarHeight, window->mdiArea().height());
    // Centred in the MDI area: a client 700 wide puts the window at x (700 - 300) / 2 = 200.
    EXPECT_EQ(origin(0), QPoint((client.Width - 300) / 2, (window->mdiArea().height() - 200) / 2));
}

} // namespace
