#pragma once
// The frame of one station window inside the main window's MDI area: fixed size, a title bar
// without buttons, and no way for the user to close it (a station goes only by the program's
// commands, which destroy this frame). It knows the station's handle, for the main window's logic, and
// its view, for the menus and the speed buttons. A move by the user is reported, so the
// station's saved place follows its window.

#include <QMdiSubWindow>

#include <functional>

#include "shell/StationHandle.h"
#include "shell/ui/StationView.h"

namespace talvix {

class StationSubWindow final : public QMdiSubWindow {
    Q_OBJECT
public:
    // content: the station's window, which becomes a child of this frame; its size is kept.
    StationSubWindow(StationHandle& station, StationView& view, QWidget* content);

    StationHandle& station() const { return station_; }
    StationView& view() const { return view_; }
    std::function<void(int left, int top)> onMoved;

    // Fixes the frame at the content's size with the title bar; once shown.
    void fitToContent();
    // Bounds in the MDI area, frame included.
    WindowBounds bounds() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    StationHandle& station_;
    StationView& view_;
};

} // namespace talvix
