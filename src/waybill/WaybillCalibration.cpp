#include "waybill/WaybillCalibration.h"

#include "platform/Geometry.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <utility>

namespace waybill {

namespace {

    // Each handle shows the sizing arrow of its direction; the north-west corner shows a pointing
    // hand, which tells it apart as the corner that moves the box's top-left point.
    constexpr std::array<Qt::CursorShape, ResizeHandleCount> handlePointers = {
        Qt::PointingHandCursor,
        Qt::SizeVerCursor,
        Qt::SizeBDiagCursor,
        Qt::SizeHorCursor,
        Qt::SizeHorCursor,
        Qt::SizeBDiagCursor,
        Qt::SizeVerCursor,
        Qt::SizeFDiagCursor,
    };

    const QColor handleColour(0, 0, 255);

    // The pointer of a mouse event as twips from the top-left corner of the given control.
    QPointF pointerTwips(QObject* watched, QWidget* control, const QMouseEvent* event)
    {
        QPointF pos = event->position();
        auto* receiver = static_cast<QWidget*>(watched);
        if (receiver != control)
            pos = receiver->mapTo(control, pos);
        return pos * platform::TwipsPerPixel;
    }

    bool isPress(const QEvent* event)
    {
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    }

} // namespace

WaybillCalibration::WaybillCalibration(const CarrierDefinition& carrier, CalibrationHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
    for (const WaybillField& field : carrier.fields) {
        if (field.kind == BoxKind::Combo)
            continue;
        QWidget* box = m_host.box(field.name);
        if (!m_firstBox)
            m_firstBox = box;
        watch(box, field.name, -1);
    }
    for (const ComboProxy& proxy : carrier.proxies) {
        Proxy entry { proxy.index, m_host.proxyBox(proxy.index), proxy.field, proxy.hint };
        watch(entry.proxy, QString(), proxy.index);
        m_proxies.push_back(entry);
    }
    for (int i = 0; i < ResizeHandleCount; ++i) {
        auto* handle = new QWidget(m_host.picture());
        handle->setObjectName(QStringLiteral("Pic%1").arg(i + 1));
        platform::setBackColor(handle, handleColour);
        handle->setCursor(handlePointers[i]);
        handle->hide();
        handle->installEventFilter(this);
        m_handles[i] = handle;
    }
    // The switch leaves the focus where it is: the box being edited keeps it.
    QAbstractButton* button = m_host.calibrationSwitch();
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QAbstractButton::clicked, this, &WaybillCalibration::toggle);
}

void WaybillCalibration::watch(QWidget* control, const QString& field, int proxy)
{
    Movable entry;
    entry.field = field;
    entry.proxy = proxy;
    control->installEventFilter(this);
    m_boxOf.insert(control, control);
    entry.pointerArea = control;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) {
        area->viewport()->installEventFilter(this);
        m_boxOf.insert(area->viewport(), control);
        entry.pointerArea = area->viewport();
    }
    if (entry.pointerArea->testAttribute(Qt::WA_SetCursor))
        entry.ownPointer = entry.pointerArea->cursor();
    m_movables.insert(control, entry);
}

BoxGeometry WaybillCalibration::geometryOf(const QWidget* control) const
{
    const Movable movable = m_movables.value(control);
    return movable.proxy >= 0 ? m_host.proxyGeometry(movable.proxy) : m_host.boxGeometry(movable.field);
}

void WaybillCalibration::setGeometryOf(const QWidget* control, const BoxGeometry& geometry)
{
    const Movable movable = m_movables.value(control);
    if (movable.proxy >= 0)
        m_host.setProxyGeometry(movable.proxy, geometry);
    else
        m_host.setBoxGeometry(movable.field, geometry);
}

bool WaybillCalibration::isOn() const { return m_host.calibrationSwitch()->text() == switchOffCaption(); }

void WaybillCalibration::toggle()
{
    if (m_host.calibrationSwitch()->text() == switchOnCaption())
        switchOn();
    else
        switchOff();
}

void WaybillCalibration::switchOn()
{
    m_host.offsetFrame()->show();
    m_host.calibrationSwitch()->setText(switchOffCaption());
    m_selected = m_firstBox;
    locateHandles(m_firstBox);
    setHandlesVisible(true);
    for (const Proxy& p : m_proxies) {
        m_host.setProxyGeometry(p.index, m_host.boxGeometry(p.combo));
        m_host.box(p.combo)->hide();
        p.proxy->show();
    }
    for (const Proxy& p : m_proxies) {
        p.proxy->setText(p.hint);
        p.proxy->setCursorPosition(0); // shows the hint from its start, not its end
    }
}

void WaybillCalibration::switchOff()
{
    m_host.offsetFrame()->hide();
    m_host.calibrationSwitch()->setText(switchOnCaption());
    setHandlesVisible(false);
    // A combo box keeps its own height: the platform draws combo boxes at a height of their own.
    for (const Proxy& p : m_proxies) {
        const BoxGeometry moved = m_host.proxyGeometry(p.index);
        BoxGeometry geometry = m_host.boxGeometry(p.combo);
        geometry.left = moved.left;
        geometry.top = moved.top;
        geometry.width = moved.width;
        m_host.setBoxGeometry(p.combo, geometry);
    }
    for (const Proxy& p : m_proxies)
        m_host.box(p.combo)->show();
    for (const Proxy& p : m_proxies)
        p.proxy->hide();
    for (QWidget* dragged : std::exchange(m_dragged, {})) {
        const int proxy = m_movables.value(dragged).proxy;
        const auto standsIn = std::find_if(
            m_proxies.begin(), m_proxies.end(), [proxy](const Proxy& p) { return proxy >= 0 && p.index == proxy; });
        (standsIn != m_proxies.end() ? m_host.box(standsIn->combo) : dragged)->raise();
    }
}

QWidget* WaybillCalibration::handle(int number) const { return m_handles.at(number - 1); }

QPointF WaybillCalibration::handlePlace(int number) const { return m_handlePlaces.at(number - 1); }

void WaybillCalibration::locateHandles(QWidget* box)
{
    const auto places = handlePlaces(geometryOf(box));
    for (int i = 0; i < ResizeHandleCount; ++i)
        placeHandle(i, places[i]);
}

void WaybillCalibration::placeHandle(int index, QPointF place)
{
    m_handlePlaces[index] = place;
    platform::setGeometryTwips(m_handles[index], place.x(), place.y(), ResizeHandleTwips, ResizeHandleTwips);
}

void WaybillCalibration::setHandlesVisible(bool visible)
{
    for (QWidget* handle : m_handles) {
        handle->setVisible(visible);
        if (visible)
            handle->raise();
    }
}

void WaybillCalibration::select(QWidget* box)
{
    m_selected = box;
    locateHandles(box);
}

bool WaybillCalibration::eventFilter(QObject* watched, QEvent* event)
{
    if (QWidget* box = m_boxOf.value(watched)) {
        if (!isOn())
            return false;
        // The box's edit menu would take the right button's release, which selects the box.
        if (event->type() == QEvent::ContextMenu)
            return true;
        if (event->type() == QEvent::FocusIn) {
            select(box);
        } else if (isPress(event)) {
            // A box that already held the focus gets no focus event from the press; without this
            // the drag would move the previous selection by the pointer's offset within this box.
            if (box != m_selected)
                select(box);
            m_down = pointerTwips(watched, box, static_cast<QMouseEvent*>(event));
        } else if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            drag(m_selected, pointerTwips(watched, box, mouse), mouse->buttons());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            drop(m_selected);
            select(box);
        }
        return false;
    }
    for (int i = 0; i < ResizeHandleCount; ++i) {
        if (watched != m_handles[i])
            continue;
        if (isPress(event)) {
            m_down = pointerTwips(watched, m_handles[i], static_cast<QMouseEvent*>(event));
        } else if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            resize(i, pointerTwips(watched, m_handles[i], mouse), mouse->buttons());
        }
        break;
    }
    return false;
}

void WaybillCalibration::drag(QWidget* box, QPointF pointer, Qt::MouseButtons buttons)
{
    if (!box || buttons != Qt::LeftButton)
        return;
    m_movables.value(box).pointerArea->setCursor(Qt::SizeAllCursor);
    // The pointer is measured on the box, which follows it: the difference is the travel since the
    // previous move, and the point grabbed stays under the pointer. Nothing bounds the place.
    BoxGeometry geometry = geometryOf(box);
    geometry.left += pointer.x() - m_down.x();
    geometry.top += pointer.y() - m_down.y();
    setGeometryOf(box, geometry);
    setHandlesVisible(false);
    box->raise();
    std::erase(m_dragged, box);
    m_dragged.push_back(box);
}

void WaybillCalibration::drop(QWidget* box)
{
    if (!box)
        return;
    const Movable movable = m_movables.value(box);
    if (movable.ownPointer)
        movable.pointerArea->setCursor(*movable.ownPointer);
    else
        movable.pointerArea->unsetCursor();
    setHandlesVisible(true);
}

void WaybillCalibration::resize(int index, QPointF pointer, Qt::MouseButtons buttons)
{
    if (!m_selected)
        return;
    // The handle follows an accepted step, so the pointer's offset from the press point is the
    // travel since the press or the last accepted step; a refused step leaves the handle, and the
    // next one measures from the same point.
    const std::optional<BoxGeometry> resized
        = resizedBox(resizeHandle(index), geometryOf(m_selected), pointer.x() - m_down.x(), pointer.y() - m_down.y());
    if (!resized || buttons != Qt::LeftButton)
        return;
    setGeometryOf(m_selected, *resized);
    locateHandles(m_selected);
}

} // namespace waybill
