/*
 * Turns mouse events into signals, draws a line in a widget sized to it and restyles captions;
 * hovered() changes no style by itself.
 */
#include "platform/ui/MenuLabel.h"

#include "platform/Geometry.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui {

MenuLabel::MenuLabel(QWidget* parent)
    : QLabel(parent)
{
    // Without tracking, moves arrive only while a button is held.
    setMouseTracking(true);
}

void MenuLabel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit pressed(event->button());
}

void MenuLabel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // The release comes to the label that took the press even when the pointer has left it, so the
    // position is tested.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void MenuLabel::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    emit hovered();
}

LineMark::LineMark(QWidget* parent, QPoint fromPx, QPoint toPx, const QColor& colour, int widthPx, Qt::PenStyle style)
    : QWidget(parent)
    , m_pen(colour, widthPx, style, Qt::FlatCap)
{
    const int margin = widthPx;
    // Normalized because the line may run up or left; the margin keeps the pen's width from being
    // clipped.
    const QRect box = QRect(fromPx, toPx).normalized().adjusted(-margin, -margin, margin, margin);
    setGeometry(box);
    // From parent to own coordinates: (10, 50) to (90, 50) at width 2 puts the box at (8, 48), the
    // ends at (2, 2) and (82, 2).
    m_from = fromPx - box.topLeft();
    m_to = toPx - box.topLeft();
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_pen);
    painter.drawLine(m_from, m_to);
}

void showMenuHighlight(QLabel* label, bool highlighted)
{
    if (!label)
        return;
    QFont font = label->font();
    font.setUnderline(highlighted);
    label->setFont(font);
    platform::setForeColor(label, highlighted ? QColor(255, 0, 0) : QColor(0, 0, 0));
}

} // namespace ui
