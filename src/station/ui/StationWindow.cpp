/*
 * Presents one station's engine state in a fixed-size window and turns the user's actions into
 * engine or host calls. The constructor builds the widgets, applies captions, wires menus, panels
 * and buttons, renders every item once and then subscribes to the engine's presentation and
 * size-display changes. render maps each TViewItem to the widget it affects, with
 * renderChildStatus, renderBook and applyFunctionGroup for the items that touch several. Every
 * user command goes through command, which turns a std::exception into a message box instead of
 * letting it leave the Qt slot.
 */
#include "station/ui/StationWindow.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>

#include "shell/SettingsLayout.h"
#include "shell/ui/Captions.h"
#include "shell/ui/QtText.h"
#include "station/FunctionGroups.h"
#include "station/StationWindowTexts.h"
#include "station/TMDIChild.h"
#include "station/ui/CmdPage.h"
#include "station/ui/DataPage.h"
#include "station/ui/DirPage.h"
#include "station/ui/DirectoriesPage.h"
#include "station/ui/Panel.h"
#include "station/ui/Scaled.h"
#include "station/ui/StatusPage.h"

namespace talvix {
namespace {

// The designed client area and its parts, at 96 dpi.
constexpr int ClientWidth = 310;
// With the client height of 192, the active panel's 168 leaves 24 for the status row; the size
// panel takes 53 of the 310 width, leaving 257 for ChildStatus. All pass through Scaled, so at 144
// dpi 310 becomes 465.
constexpr int ClientHeight = 192;
constexpr int AktivPanelHeight = 168;
constexpr int SizePanelWidth = 53;
// The window's font, as it was designed.
constexpr double FontPoints = 8;

// Colour values count blue, green, red from the high byte down.
QColor colourOf(TColor colour)
{
    // The low byte is red: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

void setHint(QWidget& widget, const QString& hint)
{
    // The same text serves as tooltip and as status-bar tip.
    widget.setToolTip(hint);
    widget.setStatusTip(hint);
}

} // namespace

StationWindow::StationWindow(TMDIChild& child, std::unique_ptr<StationWindowHost> host, QWidget* parent)
    : QWidget(parent)
    , child_(child)
    , host_(std::move(host))
    , menus_(BuildStationMenus(this))
{
    setObjectName("TMDIChild");
    // Its texts were laid out for a narrow sans-serif: Arial where there is one, else a font of
    // the same widths, else a condensed one, so that captions fit the fixed size.
    QFont designed = font();
    designed.setFamilies({ "Arial", "Liberation Sans", "Arimo", "DejaVu Sans Condensed" });
    designed.setPointSizeF(FontPoints);
    setFont(designed);
    // The layout comes first because every later step reaches its widgets; everything is rendered
    // once before the observers are added, so the window shows the current state before any
    // notification arrives.
    buildLayout();
    SetMenuText();
    connectMenus();
    connectPanels();
    renderAll();
    // QPointer turns null when this window is destroyed, so the callbacks left with the engine do
    // nothing from then on.
    const QPointer<StationWindow> alive(this);
    child_.Presentation.addObserver([alive](TViewItem item) {
        if (alive)
            alive->render(item);
    });
    child_.Naming.OnSizeDisplay = [alive](const TlvDatSizeDisplay& display) {
        if (alive)
            alive->showSize(display);
    };
    // Shows the display the engine holds now, without waiting for the next OnSizeDisplay call.
    showSize(child_.Naming.SizeDisplay);
}

StationWindow::~StationWindow() = default;

void StationWindow::buildLayout()
{
    setFixedSize(Scaled(this, ClientWidth), Scaled(this, ClientHeight));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* AktivPanel = new QFrame(this);
    AktivPanel->setObjectName("AktivPanel");
    // Fixed height for the page book; the status row below gets whatever is left, through its
    // stretch factor of 1.
    AktivPanel->setFixedHeight(Scaled(this, AktivPanelHeight));
    auto* inside = new QVBoxLayout(AktivPanel);
    inside->setContentsMargins(0, 0, 0, 0);
    Book_ = new QStackedWidget(AktivPanel);
    Book_->setObjectName("Book");
    StatusPage_ = new StatusPage(Book_);
    CmdPage_ = new CmdPage(Book_);
    DataPage_ = new DataPage(child_, Book_);
    DirectoriesPage_ = new DirectoriesPage(child_, Book_);
    DirPage_ = new DirPage(Book_);
    // In the order of TBookPage.
    for (QWidget* page :
        std::initializer_list<QWidget*> { StatusPage_, CmdPage_, DataPage_, DirectoriesPage_, DirPage_ })
        Book_->addWidget(page);
    inside->addWidget(Book_);
    column->addWidget(AktivPanel);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    ChildStatus_ = new Panel("ChildStatus", this);
    auto* gaugeRow = new QHBoxLayout(ChildStatus_);
    gaugeRow->setContentsMargins(1, 1, 1, 1);
    Gauge1_ = new QProgressBar(ChildStatus_);
    Gauge1_->setObjectName("Gauge1");
    Gauge1_->setTextVisible(false);
    // Hidden until renderChildStatus sees a visible gauge state; with its text off it shows only
    // the bar.
    Gauge1_->setVisible(false);
    gaugeRow->addWidget(Gauge1_);
    TlvDATSizePanel_ = new Panel("TlvDATSizePanel", this);
    TlvDATSizePanel_->setFixedWidth(Scaled(this, SizePanelWidth));
    TlvDATSizePanel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bottom->addWidget(ChildStatus_, 1);
    bottom->addWidget(TlvDATSizePanel_);
    column->addLayout(bottom, 1);
}

void StationWindow::SetMenuText()
{
    ApplyCaptions(*this, CaptionControls(StationWindowControls(), [this](const std::string& key) {
        // Each caption key is looked up through the host, with UnknownText passed as the default
        // for keys it has no text for.
        return host_->GetText(key, UnknownText);
    }));
}

void StationWindow::onTriggered(QAction* item, std::function<void()> run)
{
    // Queued, so the command runs from the event loop after the menu has finished handling the
    // trigger, not inside it.
    connect(
        item, &QAction::triggered, this, [this, run = std::move(run)] { command(run); }, Qt::QueuedConnection);
}

void StationWindow::onClicked(QPushButton* button, std::function<void()> run)
{
    // Buttons run their command directly in the click signal, still wrapped by command.
    connect(button, &QPushButton::clicked, this, [this, run = std::move(run)] { command(run); });
}

void StationWindow::connectMenus()
{
    const StationMenus& m = menus_;
    StationWindowHost& host = *host_;
    TMDIChild& child = child_;
    // Reads Data_Path when the item is chosen, so the folder opened is the one set at that moment,
    // not at connection time.
    onTriggered(m.DateiOpenItem, [&] { host.openDataFile(child.Settings.Data_Path); });
    onTriggered(m.TalvixExitItem, [&] { host.exitProgram(); });
    onTriggered(m.WindowCascadeItem, [&] { host.cascade(); });
    onTriggered(m.WindowTileItem, [&] { host.tile(); });
    onTriggered(m.miAddSerialPort, [&] { host.addStation(); });
    onTriggered(m.miDeleteSerialPort, [&] { host.deleteStation(); });
    onTriggered(m.CmdPageItems, [&] { child.CmdPageItemsClick(); });
    onTriggered(m.ReceiveItem, [&] { child.Datenempfangen1Click(); });
    onTriggered(m.UpdateItem, [&] { child.UpdateItemClick(); });
    onTriggered(m.TabelleLadenItem, [&] { child.TabelleLadenItemClick(); });
    onTriggered(m.AbbrechenItem, [&] { child.AbbrechenItemClick(); });
    onTriggered(m.DirectoryItem, [&] { child.DirectoryItemClick(); });
    onTriggered(m.ConfigEditItem, [&] { child.ConfigEditItemClick(); });
    onTriggered(m.ConfigLoadItem, [&] { child.ConfigLoadItemClick(); });
    onTriggered(m.SioPageItem, [&] { child.SioPageItemClick(); });
    onTriggered(m.DataPageItem, [&] { child.DataPageItemClick(); });
    onTriggered(m.DirectoriesItem, [&] { child.DirectoriesItemClick(); });
    onTriggered(m.GeneralItem, [&] { host.generalOptions(); });
    onTriggered(m.OptionSaveItem, [&] { host.saveOptions(); });
    onTriggered(m.HelpInhaltItem, [&] { host.help().contents(); });
    onTriggered(m.HelpManualItem, [&] { host.help().manual(); });
    onTriggered(m.HelpSortManualItem, [&] { host.help().shortManual(); });
    onTriggered(m.HelpAboutItem, [&] { host.help().about(); });
    // The check marks mirror the main window's arrangement mode, which the engine keeps.
    connect(m.WindowItems, &QMenu::aboutToShow, this, [this] {
        menus_.WindowCascadeItem->setChecked(child_.WindowCascadeItem);
        menus_.WindowTileItem->setChecked(child_.WindowTileItem);
    });
}

void StationWindow::connectPanels()
{
    // Double clicks are queued like menu items, so the command starts after the mouse event has
    // been handled.
    const auto later = [this](Panel* panel, std::function<void()> run) {
        connect(
            panel, &Panel::doubleClicked, this, [this, run = std::move(run)] { command(run); }, Qt::QueuedConnection);
    };
    later(StatusPage_->B_Com, [this] { child_.SioPageItemClick(); });
    later(StatusPage_->B_Datei, [this] { child_.DataPageItemClick(); });
    later(StatusPage_->B_SNr, [this] { child_.CmdPageItemsClick(); });
    later(StatusPage_->B_Rec, [this] { child_.CmdPageItemsClick(); });
    later(ChildStatus_, [this] { host_->openDataFile(child_.Settings.Data_Path); });
    connect(StatusPage_->B_Art, &Panel::pressed, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers keys) {
        // Any button other than right or middle counts as left, for example a back button.
        const TMouseButton pressed = button == Qt::RightButton ? TMouseButton::Right
            : button == Qt::MiddleButton                       ? TMouseButton::Middle
                                                               : TMouseButton::Left;
        // Fields in the order shift, alt, control: Ctrl+Shift gives {true, false, true}.
        const TShiftState shift { (keys & Qt::ShiftModifier) != 0, (keys & Qt::AltModifier) != 0,
            (keys & Qt::ControlModifier) != 0 };
        // Runs at once inside the press handler, unlike the queued double clicks; pressed and
        // shift are captured by reference and used before the lambda returns.
        command([&] { child_.B_ArtMouseDown(pressed, shift); });
    });
    // Each user edit goes into the presentation's SNrEdit text at once.
    connect(CmdPage_->SNrEdit, &QLineEdit::textEdited, this,
        [this](const QString& text) { child_.Presentation.setText(TViewItem::SNrEdit, fromQString(text)); });
    // Returns the engine's verdict on the key; if the engine throws, command shows the error and
    // the key counts as not accepted.
    CmdPage_->OnSNrEditKeyPress = [this](char Key) {
        bool accepted = false;
        command([&] { accepted = child_.SNrEditKeyPress(Key); });
        return accepted;
    };
    onClicked(CmdPage_->SetSNrBtn, [this] { child_.SetSNrBtnClick(); });
    onClicked(CmdPage_->SetUhrBtn, [this] { child_.SetUhrBtnClick(); });
    onClicked(CmdPage_->MemClrBtn, [this] { child_.MemClrBtnClick(); });
    onClicked(CmdPage_->ClrSperreBtn, [this] { child_.ClrSperreBtnClick(); });
    onClicked(CmdPage_->CmdOKBtn, [this] { child_.StatusPageBtn1Click(); });
    onClicked(DirPage_->DirOkBtn, [this] { child_.StatusPageBtn1Click(); });
    // The file name is read when Copy is chosen; it is empty when the root or nothing is selected,
    // and the engine gets it as it is.
    onTriggered(DirPage_->miCopy, [this] { child_.miCopyClick(DirPage_->selectedFile()); });
}

void StationWindow::command(const std::function<void()>& run)
{
    // Only exceptions derived from std::exception are caught; the message box takes what() as its
    // text and ApplicationTitle as its title.
    try {
        run();
    } catch (const std::exception& e) {
        QMessageBox::critical(this, ApplicationTitle, QString::fromStdString(e.what()));
    }
}

void StationWindow::renderAll()
{
    // The text items are the first TextItemCount values of TViewItem, so casting each index
    // reaches every one of them.
    for (std::size_t i = 0; i < TextItemCount; ++i)
        render(static_cast<TViewItem>(i));
    // ChildStatus and Gauge1 both lead to renderChildStatus, so it runs twice here.
    for (TViewItem item : { TViewItem::ChildStatus, TViewItem::DSVisible, TViewItem::SNrEnabled, TViewItem::DirTree,
             TViewItem::Book, TViewItem::Gauge1 })
        render(item);
    // Group 0 is not applied at start-up; any other group is applied to menus and controls at
    // once.
    if (child_.Presentation.functionGroup() != 0)
        render(TViewItem::FunctionGroup);
}

void StationWindow::render(TViewItem item)
{
    const StationPresentation& shown = child_.Presentation;
    // Called only by the cases that show text, so the other items never read shown.text.
    const auto text = [&] { return toQString(shown.text(item)); };
    switch (item) {
    case TViewItem::B_Art:
        StatusPage_->B_Art->setText(text());
        break;
    case TViewItem::B_AP:
        StatusPage_->B_AP->setText(text());
        break;
    case TViewItem::B_OS:
        StatusPage_->B_OS->setText(text());
        break;
    case TViewItem::B_DS:
        StatusPage_->B_DS->setText(text());
        break;
    case TViewItem::B_BP:
        StatusPage_->B_BP->setText(text());
        break;
    case TViewItem::B_Com:
        StatusPage_->B_Com->setText(text());
        break;
    case TViewItem::B_Datei:
        StatusPage_->B_Datei->setText(text());
        break;
    case TViewItem::B_SNr:
        StatusPage_->B_SNr->setText(text());
        break;
    case TViewItem::B_Rec:
        StatusPage_->B_Rec->setText(text());
        break;
    case TViewItem::B_Message:
        StatusPage_->B_Message->setText(text());
        break;
    case TViewItem::B_LowerVersion:
        StatusPage_->B_LowerVersion->setText(text());
        break;
    case TViewItem::B_SysTime:
        CmdPage_->B_SysTime->setText(text());
        break;
    case TViewItem::B_SysDate:
        CmdPage_->B_SysDate->setText(text());
        break;
    case TViewItem::B_DevTime:
        CmdPage_->B_DevTime->setText(text());
        break;
    case TViewItem::B_DevDate:
        CmdPage_->B_DevDate->setText(text());
        break;
    case TViewItem::SNrEdit:
        // Set only on a difference, since setText moves the cursor to the end and clears the undo
        // history even for the same text, which would disturb typing that comes back from the
        // presentation.
        if (CmdPage_->SNrEdit->text() != text())
            CmdPage_->SNrEdit->setText(text());
        break;
    case TViewItem::B_DateiHint:
        setHint(*StatusPage_->B_Datei, text());
        break;
    case TViewItem::Caption:
        setWindowTitle(text());
        break;
    case TViewItem::ChildStatus:
    case TViewItem::Gauge1:
        renderChildStatus();
        break;
    case TViewItem::DSVisible:
        StatusPage_->Label3->setVisible(shown.dsVisible());
        StatusPage_->B_DS->setVisible(shown.dsVisible());
        break;
    case TViewItem::SNrEnabled:
        CmdPage_->SetSNrBtn->setEnabled(shown.snrEnabled());
        CmdPage_->SNrEdit->setEnabled(shown.snrEnabled());
        break;
    case TViewItem::Book:
        renderBook();
        break;
    case TViewItem::FunctionGroup:
        applyFunctionGroup(shown.functionGroup());
        break;
    case TViewItem::DirTree:
        DirPage_->showTree(shown.dirTree());
        break;
    }
}

// The progress bar covers the status panel while it is shown; the panel's text returns with it
// hidden.
void StationWindow::renderChildStatus()
{
    const StationPresentation& shown = child_.Presentation;
    const GaugeState& gauge = shown.gauge();
    Gauge1_->setVisible(gauge.visible);
    if (gauge.visible) {
        // A negative maximum counts as 0 and the position is clamped into 0..maximum: maximum 100
        // with position 120 shows 100, maximum -5 with position 3 shows 0. With maximum 0 Qt draws
        // a busy indicator.
        Gauge1_->setMaximum(std::max(gauge.maximum, 0));
        Gauge1_->setValue(std::clamp(gauge.position, 0, std::max(gauge.maximum, 0)));
    }
    // The panel's text is emptied while the bar is shown; the text colour is set either way.
    ChildStatus_->setText(gauge.visible ? QString() : toQString(shown.childStatusText()));
    QPalette colours = ChildStatus_->palette();
    colours.setColor(QPalette::WindowText, colourOf(shown.childStatusColor()));
    ChildStatus_->setPalette(colours);
}

// An options page shows the settings as they are now; a page's OK button takes the focus once
// the page is shown (turning the page would otherwise hand the focus to its first control).
void StationWindow::renderBook()
{
    const TBookPage page = child_.Presentation.book();
    QPushButton* ok = nullptr;
    switch (page) {
    case TBookPage::DataPage:
        // Reloaded on every turn to the page, so the fields show the settings as they are now
        // rather than what the widgets held at the last visit.
        DataPage_->load();
        ok = DataPage_->DataOKBtn;
        break;
    case TBookPage::DirectoriesPage:
        DirectoriesPage_->load();
        ok = DirectoriesPage_->DirectoriesOkBtn;
        break;
    case TBookPage::CmdPage:
        ok = CmdPage_->CmdOKBtn;
        break;
    case TBookPage::DirPage:
        ok = DirPage_->DirOkBtn;
        break;
    // The status page has no OK button, so the focus stays where it is.
    case TBookPage::StatusPage:
        break;
    }
    // The page's TBookPage value is its stack index, which holds because the pages were added in
    // that order.
    Book_->setCurrentIndex(static_cast<int>(page));
    if (ok)
        ok->setFocus();
}

void StationWindow::applyFunctionGroup(int group)
{
    // Only the active station changes the main window's controls; other stations skip those rows.
    const bool active = host_->isActiveStation();
    for (const FunctionGroupRow& row : functionGroupTable()) {
        const bool enabled = row.enabledIn(group);
        if (row.mainWindow) {
            if (active)
                host_->setMainControlEnabled(std::string(row.name), enabled);
            continue;
        }
        // Looked up by object name among this window's children, built from data and size so no
        // terminating null is needed.
        QObject* control
            = findChild<QObject*>(QString::fromUtf8(row.name.data(), static_cast<qsizetype>(row.name.size())));
        // QMenu is checked before QWidget because a menu is a widget too; disabling its menuAction
        // greys its entry in the bar. A name that matches nothing leaves control null, every
        // branch then fails, and the row is skipped.
        if (auto* menu = qobject_cast<QMenu*>(control))
            menu->menuAction()->setEnabled(enabled);
        else if (auto* item = qobject_cast<QAction*>(control))
            item->setEnabled(enabled);
        else if (auto* widget = qobject_cast<QWidget*>(control))
            widget->setEnabled(enabled);
    }
}

void StationWindow::showSize(const TlvDatSizeDisplay& display)
{
    TlvDATSizePanel_->setText(toQString(display.StationPanel.Caption));
    setHint(*TlvDATSizePanel_, toQString(display.StationPanel.Hint));
    // The main window's panel is only updated when the display carries a part for it.
    if (display.MainWindowPanel)
        host_->showMainDataFileSize(display.MainWindowPanel->Caption, display.MainWindowPanel->Hint);
}

// Entry point for the host; like the other commands below, the engine call runs through command so
// that an exception becomes a message box.
void StationWindow::activated()
{
    command([this] { child_.ActivateWindow(); });
}

void StationWindow::receiveCommand()
{
    command([this] { child_.Datenempfangen1Click(); });
}

// Already on the status page there is nothing to return from.
void StationWindow::statusPageCommand()
{
    if (child_.Presentation.book() != TBookPage::StatusPage)
        command([this] { child_.StatusPageBtn1Click(); });
}

void StationWindow::dataPageCommand()
{
    command([this] { child_.DataPageItemClick(); });
}

void StationWindow::cmdPageCommand()
{
    command([this] { child_.CmdPageItemsClick(); });
}

} // namespace talvix
