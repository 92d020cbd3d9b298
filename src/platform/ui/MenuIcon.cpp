/*
 * Paints the shaded square first, then lends the same painter to the caller, whose strokes land on
 * top.
 */
#include "platform/ui/MenuIcon.h"

#include <QLinearGradient>
#include <QPainter>

namespace ui {

QPixmap menuIcon(const QColor& colour, const std::function<void(QPainter&)>& paint)
{
    QPixmap pixmap(MenuIconSize, MenuIconSize);
    // A new pixmap's contents are undefined, and the corners outside the rounded square are never
    // painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, MenuIconSize);
    gradient.setColorAt(0, colour.lighter(140));
    gradient.setColorAt(1, colour);
    painter.setPen(colour.darker(130));
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(1.5, 1.5, MenuIconSize - 3, MenuIconSize - 3), 9, 9);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Otherwise closed shapes from `paint` would be filled with the gradient.
    painter.setBrush(Qt::NoBrush);
    paint(painter);
    return pixmap;
}

} // namespace ui
