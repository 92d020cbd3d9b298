#pragma once

// The warehouse window's page "登记新货物": the goods and category grids, the entry boxes and their
// four buttons, the unit list, and the goods import that reads a workbook one row at a time into the
// entry boxes. The rules are Goods; this page wires its controls to them. Its header sort is
// the window's HeaderSort, which the register page turns as well.

#include "platform/import/ColumnImport.h"
#include "warehouse/WarehouseContext.h"
#include "warehouse/masterdata/MasterTable.h"
#include "warehouse/pages/EditableGrid.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
namespace imports {
class ColumnImportFrame;
}

namespace warehouse {

class HeaderSort;

class GoodsPage : public QWidget {
public:
    GoodsPage(const WarehouseContext& context, HeaderSort& headerSort, QWidget* parent = nullptr);

    // The page set-up run when the page is chosen.
    void RefreshGoodsPage();
    // The window's load: no workbook is open, so there is no next row to read.
    void windowLoaded();
    // While the workbook is being read: cancels the read and answers true, so that the window
    // closing stays open until the read has ended. False when nothing runs.
    bool cancelRunningImport();
    // The window closing: the workbook the import opened is let go.
    void CloseExcelWorkbook();
    // Whether a new goods typed into the grid's last row waits to be stored.
    bool newGoodsRowPending() const { return NewGoodsRowPending; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddGoods();
    void AddGoodsCategory();
    void ChangeGoodsCategory();
    void DeleteGoods();
    void SortGoodsByHeader(int position);
    void OpenExcelWorkbook();
    void ReadNextExcelRow();
    void buildGoodsPage(QWidget* page);
    void buildGoodsImport(QWidget* page);
    void wireGoodsGrids();
    void reloadGoods();
    void reloadCategories();
    std::array<QWidget*, 6> importBoxes() const;

    EditableGrid* DataGrid2新货物;
    EditableGrid* DataGrid1新货物;
    QLineEdit* 货物编号;
    QLineEdit* 货物类别新货物;
    QLineEdit* 货物名称新货物;
    QLineEdit* 货物规格新货物;
    QLineEdit* 计量单位;
    QPlainTextEdit* 备注;
    QCheckBox* XPCheck安全库存;
    QLineEdit* 最低限量;
    QLineEdit* 最高限量;
    QLineEdit* 补货点;
    QLineEdit* 类别名称;
    QLineEdit* 类别备注;
    QPushButton* 增加新货物新货物;
    QPushButton* 删除货物新货物;
    QPushButton* 更换类别;
    QPushButton* 增加货物类别;
    QListWidget* List_单位;
    // The goods import: its frame (sheet, start row, open / read next / close) and one column
    // letter per entry box: code, category, name, specification, unit, remarks.
    imports::ColumnImportFrame* XPFrame10;
    std::array<QLineEdit*, 6> Text_col {};
    QPushButton* But读取下一条;
    bool NewGoodsRowPending = false;
    bool NewCategoryRowPending = false;

    WarehouseContext m_context;
    HeaderSort& m_headerSort;
    // The goods import: code, category, name, specification, unit, remarks.
    imports::ColumnImport m_import;
    MasterOrder m_goodsOrder;
};

} // namespace warehouse
