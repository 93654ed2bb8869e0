/*
 * Builds each icon by running one painting routine on transparent pixmaps of five sizes, from 16
 * to 64 pixels, so that Qt can pick the closest size. Every routine paints in 24 x 24 units, and
 * drawn scales the painter before calling it. The helper terminal paints the grey body and the
 * green display, and the status and program icons then draw over them.
 */
#include "shell/ui/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace talvix {
namespace {

// Every icon is drawn on a 24 x 24 grid and scaled to the size asked for.
QIcon drawn(const std::function<void(QPainter&)>& paint)
{
    QIcon icon;
    for (const int size : { 16, 24, 32, 48, 64 }) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // For a 16 pixel map the factor is 16/24, about 0.667, so the point (12, 12) lands at (8,
        // 8), the centre.
        painter.scale(size / 24.0, size / 24.0);
        paint(painter);
        // The painter is ended before the pixmap is copied into the icon, so the copy holds the
        // finished drawing.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

const QColor Ink(40, 40, 48);
const QColor Blue(30, 100, 200);
const QColor Green(40, 150, 60);

void terminal(QPainter& p, const QRectF& body)
{
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(QColor(220, 220, 225));
    p.drawRoundedRect(body, 2.5, 2.5);
    // The display keeps a 2 unit inset at the left, top and right and takes 42% of the body
    // height; for the status body, 21 high, it is about 8.8 units tall.
    const QRectF display(body.x() + 2, body.y() + 2, body.width() - 4, body.height() * 0.42);
    p.setBrush(QColor(170, 210, 170));
    p.drawRect(display);
}

} // namespace

QIcon ReceiveIcon()
{
    return drawn([](QPainter& p) {
        // The tray.
        p.setPen(QPen(Ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({ { 3, 14 }, { 3, 21 }, { 21, 21 }, { 21, 14 } }));
        // The arrow.
        p.setPen(Qt::NoPen);
        p.setBrush(Green);
        // The shaft runs from y 2 to 10, and the tip of the head reaches y 18, below the tray's
        // upper ends at 14, so the arrow points into the tray.
        p.drawPolygon(QPolygonF({ { 9, 2 }, { 15, 2 }, { 15, 10 }, { 19, 10 }, { 12, 18 }, { 5, 10 }, { 9, 10 } }));
    });
}

QIcon StatusIcon()
{
    return drawn([](QPainter& p) {
        terminal(p, QRectF(6, 1.5, 12, 21));
        p.setPen(QPen(Ink, 1.4));
        // A 3 x 3 keypad with columns at x 9, 12 and 15 and rows at y 14, 16.5 and 19, all inside
        // the body, which ends at 22.5.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                p.drawPoint(QPointF(9 + column * 3, 14 + row * 2.5));
        p.setPen(QPen(Blue, 1.2));
        p.drawLine(QPointF(9, 5.5), QPointF(15, 5.5));
        p.drawLine(QPointF(9, 8), QPointF(13, 8));
    });
}

QIcon DataOptionsIcon()
{
    return drawn([](QPainter& p) {
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({ { 4, 2 }, { 15, 2 }, { 20, 7 }, { 20, 22 }, { 4, 22 } }));
        p.drawPolyline(QPolygonF({ { 15, 2 }, { 15, 7 }, { 20, 7 } }));
        for (int row = 0; row < 3; ++row) {
            const qreal y = 10 + row * 4;
            p.setPen(QPen(Green, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({ { 6.5, y }, { 7.8, y + 1.4 }, { 10, y - 1.2 } }));
            p.setPen(QPen(Ink, 1.2));
            p.drawLine(QPointF(12, y), QPointF(18, y));
        }
    });
}

QIcon UtilityIcon()
{
    return drawn([](QPainter& p) {
        // The origin moves to the centre before the rotation, so the wrench turns 45 degrees about
        // the middle of the icon and not about its top left corner.
        p.translate(12, 12);
        p.rotate(45);
        p.setPen(QPen(Ink, 1.2));
        p.setBrush(QColor(150, 155, 165));
        QPainterPath wrench;
        wrench.addRoundedRect(QRectF(-1.8, -3, 3.6, 14), 1.5, 1.5);
        wrench.addEllipse(QPointF(0, -6), 5, 5);
        QPainterPath jaw;
        jaw.addRect(QRectF(-1.8, -12, 3.6, 6));
        // simplified() merges handle and head into one outline; the head circle spans y -11 to -1,
        // and subtracting the jaw rectangle (y -12 to -6) cuts a slot into its upper half, which
        // forms the open jaw.
        p.drawPath(wrench.simplified().subtracted(jaw));
    });
}

QIcon ProgramIcon()
{
    return drawn([](QPainter& p) {
        terminal(p, QRectF(5, 1, 14, 22));
        p.setPen(QPen(Ink, 1));
        // Six vertical strokes with uneven gaps inside the display make the barcode.
        for (const qreal x : { 9.0, 10.0, 11.5, 12.5, 14.0, 15.5 })
            p.drawLine(QPointF(x, 4.5), QPointF(x, 9));
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawRoundedRect(QRectF(8, 14, 8, 5), 1, 1);
    });
}

} // namespace talvix
