#pragma once

// The goods register 货物信息 and its categories 货物类别: adding from the entry boxes, changing a
// goods' category, deleting goods and categories that nothing names. Every statement binds its
// values and each write runs in one transaction with its checks; a refused request changes
// nothing. Refusals throw platform::Refusal with the window's text and icon; engine failures throw
// db::DbError. Limits are platform::Decimal values, stored as ten-thousandths. No widgets here.

#include "warehouse/masterdata/MasterTable.h"

#include <QString>

namespace db {
class Database;
}

namespace warehouse {

// The goods grid (ten columns, code and category locked) and the category grid (name locked).
const MasterTable& goodsTable();
const MasterTable& categoryTable();
// Their lists in their own order: goods by code, categories as stored.
MasterRows listGoods(db::Database& database, const MasterOrder& order = {});
MasterRows listCategories(db::Database& database);

struct NewGoods {
    QString code;
    QString name;
    QString category; // the category the category box shows
    QString specification;
    QString unit;
    QString reorderPoint; // 补货点
    QString minimum; // 最低限量
    QString maximum; // 最高限量
    QString remark;
    bool safetyStock = false; // 设置安全库存
};
// Refuses, in this order, an empty code, name or unit, and with the safety-stock box ticked an
// empty minimum, maximum or reorder point ("" exactly; blanks pass); then a limit that is no number
// and a code that is stored already. A limit left empty is stored as no value.
void addGoods(db::Database& database, const NewGoods& goods);

// Refuses an empty name ("请填写类别名称!") and a name that is stored already.
void addGoodsCategory(db::Database& database, const QString& name, const QString& remark);

// Gives the goods `code` the category `category`. With `listed` (the grid's texts of the goods as
// listed), only while the goods is still as listed, in one transaction: db::RecordChanged
// otherwise, and nothing is written.
void changeGoodsCategory(
    db::Database& database, const QString& code, const QString& category, const QStringList& listed = {});

// Deletes the goods, and its count rows with it, unless a stock row, a bill-of-materials line or
// any document line names it ("其它表单用了此货物信息,不能删除!", exclamation icon). Returns whether
// a row was deleted. With `listed` (the grid's texts of the row as listed), only while the row is
// still as listed: db::RecordChanged otherwise, and nothing is deleted.
bool deleteGoods(db::Database& database, const QString& code, const QStringList& listed = {});

// Refuses a category some goods has ("其它表单用了此货物类别信息,不能删除!", exclamation icon).
void checkCategoryUnused(db::Database& database, const QString& name);
// The check and the deletion in one transaction. With `listed` (the grid's texts of the category
// as listed), only while the category is still as listed: db::RecordChanged otherwise, and nothing
// is deleted.
void deleteGoodsCategory(db::Database& database, const QString& name, const QStringList& listed = {});

} // namespace warehouse
