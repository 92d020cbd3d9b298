#pragma once

// Saving (暂存数据) and confirming (确认实盘) a count sheet: its counts, count dates and counters go
// into 期初数, one row per goods of the sheet and the warehouse the sheet was built for.
//
// A count is stored as typed, as an exact quantity (an empty cell stores 0). Each call writes its
// rows, and for a confirmed whole-warehouse count the warehouse's count period, in one transaction:
// a failure leaves every row as it was. Refusals throw platform::Refusal (information icon, no
// title); engine failures throw db::DbError. The warning before a whole-warehouse confirmation is
// the window's to ask. No widgets here.

#include "platform/db/LoadedRow.h"
#include "warehouse/stock/StockQueries.h"

#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace warehouse {

// One row of the sheet: goods code (column 0), count as typed (column 6), count date (column 10)
// and counter (column 11).
struct CountLine {
    QString goods;
    QString count;
    QString countDate;
    QString counter;
};

struct CountSheet {
    // The warehouse the sheet was built for, and its name (empty when the warehouse box is empty).
    qint64 warehouseId = 0;
    QString warehouseName;
    // The counter box 盘点人.
    QString counter;
    // No filter box was filled: the sheet is the whole warehouse.
    bool wholeWarehouse = true;
    // The count period to store with a confirmed whole-warehouse count; nothing leaves it unchanged.
    std::optional<QString> period;
    std::vector<CountLine> lines;
};

// The 期初数 rows of a count sheet's warehouse as the sheet read them (every column of the row), by
// the goods code as the sheet lists it. A goods of the sheet without an entry had no row there.
using LoadedCountRows = std::map<QString, db::LoadedRow>;

// The count sheet of one warehouse: every goods by code that passes the name, category and
// specification filters (substring matches; the quantity comparison plays no part), 12 columns,
// every cell centred. Columns 5, 6 and 9 to 11 come from the goods' 期初数 row in the warehouse and
// stay empty without one; `hasOpeningRow` marks the data rows that have one, whose 实盘数量 is shaded,
// and `loaded` holds those rows as read.
struct CountSheetList {
    StockList list;
    std::vector<bool> hasOpeningRow;
    LoadedCountRows loaded;
};
CountSheetList countSheetList(db::Database& database, qint64 warehouseId, const StockFilter& filter);
// The same goods with their 期初数 summed over all warehouses ("0" without rows), 9 columns.
StockList countTotalsList(db::Database& database, const StockFilter& filter);
// The column of the count, the only one the operator types into.
inline constexpr int CountColumn = 6;
inline constexpr int CountDateColumn = 10;
inline constexpr int CounterColumn = 11;

// The count period chosen by option button `index` (0 to 4) of the page.
QString countPeriod(int index);

// The question asked before a whole-warehouse confirmation (OK/Cancel).
QString confirmCountQuestion();

// The refusals before a write, in order: an empty counter box (whatever filter the sheet was built
// with), an empty warehouse box.
void checkCountSheet(const CountSheet& sheet);

// Writes the sheet as a saved count; returns the closing message.
//
// With `loaded` (the rows the sheet read, see CountSheetList), the sheet is written only while it
// is as read: the warehouse still registered, each loaded row of its lines as loaded, and for a
// line that had no row, the goods still registered and no row stored for it meanwhile. Otherwise
// db::RecordChanged and nothing is written. After a write, `loaded` holds the lines' rows as stored.
QString saveStockCount(db::Database& database, const CountSheet& sheet, LoadedCountRows* loaded = nullptr);
// Writes the sheet as a confirmed count: new rows open with 0 and get the counter box's name; a
// whole-warehouse count stores its period. Returns the closing message. `loaded` as for
// saveStockCount.
QString confirmStockCount(db::Database& database, const CountSheet& sheet, LoadedCountRows* loaded = nullptr);

} // namespace warehouse
