#pragma once

// The warehouse window's page "库存盘点": the count sheet of one warehouse (or the totals over all
// warehouses), its cell editor, and saving and confirming the count. The lists and the writes are
// StockCount; this page wires its controls to them. The warehouse it resolves from a name it sets on
// the window's WarehouseSelection.

#include "warehouse/WarehouseContext.h"
#include "warehouse/stock/StockCount.h"

#include <QDate>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace report {
class FlexGrid;
}

namespace warehouse {

class WarehouseSelection;

class CountPage : public QWidget {
public:
    CountPage(const WarehouseContext& context, WarehouseSelection& selection, QWidget* parent = nullptr);

    // The page set-up run when the page is chosen: the warehouse names again.
    void refreshCountPage();
    // The window's load: the reminder of the warehouses due for a count, when there is one.
    void showReminder(const QString& reminder);
    // Whether the user may save and confirm counts (the advanced rights).
    void allowCountWrites(bool allowed);

    // The day the cell editor stamps on a count.
    std::function<QDate()> CountToday = [] { return QDate::currentDate(); };

private:
    void buildCountPage(QWidget* page);
    void writeStockCount(bool confirm);
    void QueryStockCount();
    void showCountSheet();
    void SaveStockCount();
    void ConfirmStockCount();
    void MSFGrid2_Click();
    void FillInText_Enter();
    void FillInText_Cancel();

    QPlainTextEdit* Text提醒;
    QPushButton* XPBut期初数设定;
    QPushButton* XPBut暂存数据;
    QComboBox* DataCombo2;
    QRadioButton* XPRadio盘点单个;
    QRadioButton* XPRadioButton3;
    QLineEdit* 货物名称盘点;
    QLineEdit* 货物类别盘点;
    QLineEdit* 货物规格盘点;
    QLineEdit* Text盘点人;
    QPushButton* XPBut盘点查询;
    QPushButton* XPButton3;
    QPushButton* XPButton5;
    QCheckBox* XPCheck盘库提醒;
    std::array<QRadioButton*, 5> XPRadio提醒 {};
    report::FlexGrid* MSFGrid2;
    QLineEdit* FillInText;

    WarehouseContext m_context;
    WarehouseSelection& m_selection;
    // The warehouse the count sheet was built for, the filter it was built with and whether that
    // narrowed it, and the sheet's 期初数 rows as read (or as last written).
    qint64 m_countWarehouseId = 0;
    QString m_countWarehouseName;
    StockFilter m_countFilter;
    bool m_countWholeWarehouse = true;
    LoadedCountRows m_loadedCounts;
    bool m_countEditorAsking = false;
};

} // namespace warehouse
