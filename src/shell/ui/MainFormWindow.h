#pragma once
// The main window TMainForm shows itself in: a QMainWindow with the main menu, the speed bar
// SpeedPanel, the MDI area of the station windows with the two large labels behind them, and
// the status bar Panel1 (StatusLine with the hint of the control under the mouse, the data file
// size TlvDatSizePanel). It implements what the logic asks of its window (MainWindowView) and
// hands every user command to the logic; it keeps no state of its own beyond what is shown.
//
// The menu bar shows the main menu while no station window is the current one, else the
// current station's own menu. The current station window is the logic's active station: each
// activation is reported to it (StationActivated) and re-applies the station's function group,
// which enables the speed buttons. The window's position and size are reported on every move
// and resize; restoring the minimised window, and showing it from the tray, asks for the
// password first. Closing runs the logic's FormClose once, then formClosed() is emitted.

#include <QMainWindow>

#include "shell/HelpCommands.h"
#include "shell/MainWindowView.h"
#include "shell/TMainForm.h"
#include "shell/ui/MainMenus.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace talvix {

class SpeedPanel;
class StationSubWindow;
class TrayIcon;

class MainFormWindow final : public QMainWindow, public MainWindowView {
    Q_OBJECT
public:
    MainFormWindow();
    ~MainFormWindow() override;

    // The logic and the help commands, before the logic's FormCreate; both outlive the window.
    void attach(TMainForm& form, HelpCommands& help);
    // After the logic's FormCreate: the catalogue's captions and hints.
    void captionControls();
    // Nothing is reported to the logic any more: it is about to go without FormClose.
    void release();

    // MainWindowView.
    void SetBounds(const WindowBounds& bounds) override;
    ClientArea Client() const override;
    int OuterWidth() const override;
    void Cascade() override;
    void ActivateTrayIcon() override;
    void HideApplication() override;

    // The station windows. A new one becomes the current window.
    void addStationWindow(StationSubWindow* window);
    StationSubWindow* currentStation() const;
    // The speed buttons (ReceiveBtn ...) by their names; other names are ignored.
    void setControlEnabled(const QString& name, bool enabled);
    // TlvDatSizePanel: the data file size and its hint.
    void setDataFileSize(const QString& caption, const QString& hint);
    // Shows or hides the application as the tray's Show/Hide item does; showing asks for the
    // password.
    void toggleShown();

    QMdiArea& mdiArea() const { return *mdi_; }
    const MainMenus& mainMenus() const { return menus_; }

signals:
    void formClosed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildLayout();
    void connectMainMenu();
    void subWindowActivated(QMdiSubWindow* window);
    void showCurrentMenus();
    void listStations(QMenu& windowItems);
    void speedButtonClicked(const QString& name);
    void reportBounds();
    void placeLabels();
    void showFromTray();

    TMainForm* form_ = nullptr;
    HelpCommands* help_ = nullptr;
    MainMenus menus_;
    SpeedPanel* speed_;
    QMdiArea* mdi_;
    QLabel* Label1_;
    QLabel* Label2_;
    QLabel* StatusLine_;
    QLabel* TlvDatSizePanel_;
    TrayIcon* tray_;
    bool closed_ = false;
    bool askingPassword_ = false;
};

} // namespace talvix
