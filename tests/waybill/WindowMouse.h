// A mouse on the window system: presses, moves and releases delivered through the window.
#pragma once

// A mouse on the window system: presses, moves and releases go through the window, so a button
// held over a control sends its moves to that control, as on the desktop.

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace waybilltest {

class WindowMouse {
public:
    // Over the given point of a control, in its pixels.
    WindowMouse(QWidget* control, QPoint at)
        : m_window(control->window()->windowHandle())
        , m_pos(control->mapTo(control->window(), at))
    {
    }

    void press(Qt::MouseButton button = Qt::LeftButton) { QTest::mousePress(m_window, button, {}, m_pos); }
    void release(Qt::MouseButton button = Qt::LeftButton) { QTest::mouseRelease(m_window, button, {}, m_pos); }
    void moveBy(int dx, int dy)
    {
        m_pos += QPoint(dx, dy);
        QTest::mouseMove(m_window, m_pos);
    }
    void click()
    {
        press();
        release();
    }

private:
    QWindow* m_window;
    QPoint m_pos;
};

} // namespace waybilltest
