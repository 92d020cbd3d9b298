#pragma once

// A carrier's record table: one row per waybill that reached the printer, stamped with the time
// of the print and holding every stored field's box text unchanged. No widgets here.

#include <QDateTime>
#include <QHash>
#include <QString>

namespace db {
class Database;
}

namespace waybill {

struct CarrierDefinition;

// The print time as the record table keeps it, "yyyy-MM-dd HH:mm:ss" (whole seconds).
QString recordTime(const QDateTime& printedAt);

// Appends one row, every column set by name: jilutime and each stored field's text (a field
// without an entry records ""). Throws db::DbError when the database refuses the row.
void appendRecord(db::Database& database, const CarrierDefinition& carrier, const QDateTime& printedAt,
    const QHash<QString, QString>& texts);

} // namespace waybill
