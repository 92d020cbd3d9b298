#pragma once

// The warehouse window's page "货物平衡表": the warehouse and goods choice, the period, and the
// sheet. The figures, the checks and the roll-forward are BalanceSheet; this page wires its
// controls to them and shows what they return. It keeps its own warehouse key, so a choice on
// another page never redirects this sheet; the window's WarehouseSelection still hears of its
// choice.

#include "platform/db/Database.h"
#include "warehouse/WarehouseContext.h"

#include <QDate>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace report {
class FlexGrid;
}

namespace warehouse {

struct BalancePlan;

class WarehouseSelection;

class BalancePage : public QWidget {
public:
    BalancePage(const WarehouseContext& context, WarehouseSelection& selection, QWidget* parent = nullptr);

    // The warehouse key picked with 平衡表仓库名称; empty for a typed name.
    const QString& balanceWarehouseKey() const { return BalanceWarehouseKey; }

    std::function<QDate()> BalanceToday = [] { return QDate::currentDate(); };

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildBalancePage(QWidget* page);
    void showBalancePlan(const BalancePlan& plan, int width);
    void PickBalanceWarehouse();
    void ComputeBalanceSheet();
    void ClearLastBalance();
    void PrintBalanceSheet();

    QLineEdit* 平衡表仓库名称;
    QDateEdit* DTPicker1;
    QDateEdit* DTPicker2;
    QCheckBox* XPCheckAll;
    std::array<QLineEdit*, 9> Text物料 {};
    std::array<QString, 9> BalanceGoodsCodes {};
    QString BalanceWarehouseKey;
    QLineEdit* Text_列宽度;
    QPushButton* Com平衡表;
    report::FlexGrid* MSFGrid1平衡表;
    QPushButton* XPBut清除;
    QPushButton* XPBut实盘运算;

    WarehouseContext m_context;
    WarehouseSelection& m_selection;
    // While the page is on screen: a press walks the documents of every goods, more pages than the
    // connection's own cache holds on a large file, and a second press would read them all again.
    std::optional<db::WidePageCache> m_widePageCache;
};

} // namespace warehouse
