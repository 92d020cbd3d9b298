#include "platform/ui/ScreenPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cmath>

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

    // The screen's available area as far as a window may reach into it whole. At a scale that is
    // not a whole number (150 %) Qt rounds the area's edges and a window's place and size to
    // logical pixels each on its own, so a window ending on the area's last logical pixel can end
    // a pixel past the screen: there the last logical row and column are left out. Each rounding
    // is off by half a pixel at most, so one logical pixel always covers both.
    QRect wholeArea(const QScreen* screen)
    {
        const QRect available = screen->availableGeometry();
        const qreal scale = screen->devicePixelRatio();
        return scale == std::floor(scale) ? available : available.adjusted(0, 0, -1, -1);
    }

    // Moves the window so that `frame` is where its frame stands.
    void moveFrameTo(QWidget* window, const QRect& frame)
    {
        // A top-level window's position is its frame's.
        if (window->frameGeometry().topLeft() != frame.topLeft())
            window->move(frame.topLeft());
    }

    // Lets a window of a fixed size shrink to `size`; its largest size stays what it was.
    void resizeWithin(QWidget* window, const QSize& size)
    {
        window->setMinimumSize(window->minimumSize().boundedTo(size));
        window->resize(size);
    }

    // Moves the window's controls, and its layout with the controls it holds, into `content`; a
    // control keeps its place and whether it shows.
    void moveControlsInto(QWidget* window, QWidget* content)
    {
        const QList<QWidget*> controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (QLayout* layout = window->layout())
            content->setLayout(layout);
        for (QWidget* control : controls) {
            if (control->isWindow() || control->parentWidget() != window)
                continue;
            const bool hidden = control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide);
            const QRect place = control->geometry();
            control->setParent(content);
            control->setGeometry(place);
            control->setVisible(!hidden);
        }
    }

    QScrollArea* scrollAreaOf(QWidget* window)
    {
        return window->findChild<QScrollArea*>(QStringLiteral("scrolledWindow"), Qt::FindDirectChildrenOnly);
    }

    // Once the window manager has framed a window, its real frame is checked against the screen
    // again: the frame estimated before the first show may differ (a maximised main menu has no
    // borders to go by, or no framed window is open yet). A window manager may frame a window
    // around where it stands without moving it (openbox), so the widget hears of no move: the
    // check also watches the native window, which is exposed once it is framed. It stays until it
    // has seen the framed window inside the area.
    class FramedCheck : public QObject {
    public:
        explicit FramedCheck(QWidget* window)
            : QObject(window)
            , m_window(window)
        {
            setObjectName(QStringLiteral("framedCheck"));
            window->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            const QEvent::Type type = event->type();
            if (watched == m_window && type == QEvent::Show && m_window->windowHandle() && !m_watchesNative) {
                m_window->windowHandle()->installEventFilter(this);
                m_watchesNative = true;
            }
            if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show && type != QEvent::Expose)
                return false;
            QWidget* window = m_window;
            QWindow* native = window->windowHandle();
            if (!window->isVisible() || !native || native->frameMargins().isNull())
                return false;
            const QRect frame = native->frameGeometry();
            if (const QScreen* screen = screenFor(window)) {
                const QRect available = wholeArea(screen);
                if (!available.contains(frame)) {
                    fitInside(window, available.marginsRemoved(native->frameMargins()).size());
                    // Placed through the native window, which knows its frame already; the
                    // widget's idea of it may still be the frame before.
                    const QRect placed = keptInside(native->frameGeometry(), available);
                    if (placed.topLeft() != native->framePosition())
                        native->setFramePosition(placed.topLeft());
                    return false;
                }
            }
            window->removeEventFilter(this);
            if (m_watchesNative)
                window->windowHandle()->removeEventFilter(this);
            deleteLater();
            return false;
        }

    private:
        QWidget* m_window;
        bool m_watchesNative = false;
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

QWidget* fitInside(QWidget* window, const QSize& room)
{
    const QSize designed = window->size();
    if (designed.width() <= room.width() && designed.height() <= room.height())
        return nullptr;
    if (QScrollArea* scroll = scrollAreaOf(window)) {
        resizeWithin(window, designed.boundedTo(room));
        return scroll->widget();
    }
    const QSize fitted = designed.boundedTo(room);
    // Only a side that is cut counts: a picture already a pixel past the designed right edge does
    // not make a window too tall for the screen scroll sideways.
    const QRect used = window->childrenRect();
    const bool widthFits = designed.width() <= room.width() || used.right() < room.width();
    const bool heightFits = designed.height() <= room.height() || used.bottom() < room.height();
    if (!window->layout() && widthFits && heightFits) {
        resizeWithin(window, fitted);
        return nullptr;
    }

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("scrolledContent"));
    content->setAutoFillBackground(window->autoFillBackground());
    const bool laidOut = window->layout() != nullptr;
    moveControlsInto(window, content);
    auto* scroll = new QScrollArea(window);
    scroll->setObjectName(QStringLiteral("scrolledWindow"));
    scroll->setFrameShape(QFrame::NoFrame);
    // A window laid out by a layout grows with the window past its designed size, never below it;
    // one whose controls stand at fixed places keeps its designed size.
    content->setMinimumSize(designed);
    if (!laidOut)
        content->resize(designed);
    scroll->setWidgetResizable(laidOut);
    scroll->setWidget(content);
    auto* fill = new QVBoxLayout(window);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);
    if (window->isVisible())
        scroll->show();

    // A scroll bar along one side takes room from the other: the window widens (or heightens) by
    // it where the room allows, so the designed width is not scrolled for the sake of a bar.
    const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    QSize size = fitted;
    if (designed.height() > room.height())
        size.rwidth() = std::min(designed.width() + bar, room.width());
    if (designed.width() > room.width())
        size.rheight() = std::min(designed.height() + bar, room.height());
    if (window->maximumSize() == designed)
        window->setMaximumSize(size.expandedTo(designed));
    resizeWithin(window, size);
    return content;
}

QMargins expectedFrameMargins(const QWidget* window)
{
    if (!hasFrame(window))
        return {};
    if (window->isVisible() && window->frameGeometry() != window->geometry())
        return marginsOf(window);
    // A maximised or full-screen window is no guide: window managers drop its borders (openbox
    // frames the maximised main menu 0, 19, 0, 0 and every other window 1, 20, 1, 5).
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && hasFrame(other) && !other->isMaximized() && !other->isFullScreen()
            && other->frameGeometry() != other->geometry())
            return marginsOf(other);
    }
    return {};
}

void placeOnScreen(QWidget* window, Placement placement)
{
    const QScreen* screen = screenFor(window);
    if (!screen)
        return;
    const QRect available = wholeArea(screen);
    const QMargins margins = expectedFrameMargins(window);
    fitInside(window, available.marginsRemoved(margins).size());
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
