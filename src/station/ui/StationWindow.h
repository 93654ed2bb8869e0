#pragma once
// A station's window: the notebook Book (status, utilities, transfer options, folders and
// directory pages) on AktivPanel, and below it the status panel ChildStatus, which the progress
// bar Gauge1 covers during a transfer, and the data size panel TlvDATSizePanel. Fixed at the
// designed client area of 310 x 192 pixels at 96 dpi, scaled with the screen.
//
// It holds no station logic: it renders what the engine's presentation holds, hearing of each
// change from the engine, applies the function group the engine hands over to its menu items
// and panels (and, while its station is the active one, to the main window's speed buttons),
// writes the user's edits on the options and utilities pages back into the engine, and passes
// every command on, to the engine or, for the commands that act on the whole program, to the
// host.
//
// Menu commands run from the event loop after the menu has closed, since several of them end
// with this window destroyed (delete station, exit).

#include <QWidget>

#include <functional>
#include <memory>

#include "shell/ui/StationView.h"
#include "station/StationPresentation.h"
#include "station/ui/StationMenus.h"
#include "station/ui/StationWindowHost.h"

class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace talvix {

class CmdPage;
class DataPage;
class DirPage;
class DirectoriesPage;
class Panel;
class StatusPage;
class TMDIChild;
struct TlvDatSizeDisplay;

class StationWindow final : public QWidget, public StationView {
    Q_OBJECT

public:
    StationWindow(TMDIChild& child, std::unique_ptr<StationWindowHost> host, QWidget* parent = nullptr);
    ~StationWindow() override;

    // StationView.
    QList<QMenu*> menus() const override { return menus_.bar(); }
    void activated() override;
    void receiveCommand() override;
    void statusPageCommand() override;
    void dataPageCommand() override;
    void cmdPageCommand() override;

    const StationMenus& stationMenus() const { return menus_; }
    // The designed size, whatever the pages would like: the frame is sized from it.
    QSize sizeHint() const override { return minimumSize(); }

private:
    void buildLayout();
    void SetMenuText();
    void connectMenus();
    void connectPanels();
    void renderAll();
    void render(TViewItem item);
    void renderChildStatus();
    void renderBook();
    void applyFunctionGroup(int group);
    void showSize(const TlvDatSizeDisplay& display);
    // Runs a command; an error it raises is shown instead of ending the program.
    void command(const std::function<void()>& run);
    void onTriggered(QAction* item, std::function<void()> run);
    void onClicked(QPushButton* button, std::function<void()> run);

    TMDIChild& child_;
    std::unique_ptr<StationWindowHost> host_;
    StationMenus menus_;
    QStackedWidget* Book_;
    StatusPage* StatusPage_;
    CmdPage* CmdPage_;
    DataPage* DataPage_;
    DirectoriesPage* DirectoriesPage_;
    DirPage* DirPage_;
    Panel* ChildStatus_;
    QProgressBar* Gauge1_;
    Panel* TlvDATSizePanel_;
};

} // namespace talvix
