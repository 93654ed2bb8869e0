/*
 * A sunken, framed label with text interaction turned off that passes each mouse press and double
 * click on as a signal, after the base QLabel handling has run.
 */
#include "station/ui/Panel.h"

#include <QMouseEvent>

namespace talvix {

Panel::Panel(const char* name, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(name);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setMargin(1);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void Panel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void Panel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    emit pressed(event->button(), event->modifiers());
}

} // namespace talvix
