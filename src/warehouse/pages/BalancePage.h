#pragma once

// The warehouse window's page "货物平衡表": the warehouse and goods choice, the period, and the
// sheet. The figures, the checks and the roll-forward are BalanceSheet; this page wires its
// controls to them and shows what they return. It keeps its own warehouse key, so a choice on
// another page never redirects this sheet; the window still hears of its choice through
// `selectedWarehouseId`.

#include "warehouse/WarehouseContext.h"

#include <QDate>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace report {
class FlexGrid;
}

namespace warehouse {

struct BalancePlan;

class BalancePage : public QWidget {
public:
    // `selectedWarehouseId`: the window's field of the warehouse last resolved on a page.
    BalancePage(const WarehouseContext& context, QString* selectedWarehouseId, QWidget* parent = nullptr);

    QLineEdit* 平衡表仓库名称;
    QDateEdit* DTPicker1;
    QDateEdit* DTPicker2;
    QCheckBox* XPCheckAll;
    std::array<QLineEdit*, 9> Text物料 {};
    std::array<QString, 9> BalanceGoodsCodes {};
    // The warehouse key picked with 平衡表仓库名称; empty for a typed name.
    QString BalanceWarehouseKey;
    QLineEdit* Text_列宽度;
    QPushButton* Com平衡表;
    report::FlexGrid* MSFGrid1平衡表;
    std::function<QDate()> BalanceToday = [] { return QDate::currentDate(); };
    QPushButton* XPBut清除;
    QPushButton* XPBut实盘运算;

    void PickBalanceWarehouse();
    void ComputeBalanceSheet();
    void ClearLastBalance();
    void PrintBalanceSheet();

private:
    void buildBalancePage(QWidget* page);
    void showBalancePlan(const BalancePlan& plan, int width);

    WarehouseContext m_context;
    QString* m_selectedWarehouseId;
};

} // namespace warehouse
