/*
 * A label starts a drag that carries its text, and a line edit accepts any drop but puts back its
 * own restore text instead of what was dropped. Between the press and the move events, the label
 * keeps the point where the left button went down.
 */
#include "shell/ui/DragDropText.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace talvix {

void DraggableLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressedAt_ = event->position().toPoint();
    QLabel::mousePressEvent(event);
}

void DraggableLabel::mouseMoveEvent(QMouseEvent* event)
{
    // pressedAt_ changes only on a left press, so the distance is measured from the last left
    // press. For example, with a start distance of 10, a press at (10,10) and a move to (14,13)
    // gives 7, and this stays an ordinary move.
    if (!(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setText(text());
    drag->setMimeData(mime);
    // exec returns only when the drop has ended; the copy action means the label's own text is
    // never removed.
    drag->exec(Qt::CopyAction);
}

void RestoringLineEdit::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
}

void RestoringLineEdit::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void RestoringLineEdit::dropEvent(QDropEvent* event)
{
    // The dropped data is never read: a drop of any kind leaves the field holding restoreText_.
    setText(restoreText_);
    event->acceptProposedAction();
}

} // namespace talvix
