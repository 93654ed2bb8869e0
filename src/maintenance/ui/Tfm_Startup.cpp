/*
 * Renders the M16C boot loader's dialogue and forwards the user's commands to it. The loader owns
 * all the shown state, and every change it reports through the observer is drawn by render.
 * Showing the window starts the dialogue with FormShow. Closing it, by the user or through done,
 * and destroying it call FormClose. Once the loader reports closed while the window is visible,
 * render ends exec itself. The progress bar is not in the layout: it is placed over the status bar
 * by hand after every show, resize and render.
 */
#include "maintenance/ui/Tfm_Startup.h"

#include <QAction>
#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "maintenance/M16CBootLoader.h"

namespace talvix {
namespace {

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

QLineEdit* readOnlyEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setMinimumWidth(200);
    return edit;
}

} // namespace

// The members are built in their declaration order. loader_ is bound last, and the constructor
// body uses it only after all the widgets exist.
Tfm_Startup::Tfm_Startup(M16CBootLoader& loader, QWidget* parent)
    : QDialog(parent)
    , edMVersion(readOnlyEdit(this))
    , edAVersion(readOnlyEdit(this))
    , edSecurityKey(readOnlyEdit(this))
    , PushResetText(new QLabel(this))
    , ProgressBar(new QProgressBar(this))
    , StatusBar1(new QStatusBar(this))
    , StatusPanel { new QLabel(this), new QLabel(this), new QLabel(this) }
    , loader_(loader)
{
    setWindowTitle("M16C - Startup");
    setModal(true);
    edMVersion->setObjectName("edMVersion");
    edAVersion->setObjectName("edAVersion");
    edSecurityKey->setObjectName("edSecurityKey");

    auto* fields = new QFormLayout;
    fields->addRow("Monitor - Prog./Version:", edMVersion);
    fields->addRow("ZiDO - Prog./Version:", edAVersion);
    fields->addRow("Security-Key:", edSecurityKey);

    QFont big = PushResetText->font();
    // The font's point size is doubled and made bold, so a 9-point default becomes 18 points.
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    PushResetText->setFont(big);
    PushResetText->setAlignment(Qt::AlignCenter);
    PushResetText->setWordWrap(true);
    PushResetText->setMinimumHeight(48);
    // Its place stays when it is hidden, so the window keeps its shape through the dialogue.
    QSizePolicy keepPlace = PushResetText->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    PushResetText->setSizePolicy(keepPlace);

    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (int i = 0; i < 3; ++i) {
        // The first two panels get at least 80 pixels and the third at least 180. Only the third
        // has stretch 1, so it takes all the spare width.
        StatusPanel[i]->setMinimumWidth(i < 2 ? 80 : 180);
        StatusBar1->addWidget(StatusPanel[i], i == 2 ? 1 : 0);
    }
    // Over the status bar, not in the layout: it covers the panels while it is shown.
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(PushResetText);
    layout->addWidget(StatusBar1);
    layout->setContentsMargins(8, 8, 8, 0);

    // The window's context menu is its actions, so a right click offers "Version", which goes to
    // the loader.
    auto* version = new QAction("Version", this);
    connect(version, &QAction::triggered, this, [this] { loader_.miVersionClick(); });
    addAction(version);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // render() is called once right away, so the window starts with the loader's current view
    // instead of empty fields.
    loader_.setObserver([this] { render(); });
    render();
}

Tfm_Startup::~Tfm_Startup()
{
    // The observer is cleared before FormClose, so any change FormClose makes is not rendered into
    // a window being destroyed.
    loader_.setObserver({});
    loader_.FormClose();
}

void Tfm_Startup::showEvent(QShowEvent* event)
{
    // The base showEvent runs first, so the status bar has its geometry before the progress bar is
    // placed over it.
    QDialog::showEvent(event);
    loader_.FormShow();
    placeProgressBar();
}

void Tfm_Startup::closeEvent(QCloseEvent* event)
{
    loader_.FormClose();
    QDialog::closeEvent(event);
}

// Closed by the user: the dialogue ends first (its last change is not rendered any more).
void Tfm_Startup::done(int result)
{
    loader_.setObserver({});
    loader_.FormClose();
    QDialog::done(result);
}

void Tfm_Startup::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeProgressBar();
}

// Its top one pixel below the status bar's top, on every resize.
void Tfm_Startup::placeProgressBar()
{
    // For example, a status bar at (0, 120), 300 × 22, places the bar at (0, 121), 300 × 21. raise
    // keeps it above the panels.
    const QRect bar = StatusBar1->geometry();
    ProgressBar->setGeometry(bar.left(), bar.top() + 1, bar.width(), bar.height() - 1);
    ProgressBar->raise();
}

void Tfm_Startup::render()
{
    const M16CBootLoader::View& v = loader_.view();
    setWindowTitle(text(v.Caption));
    edMVersion->setText(text(v.edMVersion));
    edAVersion->setText(text(v.edAVersion));
    edSecurityKey->setText(text(v.edSecurityKey));
    PushResetText->setText(text(v.PushResetText));
    PushResetText->setVisible(v.PushResetVisible);
    for (int i = 0; i < 3; ++i)
        StatusPanel[i]->setText(text(v.StatusPanel[i]));
    // The maximum is at least 1 and the position is capped at that maximum. With ProgressMax 0 and
    // position 5, the bar gets maximum 1 and value 1, a full bar. An uncapped value above the
    // maximum would be ignored by QProgressBar.
    ProgressBar->setMaximum(std::max(v.ProgressMax, 1));
    ProgressBar->setValue(std::min(v.ProgressPosition, std::max(v.ProgressMax, 1)));
    ProgressBar->setVisible(v.ProgressBarVisible);
    // The status bar moves when "Push Reset" comes or goes; the bar follows at once.
    layout()->activate();
    placeProgressBar();
    // isVisible keeps the first render in the constructor from ending a dialog that is not yet
    // running. The base done is called directly, so the override's FormClose is skipped here.
    if (loader_.closed() && isVisible())
        QDialog::done(QDialog::Accepted);
}

void ShowStartupWindow(M16CBootLoader& loader, QWidget* parent)
{
    // The window lives on the stack. Its destructor, which clears the observer, runs as soon as
    // exec returns.
    Tfm_Startup window(loader, parent);
    window.exec();
}

} // namespace talvix
