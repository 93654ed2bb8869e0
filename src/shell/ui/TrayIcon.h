#pragma once
// The tray icon TrayIcon1 with its menu TrayPopupMenu: item Show1 toggles the application
// between shown and hidden and is captioned "Hide" while it is shown, "Show" otherwise; Close1
// closes the program; a double click toggles as Show1 does. The hint is "Talvix". The icon
// appears only when activated (start as icon); a desktop without a tray has none to show.

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace talvix {

class TrayIcon final : public QObject {
    Q_OBJECT
public:
    // shown: whether the application is visible now.
    TrayIcon(QObject* parent, std::function<bool()> shown);
    ~TrayIcon() override;

    static bool available();
    void activate();
    bool active() const;

signals:
    void toggleRequested();
    void closeRequested();

private:
    std::function<bool()> shown_;
    QSystemTrayIcon* icon_;
    QMenu* menu_;
    QAction* Show1_;
};

} // namespace talvix
