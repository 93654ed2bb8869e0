// The frame of the main window: layout, what the logic asks of it, the main menu's commands,
// the status line, the tray and closing. The station windows' side is in
// MainFormWindowStations.cpp.
#include "shell/ui/MainFormWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/SettingsLayout.h"
#include "shell/ui/Captions.h"
#include "shell/ui/Icons.h"
#include "shell/ui/SpeedPanel.h"
#include "shell/ui/TrayIcon.h"

namespace talvix {
namespace {

// The width of TlvDatSizePanel at 96 dpi.
constexpr int SizePanelWidth = 92;

} // namespace

// The menus are built in the initialiser list; buildLayout ends with showCurrentMenus, which puts
// them into the menu bar. The tray gets a callback that asks whether the window is visible at that
// moment.
MainFormWindow::MainFormWindow()
    : menus_(BuildMainMenus(this))
    , tray_(new TrayIcon(this, [this] { return isVisible(); }))
{
    setObjectName("TMainForm");
    setWindowTitle(ApplicationTitle);
    setWindowIcon(ProgramIcon());
    buildLayout();
    connect(tray_, &TrayIcon::toggleRequested, this, &MainFormWindow::toggleShown);
    // Closing from the tray goes through close(), so closeEvent runs the same single shutdown as
    // the menu's exit.
    connect(tray_, &TrayIcon::closeRequested, this, &QWidget::close);
}

MainFormWindow::~MainFormWindow()
{
    // Destroying the sub-windows afterwards then no longer reaches subWindowActivated or the
    // logic.
    release();
}

void MainFormWindow::release()
{
    // Every report guarded by form_ (bounds, password, FormClose) stops, and disconnecting the MDI
    // area ends the subWindowActivated calls.
    form_ = nullptr;
    mdi_->disconnect(this);
}

void MainFormWindow::buildLayout()
{
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    speed_ = new SpeedPanel(central);
    connect(speed_, &SpeedPanel::clicked, this, &MainFormWindow::speedButtonClicked);
    column->addWidget(speed_);
    mdi_ = new QMdiArea(central);
    mdi_->setObjectName("ClientArea");
    column->addWidget(mdi_, 1);
    setCentralWidget(central);
    connect(mdi_, &QMdiArea::subWindowActivated, this, &MainFormWindow::subWindowActivated);

    // Behind the station windows; never translated.
    QFont large("Arial");
    large.setPixelSize(21);
    // The labels are children of the viewport, not sub-windows; lower() puts them below the
    // sub-windows, and adjustSize fixes their sizes once, before placeLabels relies on them.
    Label1_ = new QLabel(QString::fromUtf8("Bitte das Erfassungsgerät"), mdi_->viewport());
    Label1_->setObjectName("Label1");
    Label2_ = new QLabel(QString::fromUtf8("anschließen"), mdi_->viewport());
    Label2_->setObjectName("Label2");
    for (QLabel* label : { Label1_, Label2_ }) {
        label->setFont(large);
        label->adjustSize();
        label->lower();
    }
    // Resizes of the viewport reach eventFilter, which centres the labels again.
    mdi_->viewport()->installEventFilter(this);

    QStatusBar* bar = statusBar();
    bar->setObjectName("Panel1");
    bar->setSizeGripEnabled(false);
    StatusLine_ = new QLabel(bar);
    StatusLine_->setObjectName("StatusLine");
    // The style sheet overrides only the text colour of StatusLine.
    StatusLine_->setStyleSheet("color: black");
    bar->addWidget(StatusLine_, 1);
    TlvDatSizePanel_ = new QLabel(bar);
    TlvDatSizePanel_->setObjectName("TlvDatSizePanel");
    TlvDatSizePanel_->setFrameShape(QFrame::Panel);
    TlvDatSizePanel_->setFrameShadow(QFrame::Sunken);
    // The width follows the logical dpi: at 144 dpi it is 92 * 144 / 96 = 138 pixels.
    TlvDatSizePanel_->setFixedWidth(SizePanelWidth * logicalDpiX() / 96);
    bar->addPermanentWidget(TlvDatSizePanel_);

    menuBar()->setObjectName("MainMenu1");
    // With no station window yet, this puts the main menu into the bar and disables the speed
    // buttons.
    showCurrentMenus();
}

// The menu commands are connected only here, so before attach the main menu's items do nothing.
void MainFormWindow::attach(TMainForm& form, HelpCommands& help)
{
    form_ = &form;
    help_ = &help;
    connectMainMenu();
}

void MainFormWindow::captionControls()
{
    ApplyCaptions(*this, form_->Captions());
    // The checkable actions would toggle themselves on a click, so their marks are always set from
    // the logic's state.
    menus_.miCascade->setChecked(form_->miCascadeChecked());
    menus_.miTile->setChecked(form_->miTileChecked());
}

void MainFormWindow::connectMainMenu()
{
    const MainMenus& m = menus_;
    // After each Cascade or Tile click, and each time the Station menu opens, the marks are read
    // back from the logic, which undoes Qt's own toggle.
    const auto marks = [this] {
        menus_.miCascade->setChecked(form_->miCascadeChecked());
        menus_.miTile->setChecked(form_->miTileChecked());
    };
    connect(m.DateiOpenItem, &QAction::triggered, this, [this] { form_->DateiOpenItemClick(); });
    connect(m.FileExitItem, &QAction::triggered, this, &QWidget::close);
    connect(m.miCascade, &QAction::triggered, this, [this, marks] {
        form_->miCascadeClick();
        marks();
    });
    connect(m.miTile, &QAction::triggered, this, [this, marks] {
        form_->miTileClick();
        marks();
    });
    connect(m.WindowItems, &QMenu::aboutToShow, this, marks);
    connect(m.miAddSerialPort, &QAction::triggered, this, [this] { form_->miAddSerialPortClick(); });
    connect(m.TalvixOptionItem, &QAction::triggered, this, [this] { form_->TalvixOptionItemClick(); });
    connect(m.OptionSaveItem, &QAction::triggered, this, [this] { form_->OptionSaveItemClick(); });
    connect(m.HelpInhaltItem, &QAction::triggered, this, [this] { help_->contents(); });
    connect(m.HelpManualItem, &QAction::triggered, this, [this] { help_->manual(); });
    connect(m.HelpSortManualItem, &QAction::triggered, this, [this] { help_->shortManual(); });
    connect(m.HelpAboutItem, &QAction::triggered, this, [this] { help_->about(); });
    // A second handler on the same aboutToShow; Qt runs them in connection order, so the marks are
    // set first and the station list is rebuilt after them.
    connect(m.WindowItems, &QMenu::aboutToShow, this, [this] { listStations(*menus_.WindowItems); });
}

void MainFormWindow::SetBounds(const WindowBounds& bounds)
{
    // A width or height of zero or less keeps the current size and only moves the window.
    move(bounds.Left, bounds.Top);
    if (bounds.Width > 0 && bounds.Height > 0)
        resize(bounds.Width, bounds.Height);
}

ClientArea MainFormWindow::Client() const
{
    const int speed = speed_->height();
    const int status = statusBar()->height();
    // The height adds both bars to the MDI area: MDI 500, speed bar 30 and status bar 20 give 550,
    // and 30 and 20 are passed along as well.
    return { mdi_->width(), mdi_->height() + speed + status, speed, status };
}

int MainFormWindow::OuterWidth() const
{
    return frameGeometry().width();
}

void MainFormWindow::Cascade()
{
    mdi_->cascadeSubWindows();
}

void MainFormWindow::ActivateTrayIcon()
{
    // Where no tray is available nothing is activated, and HideApplication goes by tray_->active()
    // when it chooses to minimise.
    if (TrayIcon::available())
        tray_->activate();
}

// Without a tray the window must stay where the user can bring it back: minimised.
void MainFormWindow::HideApplication()
{
    if (tray_->active()) {
        hide();
        return;
    }
    showMinimized();
    if (form_)
        form_->AddMsg2Log(0, 0, "", "", "no system tray on this desktop: started minimised instead of as a tray icon");
}

void MainFormWindow::toggleShown()
{
    if (isVisible())
        hide();
    else
        showFromTray();
}

void MainFormWindow::showFromTray()
{
    // A refused password leaves the window hidden; before attach it is shown without asking.
    if (form_ && !form_->CheckPassword())
        return;
    showNormal();
    raise();
    activateWindow();
    if (form_)
        form_->FormShow();
}

void MainFormWindow::setDataFileSize(const QString& caption, const QString& hint)
{
    TlvDatSizePanel_->setText(caption);
    TlvDatSizePanel_->setToolTip(hint);
    // The hint serves as both the tooltip and the status tip, so hovering over the panel also puts
    // it into StatusLine through event().
    TlvDatSizePanel_->setStatusTip(hint);
}

// The hint of whatever is under the mouse (a menu item, a button, a panel) in the status line.
bool MainFormWindow::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        // Returning true keeps QMainWindow from showing the tip as a message of the status bar,
        // which would cover StatusLine.
        StatusLine_->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool MainFormWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mdi_->viewport() && event->type() == QEvent::Resize)
        placeLabels();
    return QMainWindow::eventFilter(watched, event);
}

// Centred one above the other, below the middle of the area, where the first station windows
// (from the top left) leave them visible longest.
void MainFormWindow::placeLabels()
{
    const QWidget* area = mdi_->viewport();
    const int gap = Label1_->height() / 4;
    // For a viewport 600 high and labels 24 high: the gap is 6, top = 400 - 24 - 3 = 373, and the
    // second label sits at 373 + 24 + 6 = 403, so the pair is centred on the line two thirds down;
    // max keeps the first label inside a very short viewport.
    const int top = std::max(0, area->height() * 2 / 3 - Label1_->height() - gap / 2);
    Label1_->move((area->width() - Label1_->width()) / 2, top);
    Label2_->move((area->width() - Label2_->width()) / 2, top + Label1_->height() + gap);
}

void MainFormWindow::closeEvent(QCloseEvent* event)
{
    // The close is accepted every time, but closed_ lets FormClose and formClosed run only on the
    // first one, whether it comes from the menu, the exit button or the tray.
    event->accept();
    if (closed_)
        return;
    closed_ = true;
    QApplication::beep();
    if (form_)
        form_->FormClose();
    emit formClosed();
}

void MainFormWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    reportBounds();
}

void MainFormWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    reportBounds();
}

// A minimised window keeps the place it will come back to.
void MainFormWindow::reportBounds()
{
    // Nothing is reported after closing, and nothing while minimised, since the geometry then is
    // not the place to restore.
    if (form_ && !closed_ && !isMinimized())
        form_->FormBoundsChanged({ x(), y(), width(), height() });
}

// The minimised window opens again only for the password; refused, it goes back to the task bar.
void MainFormWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // askingPassword_ ignores state changes that arrive while CheckPassword is still running, so a
    // nested change cannot ask a second time.
    if (event->type() != QEvent::WindowStateChange || !form_ || askingPassword_)
        return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // Only the step from minimised to not minimised asks; maximising a normal window, or
    // minimising it, passes by.
    if (!(change->oldState() & Qt::WindowMinimized) || isMinimized())
        return;
    askingPassword_ = true;
    const bool granted = form_->CheckPassword();
    askingPassword_ = false;
    if (!granted)
        QTimer::singleShot(0, this, &QWidget::showMinimized);
}

} // namespace talvix
