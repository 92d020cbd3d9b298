#include "platform/ui/ScreenPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace ui {

namespace {

    int keptInsideAlong(int start, int length, int areaStart, int areaLength)
    {
        if (length >= areaLength || start < areaStart)
            return areaStart;
        return std::min(start, areaStart + areaLength - length);
    }

    bool hasFrame(const QWidget* window)
    {
        const Qt::WindowFlags flags = window->windowFlags();
        const Qt::WindowType type = window->windowType();
        return !(flags & Qt::FramelessWindowHint) && type != Qt::Popup && type != Qt::ToolTip
            && type != Qt::SplashScreen && type != Qt::Desktop;
    }

    QMargins marginsOf(const QWidget* window)
    {
        const QRect frame = window->frameGeometry();
        const QRect client = window->geometry();
        return { client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom() };
    }

    QWidget* ownerOf(const QWidget* window)
    {
        QWidget* parent = window->parentWidget();
        return parent ? parent->window() : nullptr;
    }

    QScreen* screenFor(const QWidget* window)
    {
        if (const QWidget* owner = ownerOf(window); owner && owner->isVisible() && owner->screen())
            return owner->screen();
        if (QScreen* screen = QGuiApplication::screenAt(window->geometry().center()))
            return screen;
        return QGuiApplication::primaryScreen();
    }

    // Moves the window so that `frame` is where its frame stands.
    void moveFrameTo(QWidget* window, const QRect& frame)
    {
        // A top-level window's position is its frame's.
        if (window->frameGeometry().topLeft() != frame.topLeft())
            window->move(frame.topLeft());
    }

    // Once the window manager has framed a window, its real frame is checked against the screen
    // again: the frame estimated before the first show may differ.
    class FramedCheck : public QObject {
    public:
        explicit FramedCheck(QWidget* window)
            : QObject(window)
        {
            window->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            const QEvent::Type type = event->type();
            if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show)
                return false;
            auto* window = static_cast<QWidget*>(watched);
            if (!window->isVisible() || window->frameGeometry() == window->geometry())
                return false;
            if (const QScreen* screen = screenFor(window))
                moveFrameTo(window, keptInside(window->frameGeometry(), screen->availableGeometry()));
            window->removeEventFilter(this);
            deleteLater();
            return false;
        }
    };

} // namespace

QRect keptInside(const QRect& frame, const QRect& available)
{
    return { keptInsideAlong(frame.left(), frame.width(), available.left(), available.width()),
        keptInsideAlong(frame.top(), frame.height(), available.top(), available.height()), frame.width(),
        frame.height() };
}

QRect centredOver(const QSize& frameSize, const QRect& ownerFrame, const QRect& available)
{
    QRect frame(QPoint(0, 0), frameSize);
    frame.moveCenter(ownerFrame.center());
    return keptInside(frame, available);
}

QMargins expectedFrameMargins(const QWidget* window)
{
    if (!hasFrame(window))
        return {};
    if (window->isVisible() && window->frameGeometry() != window->geometry())
        return marginsOf(window);
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && hasFrame(other) && other->frameGeometry() != other->geometry())
            return marginsOf(other);
    }
    return {};
}

void placeOnScreen(QWidget* window, Placement placement)
{
    const QScreen* screen = screenFor(window);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins margins = expectedFrameMargins(window);
    // Before the first show Qt knows no frame: the frame is the window grown by the margins.
    QRect frame = window->isVisible() ? window->frameGeometry() : window->geometry().marginsAdded(margins);
    // A window that nobody placed opens in the middle of the screen, as the program's windows always have.
    if (!window->isVisible() && !window->testAttribute(Qt::WA_Moved))
        frame.moveCenter(available.center());
    const QWidget* owner = ownerOf(window);
    const QRect placed = placement == Placement::OverOwner && owner
        ? centredOver(frame.size(), owner->frameGeometry(), available)
        : keptInside(frame, available);
    moveFrameTo(window, placed);
    if (!window->isVisible() && hasFrame(window))
        new FramedCheck(window);
}

} // namespace ui
