// The parts of a waybill window that calibration works on, built from a carrier definition.
#pragma once

#include "BoxGeometryPrint.h"
#include "platform/Geometry.h"
#include "waybill/WaybillCalibration.h"
#include "waybill/carriers/Carriers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>
#include <array>

// The parts of a waybill window that calibration works on, built from a carrier definition: the
// waybill picture with every field's box at its design geometry, the four proxies at their combo
// boxes' place and width with a height of their own (what the window's layout load leaves), the
// switch button, the offset frame, and the calibration controller over them.
class CalibrationTestWindow : public QWidget, public waybill::CalibrationHost {
public:
    explicit CalibrationTestWindow(const waybill::CarrierDefinition& carrier = waybill::carriers::圆通速递())
    {
        resize(platform::twipsRect(0, 0, 13455, 8400).size());
        Picture1 = new QWidget(this);
        Picture1->setObjectName(QStringLiteral("Picture1"));
        const QSize pictureTwips = carrier.pictureBoxTwips;
        platform::setGeometryTwips(Picture1, 120, 120, pictureTwips.width(), pictureTwips.height());
        platform::setBackColor(Picture1, Qt::white);
        for (const waybill::WaybillField& field : carrier.fields) {
            QWidget* box = nullptr;
            if (field.kind == waybill::BoxKind::Combo) {
                auto* combo = new QComboBox(Picture1);
                combo->setEditable(true);
                box = combo;
            } else if (field.kind == waybill::BoxKind::MultiLineText) {
                box = new QTextEdit(Picture1);
            } else {
                box = new QLineEdit(field.initialText, Picture1);
            }
            box->setObjectName(field.box);
            platform::setBoxBackColor(box,
                platform::fromWinColor(waybill::sideOf(field.name) == waybill::Side::Receiver ? 14745599 : 16706535));
            boxes.insert(field.name, box);
            place(box, field.design);
        }
        for (const waybill::ComboProxy& proxy : carrier.proxies) {
            auto* box = new QLineEdit(Picture1);
            box->setObjectName(QStringLiteral("Text_Add(%1)").arg(proxy.index));
            Text_Add[proxy.index] = box;
            waybill::BoxGeometry proxyGeometry = boxGeometry(proxy.field);
            proxyGeometry.height = proxy.design.height;
            place(box, proxyGeometry);
            box->hide();
        }
        XPFrame2 = new QGroupBox(QStringLiteral("模板整体打印位置调整"), this);
        platform::setGeometryTwips(XPFrame2, 120, 7080, 3600, 1200);
        XPFrame2->hide();
        XPButton_WeiTiao = new QPushButton(waybill::WaybillCalibration::switchOnCaption(), this);
        platform::setGeometryTwips(XPButton_WeiTiao, 4200, 7200, 1335, 375);
        calibration = new waybill::WaybillCalibration(carrier, *this, this);
    }
    // As the waybill window: the calibration goes before the widget's destructor hides the boxes.
    ~CalibrationTestWindow() override { delete calibration; }

    QWidget* picture() const override { return Picture1; }
    QAbstractButton* calibrationSwitch() const override { return XPButton_WeiTiao; }
    QWidget* offsetFrame() const override { return XPFrame2; }
    QWidget* box(const QString& field) const override { return boxes.value(field); }
    QLineEdit* proxyBox(int index) const override { return Text_Add.at(index); }
    waybill::BoxGeometry boxGeometry(const QString& field) const override { return geometryOf(box(field)); }
    void setBoxGeometry(const QString& field, const waybill::BoxGeometry& g) override { place(box(field), g); }
    waybill::BoxGeometry proxyGeometry(int index) const override { return geometryOf(Text_Add.at(index)); }
    void setProxyGeometry(int index, const waybill::BoxGeometry& g) override { place(Text_Add.at(index), g); }

    waybill::BoxGeometry geometryOf(const QWidget* control) const { return geometry.value(control); }
    void place(QWidget* control, const waybill::BoxGeometry& g)
    {
        geometry.insert(control, g);
        platform::setGeometryTwips(control, g.left, g.top, g.width, g.height);
    }

    QWidget* Picture1 = nullptr;
    QPushButton* XPButton_WeiTiao = nullptr;
    QGroupBox* XPFrame2 = nullptr;
    std::array<QLineEdit*, 4> Text_Add {};
    QHash<QString, QWidget*> boxes;
    QHash<const QWidget*, waybill::BoxGeometry> geometry;
    waybill::WaybillCalibration* calibration = nullptr;
};
