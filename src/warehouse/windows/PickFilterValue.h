#pragma once

// The filter pickers of the warehouse window's pages: a double click (a single click on the
// counter box) opens the selection dialog on a fixed list, and the chosen row's value goes into
// the box; two pickers also keep the chosen row's key. One procedure serves all nine boxes.

#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

namespace warehouse {

enum class FilterPicker {
    BalanceGoods, // Text物料(i) of the balance page; key: the goods' 编号
    BalanceWarehouse, // 平衡表仓库名称; key: the warehouse's 编号
    CountSpecification, // 货物规格盘点
    CountCategory, // 货物类别盘点
    CountGoodsName, // 货物名称盘点
    Counter, // Text盘点人
    DocumentWarehouse, // 单据仓库名称; key: the warehouse's 编号
    StockSpecification, // 货物规格
    StockCategory, // 货物类别
    StockGoodsName, // 货物名称
};

// Shows the selection dialog of `which` and takes the answer over: the copied column into `box`
// when it is not empty and, for the pickers with a key, the key into `*key` (a warehouse key even
// when the name is empty; the goods key only with its name). Cancel changes nothing.
// The dialog reads the database file at `databasePath`.
void PickFilterValue(
    const QString& databasePath, FilterPicker which, QLineEdit* box, QString* key = nullptr, QWidget* parent = nullptr);

// A box that carries a picked key forgets the key when the user edits its text by hand, so a
// typed name never runs with the key of the name it replaced.
void dropKeyOnHandEdit(QLineEdit* box, QString* key);

// Runs `action` when the box is double-clicked (the pickers' gesture).
void onDoubleClick(QWidget* box, std::function<void()> action);

// Runs `action` when the box is clicked (the counter's and the balance warehouse's gesture).
void onClick(QWidget* box, std::function<void()> action);

} // namespace warehouse
