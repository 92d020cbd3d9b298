#pragma once

// The parts the stock page and the stock-taking page of the warehouse window share: the controls
// that choose the list (the warehouse, or the totals of all, and the goods filters with their
// pickers) and the showing of a list in the page's grid. Both pages lay them out alike, so one
// place builds them and the pages keep only their own controls.

#include "warehouse/stock/StockQueries.h"
#include "warehouse/windows/PickFilterValue.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace report {
class FlexGrid;
}

namespace warehouse {

// A control the builder makes: the page's member it fills and the control's object name.
template <class Widget> struct NamedControl {
    Widget*& control;
    const char* name;
};

// A goods filter box, and the picker its double click opens.
struct GoodsFilterBox {
    QLineEdit*& box;
    const char* name;
    FilterPicker picker;
};

struct StockQueryControls {
    NamedControl<QRadioButton> single; // "单个仓库名称", checked
    NamedControl<QRadioButton> all; // "总的库存信息查询"
    NamedControl<QComboBox> warehouse; // the warehouse name, editable
    GoodsFilterBox goodsName;
    GoodsFilterBox category;
    GoodsFilterBox specification;
};

// Builds the list choice into the page's query frame `query`: the warehouse line at its top and
// under it the frame "注：双击输入框可选择查询" with the captioned goods name, category and
// specification boxes. Positions are the pages' own, in twips of `query`.
// The boxes' pickers read the database file at `databasePath`.
void addStockQueryControls(QWidget* query, const StockQueryControls& controls, const QString& databasePath);

// Offers `entries` in the warehouse box, each name with its warehouse's 编号 as the item's data.
// The entry chosen before stays chosen while its warehouse is offered; else the text shown stays.
void offerWarehouses(QComboBox* box, const std::vector<WarehouseEntry>& entries);
// The 编号 of the entry chosen in the warehouse box, or nothing when the text shown was typed (or
// changed) rather than chosen: two warehouses may show the same name, and only the entry tells
// which one the shop means.
std::optional<qint64> chosenWarehouse(const QComboBox* box);

// Resets the grid to the list's heading row and widths: every heading centred, the other cells
// centred when the list says so.
void showListHeading(report::FlexGrid* grid, const StockList& list);

// Puts the list's rows under the heading row; an empty list leaves the grid as it is.
void showListRows(report::FlexGrid* grid, StockList list);

// The heading row, then the rows.
void showList(report::FlexGrid* grid, StockList list);

} // namespace warehouse
