#pragma once

// The warehouse window's page "基础数据维护": the register switch, the four entry frames and the four
// grids of warehouses, handlers, suppliers and projects. The rules are Registers; this page wires
// its controls to them. Its header sort is the window's HeaderSort, which the goods page turns as well.

#include "warehouse/WarehouseContext.h"
#include "warehouse/masterdata/MasterTable.h"
#include "warehouse/masterdata/Registers.h"
#include "warehouse/pages/EditableGrid.h"

#include <QWidget>
#include <array>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace warehouse {

class HeaderSort;

class RegistersPage : public QWidget {
public:
    RegistersPage(const WarehouseContext& context, HeaderSort& headerSort, QWidget* parent = nullptr);

    // The page set-up run when the page is chosen: the warehouse register, its buttons by the rights.
    void showWarehouseRegister();
    // Whether a new entry typed into a register grid's last row waits to be stored.
    bool newRegisterRowPending() const { return NewRegisterRowPending; }

private:
    void XPRadioButton1_Click(int index);
    void RefreshRegister(Register which);
    void SortRegisterByHeader(Register which, int position);
    void AddWarehouse();
    void DeleteWarehouse();
    void AddRegisterEntry(Register which);
    void buildRegistersPage(QWidget* page);
    void wireRegisterGrid(Register which);
    QString registerBoxText(Register which, int column) const;
    void clearRegisterBoxes(Register which);

    std::array<QRadioButton*, 4> XPRadioButton1 {};
    std::array<EditableGrid*, 4> registerGrids {}; // 仓库, 经办人, 供应商, 新工程
    EditableGrid* DataGrid1仓库;
    EditableGrid* DataGrid1经办人;
    EditableGrid* DataGrid1供应商;
    EditableGrid* DataGrid1新工程;
    QLineEdit* 新仓库编号;
    QComboBox* DataCombo1仓库;
    QLineEdit* 仓库地点;
    QLineEdit* 仓库名称;
    QPlainTextEdit* 备注仓库;
    QPushButton* 新增仓库仓库;
    QPushButton* 删除仓库仓库;
    // Entry boxes of the handler, supplier and project registers, in their grid's column order.
    std::array<std::array<QWidget*, 7>, 4> registerBoxes {};
    QPushButton* 增加经办人;
    QPushButton* 增加供应商;
    QPushButton* 增加新工程;
    bool NewRegisterRowPending = false;

    WarehouseContext m_context;
    HeaderSort& m_headerSort;
    std::array<MasterOrder, 4> m_registerOrders {};
    Register m_shownRegister = Register::Warehouse;
};

} // namespace warehouse
