// Function groups as the windows show them: a station's phase enables exactly the station menu
// items, panels and main window buttons of its group, and only the active station reaches the
// main window's buttons. The expected sets are written out from the group table as designed.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <set>

#include "station/FunctionGroups.h"
#include "station/ui/WindowedRig.h"

using namespace talvix;
using namespace talvix::test;

namespace {

using Names = std::set<std::string>;

// Whether the control of that name is usable, wherever it lives.
bool enabled(const WindowedRig& rig, int ChildNo, const std::string& name, bool mainWindow)
{
    const QString objectName = QString::fromStdString(name);
    if (mainWindow)
        return rig.speedButton(name.c_str())->isEnabled();
    QObject* control = rig.stationWindow(ChildNo).findChild<QObject*>(objectName);
    // QMenu is also a QWidget, so it is checked first; otherwise the widget's own state would be
    // read instead of the state of the menu item that opens it.
    if (auto* menu = qobject_cast<QMenu*>(control))
        return menu->menuAction()->isEnabled();
    if (auto* item = qobject_cast<QAction*>(control))
        return item->isEnabled();
    if (auto* widget = qobject_cast<QWidget*>(control))
        return widget->isEnabled();
    // A name that is found nowhere fails the test and counts as disabled.
    ADD_FAILURE() << "no control " << name;
    return false;
}

// station and mainWindow list the names that must be enabled in this phase; every other name in
// the group table must be disabled.
struct Phase {
    const char* name;
    TMode mode;
    Names station;
    Names mainWindow;
};

TEST(FunctionGroupWindow, EachPhaseEnablesExactlyItsControls)
{
    // "always" holds only for phases built with `with`; the utilities and options pages enable
    // none of these items.
    const Names always { "FileItems", "DateiOpenItem", "GeneralItem", "HelpItems", "HelpAboutItem" };
    // `more` is taken by value, so each phase gets its own copy plus the always set.
    const auto with = [&](Names more) {
        more.insert(always.begin(), always.end());
        return more;
    };
    const Names arranging { "TalvixExitItem", "WindowItems", "WindowCascadeItem", "WindowTileItem", "OptionItems",
        "SioPageItem", "OptionSaveItem" };
    const auto plus = [](Names a, const Names& b) {
        a.insert(b.begin(), b.end());
        return a;
    };
    // The receiving phase leaves only Abbrechen and the always items usable and no main window
    // button; on both pages the only usable controls are StatusDlgBtn and ExitBtn.
    const Phase phases[] = {
        { "offline", OffLine, with(plus(arranging, { "miAddSerialPort", "miDeleteSerialPort", "DataPageItem" })),
            { "DataDlgBtn", "ExitBtn" } },
        { "online", Status,
            with(plus(arranging,
                { "DataPageItem", "CmdPageItems", "UpdateItem", "TabelleLadenItem", "ConfigEditItem", "ConfigLoadItem",
                    "B_SNr", "B_Rec", "ReceiveItem" })),
            { "ReceiveBtn", "DataDlgBtn", "CmdDlgBtn", "ExitBtn" } },
        { "receiving", DataReceive, with({ "AbbrechenItem" }), {} },
        { "utilities page", CmdPageMode, {}, { "StatusDlgBtn", "ExitBtn" } },
        { "options page", DataPageMode, {}, { "StatusDlgBtn", "ExitBtn" } },
        { "port error", ComError, with(arranging), {} },
    };
    // Two stations, with station 1 active, so station 1's mode drives the main window buttons.
    WindowedRig rig(2);
    rig.start();
    rig.activate(1);
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        WindowedRig::engine(rig.station(1)).SetMode(phase.mode);
        // Each row is checked both ways: a name in the expected set must be enabled, any other
        // must be disabled.
        for (const FunctionGroupRow& row : functionGroupTable()) {
            const std::string name(row.name);
            const Names& expected = row.mainWindow ? phase.mainWindow : phase.station;
            EXPECT_EQ(enabled(rig, 1, name, row.mainWindow), expected.count(name) == 1) << name;
        }
    }
}

TEST(FunctionGroupWindow, OnlyTheActiveStationReachesTheSpeedButtons)
{
    WindowedRig rig(2);
    rig.start();
    rig.activate(1);
    WindowedRig::engine(rig.station(1)).SetMode(Status);
    ASSERT_TRUE(rig.speedButton("ReceiveBtn")->isEnabled());

    // A mode change on an inactive station leaves the main window buttons as the active station
    // set them.
    WindowedRig::engine(rig.station(2)).SetMode(DataReceive);
    EXPECT_TRUE(rig.speedButton("ReceiveBtn")->isEnabled()) << "station 2 is not the active one";

    // Activation applies the group of the station's mode again.
    rig.activate(2);
    EXPECT_FALSE(rig.speedButton("ReceiveBtn")->isEnabled());
    EXPECT_TRUE(rig.stationWindow(2).stationMenus().AbbrechenItem->isEnabled());
    // Going back to station 1 gives its Status group back to the buttons.
    rig.activate(1);
    EXPECT_TRUE(rig.speedButton("ReceiveBtn")->isEnabled());
}

} // namespace
