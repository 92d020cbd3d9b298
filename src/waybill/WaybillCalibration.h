#pragma once

// Calibration mode of the waybill window: the operator brings the field boxes into line with the
// carrier's paper form by selecting a box, dragging it with the left mouse button and resizing it
// with eight handles. The caption of the window's switch button is the state ("开启微调": off,
// "关闭微调": on); while it is on, a text box of the carrier's list (the proxy) stands in for each
// combo box, which could not be dragged, and is moved and sized in its stead; the combo box takes
// the proxy's place and width at the switch off.
//
// The window keeps every box's geometry in twips (fractions kept) and places the widgets from it;
// this controller reads and changes that geometry through the host, watches the boxes' mouse and
// focus events, and owns the handles. Mouse positions become twips at 15 to a pixel. Nothing here
// saves: the moves live in the window's geometry until its layout save.

#include "waybill/ResizeHandles.h"
#include "waybill/carriers/CarrierDefinition.h"

#include <QCursor>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QMouseEvent;

namespace waybill {

// What the waybill window gives the calibration: its controls, and every box's and proxy's
// geometry in twips on the picture, which the window keeps and places its widgets from.
class CalibrationHost {
public:
    virtual ~CalibrationHost() = default;

    // Picture1: the boxes, the proxies and the handles all lie on it.
    virtual QWidget* picture() const = 0;
    // XPButton_WeiTiao.
    virtual QAbstractButton* calibrationSwitch() const = 0;
    // XPFrame2, the offset frame, shown only while calibrating.
    virtual QWidget* offsetFrame() const = 0;
    // The input box of a field of the carrier's list (a text box or a combo box).
    virtual QWidget* box(const QString& field) const = 0;
    // Text_Add(index).
    virtual QLineEdit* proxyBox(int index) const = 0;

    virtual BoxGeometry boxGeometry(const QString& field) const = 0;
    virtual void setBoxGeometry(const QString& field, const BoxGeometry& geometry) = 0;
    virtual BoxGeometry proxyGeometry(int index) const = 0;
    virtual void setProxyGeometry(int index, const BoxGeometry& geometry) = 0;
};

class WaybillCalibration : public QObject {
    Q_OBJECT

public:
    static QString switchOnCaption() { return QStringLiteral("开启微调"); }
    static QString switchOffCaption() { return QStringLiteral("关闭微调"); }

    // Creates the handles Pic1 to Pic8 on the host's picture, hidden, and starts watching the
    // boxes and the switch button. The host outlives the controller.
    WaybillCalibration(const CarrierDefinition& carrier, CalibrationHost& host, QObject* parent = nullptr);

    // Calibrating: the switch button offers to switch off.
    bool isOn() const;
    // The click of the switch button.
    void toggle();

    // SelectedBox: null until calibration is first switched on, never cleared after that.
    QWidget* selectedBox() const { return m_selected; }
    // DownX, DownY: the pointer at the last press on a box or a handle, twips from its top-left.
    QPointF downPoint() const { return m_down; }

    // Pic1 to Pic8 (number 1 to 8), and where a handle stands, twips on the picture.
    QWidget* handle(int number) const;
    QPointF handlePlace(int number) const;

    // Pic_Locate: centres the eight handles on the box's outline; shows or hides nothing.
    void locateHandles(QWidget* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A control calibration moves: a field's text box, or a proxy.
    struct Movable {
        QString field; // empty for a proxy
        int proxy = -1;
        // Where it shows its pointer (a multi-line box on its text area), and the pointer it has of
        // its own (none: its parent's).
        QWidget* pointerArea = nullptr;
        std::optional<QCursor> ownPointer;
    };
    struct Proxy {
        int index = 0;
        QLineEdit* proxy = nullptr;
        QString combo; // the combo field it stands in for
        QString hint;
    };

    void watch(QWidget* control, const QString& field, int proxy);
    BoxGeometry geometryOf(const QWidget* control) const;
    void setGeometryOf(const QWidget* control, const BoxGeometry& geometry);
    void switchOn();
    void switchOff();
    void select(QWidget* box);
    void boxEvent(QWidget* box, QEvent* event);
    void handleEvent(int index, QEvent* event);
    void drag(QWidget* box, QPointF pointer, Qt::MouseButtons buttons);
    void drop(QWidget* box);
    void resize(int index, QPointF pointer, Qt::MouseButtons buttons);
    void setHandlesVisible(bool visible);
    void placeHandle(int index, QPointF place);

    CalibrationHost& m_host;
    QWidget* m_firstBox = nullptr; // selected when calibration is switched on
    std::vector<Proxy> m_proxies;
    std::array<QWidget*, ResizeHandleCount> m_handles {};
    std::array<QPointF, ResizeHandleCount> m_handlePlaces {};
    QHash<const QWidget*, Movable> m_movables;
    // The boxes and proxies by every object whose events stand for theirs (a multi-line box's
    // mouse events arrive at its viewport).
    QHash<QObject*, QWidget*> m_boxOf;
    QPointer<QWidget> m_selected;
    QPointF m_down;
    // The boxes and proxies dragged since calibration was switched on, the last dragged last: each
    // is put on top as it is dragged, and a proxy's combo box takes its place on top at the
    // switch off, so no box dragged onto another ends up hidden under it.
    std::vector<QWidget*> m_dragged;
};

} // namespace waybill
