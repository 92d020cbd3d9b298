#pragma once

// Saving (暂存数据) and confirming (确认实盘) a count sheet: its counts, count dates and counters go
// into 期初数, one row per goods of the sheet and the warehouse the sheet was built for.
//
// A count is stored as typed, as an exact quantity (an empty cell stores 0). Each call writes its
// rows, and for a confirmed whole-warehouse count the warehouse's count period, in one transaction:
// a failure leaves every row as it was. Refusals throw platform::Refusal (information icon, no
// title); engine failures throw db::DbError. The warning before a whole-warehouse confirmation is
// the window's to ask. No widgets here.

#include <QString>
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
    // The warehouse the sheet was built for, and the name the warehouse box shows now.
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

// The count period chosen by option button `index` (0 to 4) of the page.
QString countPeriod(int index);

// The question asked before a whole-warehouse confirmation (OK/Cancel).
QString confirmCountQuestion();

// Writes the sheet as a saved count; returns the closing message.
QString saveStockCount(db::Database& database, const CountSheet& sheet);
// Writes the sheet as a confirmed count: new rows open with 0 and get the counter box's name; a
// whole-warehouse count stores its period. Returns the closing message.
QString confirmStockCount(db::Database& database, const CountSheet& sheet);

} // namespace warehouse
