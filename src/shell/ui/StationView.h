#pragma once
// A station's window as the main window hosts it: the station's own menu, which the main window
// shows instead of its own while the station is the active one, the activation, and the
// commands of the speed buttons, which act on the active station.

#include <QList>

class QMenu;

namespace talvix {

class StationView {
public:
    virtual ~StationView() = default;
    // The station's menu bar, in order.
    virtual QList<QMenu*> menus() const = 0;
    // The station's window has just become the active one.
    virtual void activated() = 0;
    virtual void receiveCommand() = 0; // ReceiveBtn
    virtual void statusPageCommand() = 0; // StatusDlgBtn
    virtual void dataPageCommand() = 0; // DataDlgBtn
    virtual void cmdPageCommand() = 0; // CmdDlgBtn
};

} // namespace talvix
