#pragma once

#include <QLabel>
#include <QPen>

namespace ui {

// A label of a picture menu (the main menu, the express menu) that reports the mouse: pressed with
// any button, clicked (left button released over it) and moved over it. Transparent unless given a
// picture.
class MenuLabel : public QLabel {
    Q_OBJECT
public:
    explicit MenuLabel(QWidget* parent = nullptr);

signals:
    void pressed(Qt::MouseButton button);
    void clicked();
    void hovered();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

// A straight line drawn across its own box, which takes no mouse.
class LineMark : public QWidget {
    Q_OBJECT
public:
    LineMark(QWidget* parent, QPoint fromPx, QPoint toPx, const QColor& colour, int widthPx, Qt::PenStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint m_from;
    QPoint m_to;
    QPen m_pen;
};

// A menu caption under the mouse is underlined and red; put back it is plain and black.
void showMenuHighlight(QLabel* label, bool highlighted);

} // namespace ui
