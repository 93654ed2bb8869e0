#include "shell/ui/StationSubWindow.h"

#include <QCloseEvent>
#include <QMoveEvent>

namespace talvix {

StationSubWindow::StationSubWindow(StationHandle& station, StationView& view, QWidget* content)
    : QMdiSubWindow(nullptr, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , station_(station)
    , view_(view)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setOption(QMdiSubWindow::RubberBandResize, false);
    setWidget(content);
    setWindowTitle(content->windowTitle());
}

// The title bar's height is known only once the frame is shown in its area.
void StationSubWindow::fitToContent()
{
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    adjustSize();
    setFixedSize(size());
}

WindowBounds StationSubWindow::bounds() const
{
    const QRect g = geometry();
    return { g.x(), g.y(), g.width(), g.height() };
}

// The window system's close (a shortcut, the system menu) is ignored: only the program removes
// a station, and it destroys this frame to do so.
void StationSubWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void StationSubWindow::moveEvent(QMoveEvent* event)
{
    QMdiSubWindow::moveEvent(event);
    if (onMoved)
        onMoved(event->pos().x(), event->pos().y());
}

// A double click on the title bar would maximise or shade the window: a station keeps its size.
void StationSubWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

} // namespace talvix
