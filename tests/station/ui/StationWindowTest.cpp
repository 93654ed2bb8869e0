// The station window over a real engine: the menu bar follows the current station window, the
// window renders what the engine's presentation holds and writes the user's edits back, and its
// texts come from the language file, German or English.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>

#include "station/ui/WindowedRig.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// Collects each menu's own menu-bar action in menu order, so that a whole QMenuBar::actions() list
// can be compared in one step, order included.
QList<QAction*> menuActions(const QList<QMenu*>& menus)
{
    QList<QAction*> actions;
    for (QMenu* menu : menus)
        actions << menu->menuAction();
    return actions;
}

// Looks up the label by object name anywhere below the window; the tests expect every name they
// pass to exist.
QString shown(const QWidget& window, const char* name)
{
    return window.findChild<QLabel*>(name)->text();
}

TEST(StationWindow, TheMenuBarShowsTheCurrentStationsMenuAndTheMainMenuWithoutOne)
{
    WindowedRig rig(2);
    rig.start();
    QMenuBar* bar = rig.window.menuBar();
    // Switching to 2 and then back to 1 checks that the bar swaps menus in both directions, not
    // only on the first activation.
    for (int station : { 1, 2, 1 }) {
        SCOPED_TRACE(station);
        rig.activate(station);
        EXPECT_EQ(bar->actions(), menuActions(rig.stationWindow(station).menus()));
        EXPECT_EQ(rig.form.ActiveMDIChild(), &rig.station(station)) << "the logic follows the activation";
    }
    SavePicture(rig.window, "station-menu-in-main-window");

    // The "&Station" menu lists the open stations, the current one checked.
    QMenu* windowItems = rig.stationWindow(1).stationMenus().WindowItems;
    // Emitting aboutToShow makes the menu fill its window list as it would just before opening,
    // without showing a popup.
    emit windowItems->aboutToShow();
    QStringList listed;
    // Only the checkable items that name a station count; the appended " *" puts the check state
    // into the compared text.
    for (const QAction* item : windowItems->actions())
        if (item->isCheckable() && item->text().contains("STATION"))
            listed << item->text() + (item->isChecked() ? " *" : "");
    EXPECT_EQ(listed, QStringList({ "&1 STATION #1 *", "&2 STATION #2" }));

    rig.form.CloseStation(rig.station(1));
    rig.form.CloseStation(rig.station(1)); // the former station 2, renumbered
    // Lets the closed subwindows go away and the bar update before the checks; with no station
    // left, the bar falls back to the main menus.
    ProcessEvents();
    EXPECT_TRUE(rig.form.MDIChildren().empty());
    EXPECT_EQ(bar->actions(), menuActions(rig.window.mainMenus().bar()));
    EXPECT_FALSE(rig.speedButton("StatusDlgBtn")->isEnabled());
}

TEST(StationWindow, ShowsWhatTheEngineHolds)
{
    WindowedRig rig(1);
    rig.start();
    StationWindow& window = rig.stationWindow(1);
    TMDIChild& engine = WindowedRig::engine(rig.station(1));
    StationPresentation& p = engine.Presentation;

    EXPECT_EQ(rig.frame(1).windowTitle(), "STATION #1");
    // The expectations follow each setText with no ProcessEvents in between, so the window must
    // update directly when the presentation changes.
    p.setText(TViewItem::B_AP, "SCAN1 1.23");
    p.setText(TViewItem::B_SNr, "100001");
    p.setText(TViewItem::B_Art,
        "MDE \xDC"
        "1"); // Windows-1252 from the terminal: "Ü"
    p.setText(TViewItem::B_Message, "Daten bereit");
    p.setDSVisible(true);
    p.setText(TViewItem::B_DS, "DEC 2.0");
    EXPECT_EQ(shown(window, "B_AP"), "SCAN1 1.23");
    EXPECT_EQ(shown(window, "B_SNr"), "100001");
    EXPECT_EQ(shown(window, "B_Art"), QString::fromUtf8("MDE Ü1"));
    EXPECT_EQ(shown(window, "B_Message"), "Daten bereit");
    // isVisibleTo is measured against the station window, so it holds whether or not the frame
    // itself is on screen; setDSVisible(true) must show both B_DS and Label3.
    EXPECT_TRUE(window.findChild<QLabel*>("B_DS")->isVisibleTo(&window));
    EXPECT_TRUE(window.findChild<QLabel*>("Label3")->isVisibleTo(&window));

    engine.SetStatusPanel("/srv/daten", clGray);
    QLabel* status = window.findChild<QLabel*>("ChildStatus");
    EXPECT_EQ(status->text(), "/srv/daten");
    // clGray must reach the label's WindowText colour as RGB 128, 128, 128.
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(128, 128, 128));

    // A transfer: the progress bar covers the status panel, which shows its text again after.
    auto* gauge = window.findChild<QProgressBar*>("Gauge1");
    // EnableGauge(12) sets the maximum to 12 and setGaugePosition(5) the value to 5;
    // EnableGauge(0) then hides the bar, and the status text set before must still be there.
    engine.EnableGauge(12);
    p.setGaugePosition(5);
    EXPECT_TRUE(gauge->isVisibleTo(&window));
    EXPECT_EQ(gauge->maximum(), 12);
    EXPECT_EQ(gauge->value(), 5);
    SavePicture(rig.frame(1), "station-window-transfer");
    engine.EnableGauge(0);
    EXPECT_FALSE(gauge->isVisibleTo(&window));
    EXPECT_EQ(status->text(), "/srv/daten");

    // Renumbering the station retitles its frame, here from #1 to #3.
    rig.station(1).SetStationTitle(3);
    EXPECT_EQ(rig.frame(1).windowTitle(), "STATION #3");
    SavePicture(rig.frame(1), "station-window-status-page");
}

TEST(StationWindow, StandsAtItsSavedPlaceWhichFollowsTheUsersMoves)
{
    // The extra keys land in the [STATION1] section, so the frame must open at 40, 30 and report
    // that place, with its own size, through Bounds().
    WindowedRig rig(1, "data/Talvix5.lng", "XPos=40\nYPos=30\n");
    rig.start();
    EXPECT_EQ(rig.frame(1).pos(), QPoint(40, 30));
    EXPECT_EQ(rig.station(1).Bounds(), (WindowBounds { 40, 30, rig.frame(1).width(), rig.frame(1).height() }));
    // No events are processed after the move, so Left and Top in the settings must change as the
    // frame moves.
    rig.frame(1).move(120, 70);
    const StationSettings& saved = WindowedRig::engine(rig.station(1)).Settings;
    EXPECT_EQ(std::make_pair(saved.Left, saved.Top), std::make_pair(120, 70));
}

TEST(StationWindow, TheTransferOptionsPageShowsAndTakesTheSettings)
{
    WindowedRig rig(1);
    rig.start();
    rig.activate(1);
    StationWindow& window = rig.stationWindow(1);
    TMDIChild& engine = WindowedRig::engine(rig.station(1));
    // The settings are set before the page opens, so the page must read them when it is shown;
    // clearing modify means only the clicks below can set it again.
    engine.Settings.ZielDateiGroup = 1;
    engine.Settings.AutoRecBox = true;
    engine.modify = false;

    window.stationMenus().DataPageItem->trigger();
    ProcessEvents();
    auto* book = window.findChild<QStackedWidget*>("Book");
    ASSERT_EQ(book->currentWidget()->objectName(), "DataPage");
    EXPECT_EQ(engine.Mode, DataPageMode);
    EXPECT_TRUE(window.findChild<QRadioButton*>("ZielDateiGroup1")->isChecked());
    EXPECT_TRUE(window.findChild<QCheckBox*>("AutoRecBox")->isChecked());
    SavePicture(rig.frame(1), "station-window-data-page");

    // AutoRecBox starts checked, so this click turns the setting from true to false.
    window.findChild<QCheckBox*>("AutoRecBox")->click();
    window.findChild<QRadioButton*>("NachReceiveGroup1")->click();
    EXPECT_FALSE(engine.Settings.AutoRecBox);
    EXPECT_EQ(engine.Settings.NachReceiveGroup, 1);
    EXPECT_TRUE(engine.modify);

    // OK must leave the data page for the status page and move the engine out of DataPageMode.
    window.findChild<QPushButton*>("DataOKBtn")->click();
    EXPECT_EQ(book->currentWidget()->objectName(), "StatusPage");
    EXPECT_NE(engine.Mode, DataPageMode);
}

TEST(StationWindow, TheFoldersPageWritesTheEditsBack)
{
    WindowedRig rig(1);
    rig.start();
    StationWindow& window = rig.stationWindow(1);
    TMDIChild& engine = WindowedRig::engine(rig.station(1));
    window.stationMenus().DirectoriesItem->trigger();
    ProcessEvents();
    ASSERT_EQ(window.findChild<QStackedWidget*>("Book")->currentWidget()->objectName(), "DirectoriesPage");
    auto* name = window.findChild<QLineEdit*>("EditDataFileName");
    EXPECT_EQ(name->text().toStdString(), engine.Settings.EditDataFileName);
    SavePicture(rig.frame(1), "station-window-folders-page");
    // selectAll makes the typed keys replace the old name; the setting must then hold the whole
    // new text.
    name->selectAll();
    QTest::keyClicks(name, "liste-###.txt");
    EXPECT_EQ(engine.Settings.EditDataFileName, "liste-###.txt");
}

// The texts expected for one language file, as UTF-8 so that umlauts compare correctly through
// QString::fromUtf8.
struct Language {
    const char* file;
    const char* fileMenu;
    const char* receiveItem;
    const char* autoRec;
    const char* receiveHint;
};

TEST(StationWindow, TextsComeFromTheLanguageFile)
{
    for (const Language& l : {
             Language { "data/Talvix5.lng", "&Datei", "&Daten lesen", "autom. Empfang", "Datenempfang" },
             Language { "data/en/Talvix5.lng", "&File", "&Read data", "auto. receive", "Receive data" },
         }) {
        SCOPED_TRACE(l.file);
        WindowedRig rig(1, l.file);
        rig.start();
        const StationWindow& window = rig.stationWindow(1);
        EXPECT_EQ(window.stationMenus().FileItems->title(), QString::fromUtf8(l.fileMenu));
        EXPECT_EQ(window.stationMenus().ReceiveItem->text(), QString::fromUtf8(l.receiveItem));
        EXPECT_EQ(window.findChild<QCheckBox*>("AutoRecBox")->text(), QString::fromUtf8(l.autoRec));
        QToolButton* receive = rig.speedButton("ReceiveBtn");
        EXPECT_EQ(receive->toolTip(), QString::fromUtf8(l.receiveHint));
        EXPECT_EQ(receive->accessibleName(), QString::fromUtf8(l.receiveHint)) << "an icon-only button is named";
        // Nothing the windows show is left at the lookup's default.
        for (const QWidget* w : { static_cast<const QWidget*>(&rig.window), static_cast<const QWidget*>(&window) }) {
            for (const QAction* a : w->findChildren<QAction*>())
                EXPECT_FALSE(a->text().contains("unnown")) << a->objectName().toStdString();
            for (const QLabel* label : w->findChildren<QLabel*>())
                EXPECT_FALSE(label->toolTip().contains("unnown") || label->text().contains("unnown"))
                    << label->objectName().toStdString();
            for (const QAbstractButton* b : w->findChildren<QAbstractButton*>())
                EXPECT_FALSE(b->text().contains("unnown") || b->toolTip().contains("unnown"))
                    << b->objectName().toStdString();
            for (const QGroupBox* g : w->findChildren<QGroupBox*>())
                EXPECT_FALSE(g->title().contains("unnown")) << g->objectName().toStdString();
        }
        // Character 5 is 'e' only in "data/en/Talvix5.lng"; in "data/Talvix5.lng" it is 'T', so
        // that picture is named "main-window-de".
        SavePicture(rig.window, std::string("main-window-") + (l.file[5] == 'e' ? "en" : "de"));
    }
}

} // namespace
