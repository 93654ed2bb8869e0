// The station windows inside the main window: adding them, following the current one (menu
// bar, logic, speed buttons) and the list of stations in the "&Station" menus.
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "shell/ui/MainFormWindow.h"
#include "shell/ui/SpeedPanel.h"
#include "shell/ui/StationSubWindow.h"

namespace talvix {
namespace {

// Marks the items listStations adds, so the next listing replaces them.
constexpr const char* StationListItem = "talvixStationListItem";

} // namespace

void MainFormWindow::addStationWindow(StationSubWindow* window)
{
    mdi_->addSubWindow(window);
    for (QMenu* menu : window->view().menus())
        if (menu->objectName() == "WindowItems")
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { listStations(*menu); });
    // A station that goes leaves another one current, or none.
    connect(
        window, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &MainFormWindow::showCurrentMenus); });
    window->show();
    window->fitToContent();
    mdi_->setActiveSubWindow(window);
    showCurrentMenus();
}

StationSubWindow* MainFormWindow::currentStation() const
{
    return qobject_cast<StationSubWindow*>(mdi_->currentSubWindow());
}

// Null when the main window itself was deactivated: the current station stays what it was.
void MainFormWindow::subWindowActivated(QMdiSubWindow* window)
{
    if (auto* station = qobject_cast<StationSubWindow*>(window)) {
        if (form_)
            form_->StationActivated(station->station());
        station->view().activated();
    }
    showCurrentMenus();
}

void MainFormWindow::showCurrentMenus()
{
    const StationSubWindow* current = currentStation();
    const QList<QMenu*> menus = current ? current->view().menus() : menus_.bar();
    QMenuBar* bar = menuBar();
    QList<QAction*> wanted;
    for (QMenu* menu : menus)
        wanted << menu->menuAction();
    if (bar->actions() != wanted) {
        bar->clear();
        for (QMenu* menu : menus)
            bar->addMenu(menu);
    }
    if (!current)
        speed_->disableAll();
}

void MainFormWindow::listStations(QMenu& windowItems)
{
    for (QAction* item : windowItems.actions())
        if (item->property(StationListItem).toBool())
            delete item;
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
    if (windows.isEmpty())
        return;
    QAction* separator = windowItems.addSeparator();
    separator->setProperty(StationListItem, true);
    const QMdiSubWindow* current = mdi_->currentSubWindow();
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        QAction* item = windowItems.addAction(QString("&%1 %2").arg(++number).arg(window->windowTitle()));
        item->setProperty(StationListItem, true);
        item->setCheckable(true);
        item->setChecked(window == current);
        connect(item, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(window)] {
            if (window)
                mdi_->setActiveSubWindow(window);
        });
    }
}

void MainFormWindow::setControlEnabled(const QString& name, bool enabled)
{
    if (QToolButton* button = speed_->button(name))
        button->setEnabled(enabled);
}

// Each acts on the current station; with none there is nothing to do.
void MainFormWindow::speedButtonClicked(const QString& name)
{
    if (name == "ExitBtn") {
        close();
        return;
    }
    if (name == "HelpBtn") {
        if (help_)
            help_->contents();
        return;
    }
    StationSubWindow* current = currentStation();
    if (!current)
        return;
    StationView& view = current->view();
    if (name == "ReceiveBtn")
        view.receiveCommand();
    else if (name == "StatusDlgBtn")
        view.statusPageCommand();
    else if (name == "DataDlgBtn")
        view.dataPageCommand();
    else if (name == "CmdDlgBtn")
        view.cmdPageCommand();
}

} // namespace talvix
