#pragma once

// Bills of materials: configured items (产品半成品) and, per item, its material lines (配料产品),
// each a goods of the goods register with the quantity the item needs. Item names are unique; a
// line is found by (item, goods code). Saving an item's lines and deleting an item each run in one
// transaction. Refusals throw platform::Refusal with the window's text; engine failures throw
// db::DbError. No widgets here.

#include "platform/db/LoadedRow.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace db {
class Database;
}

namespace warehouse {

// One line as the grid shows it: columns 0 to 7 of the bill-of-materials grid.
struct BomLine {
    QString code;
    QString name;
    QString category;
    QString specification;
    QString unit;
    QString quantity; // 所需量 as typed or stored
    QString stock; // the goods' stock summed over all warehouses
    QString remark;

    QStringList texts() const { return { code, name, category, specification, unit, quantity, stock, remark }; }
    static BomLine fromTexts(const QStringList& texts);
};

// Refuses an empty name ("请输入配置项目名称!") and a name in use; stores the item.
void addBomItem(db::Database& database, const QString& name);
// The stored lines a page shows, as it loaded (or last saved) them, by their goods code case-folded.
using LoadedBomLines = std::map<QString, db::LoadedRow>;

// Deletes the item and every line of it. With `loaded` (the item's lines as the page shows them),
// only while the item is stored and its lines are those, each as loaded: db::RecordChanged
// otherwise, and nothing is deleted.
void deleteBomItem(db::Database& database, const QString& item, const LoadedBomLines* loaded = nullptr);

// The item's lines in code order, with each goods' stock total ("0" without stock rows); with
// `loaded`, each stored line as read, in its place.
std::vector<BomLine> loadBomLines(db::Database& database, const QString& item, LoadedBomLines* loaded = nullptr);
// The stock of the goods summed over all warehouses, as text; "0" without stock rows.
QString stockTotal(db::Database& database, const QString& code);

// 所需量 as stored: 0 for the empty text, else the number rounded half to even to a whole number
// (2.5 gives 2, 3.5 gives 4). Refuses ("请输入有效数字！") a text that is no number or a whole number
// beyond 32 bits.
int requiredQuantity(const QString& text);

// Stores every line under `item` (refused without an item: "请选择配置项目!"): a new (item, code)
// pair copies the goods' name, category, specification and unit from the line; an existing one
// takes only the quantity and remark. A goods listed twice ends with the later line's values.
// With `loaded` (the lines the page loaded), a loaded line is stored only while it is as loaded,
// and a new line only while no other program stored its goods under the item meanwhile:
// db::RecordChanged otherwise, and nothing is written; `loaded` then holds every line as stored.
void saveBom(
    db::Database& database, const QString& item, const std::vector<BomLine>& lines, LoadedBomLines* loaded = nullptr);

// Deletes the stored line of `code` under `item`; false when there is none (an unsaved line). With
// `loaded`, a loaded line only while it is as loaded (db::RecordChanged otherwise), and a line the
// page did not load is not stored: false.
bool deleteBomLine(
    db::Database& database, const QString& item, const QString& code, const LoadedBomLines* loaded = nullptr);

} // namespace warehouse
