/*
 * Wraps a QSystemTrayIcon and its context menu and turns their user actions into the
 * toggleRequested and closeRequested signals; showing, hiding or closing the application is left
 * to whoever connects them.
 */
#include "shell/ui/TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include "shell/ui/Icons.h"

namespace talvix {

TrayIcon::TrayIcon(QObject* parent, std::function<bool()> shown)
    : QObject(parent)
    , shown_(std::move(shown))
    , icon_(new QSystemTrayIcon(ProgramIcon(), this))
    , menu_(new QMenu)
{
    icon_->setObjectName("TrayIcon1");
    icon_->setToolTip("Talvix");
    menu_->setObjectName("TrayPopupMenu");
    Show1_ = menu_->addAction("Show");
    Show1_->setObjectName("Show1");
    QAction* close = menu_->addAction("Close");
    close->setObjectName("Close1");
    // The caption is set each time the menu opens, from shown_ at that moment, so it needs no
    // update when the visibility changes.
    connect(menu_, &QMenu::aboutToShow, this, [this] { Show1_->setText(shown_() ? "Hide" : "Show"); });
    connect(Show1_, &QAction::triggered, this, &TrayIcon::toggleRequested);
    connect(close, &QAction::triggered, this, &TrayIcon::closeRequested);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a double click toggles; every other activation reason is ignored here.
        if (reason == QSystemTrayIcon::DoubleClick)
            emit toggleRequested();
    });
    icon_->setContextMenu(menu_);
}

// The menu has no parent widget to go with; the icon that shows it goes first.
TrayIcon::~TrayIcon()
{
    // Deleted explicitly because neither object is given a parent that would delete it.
    delete icon_;
    delete menu_;
}

bool TrayIcon::available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::activate()
{
    icon_->show();
}

bool TrayIcon::active() const
{
    return icon_->isVisible();
}

} // namespace talvix
