#pragma once

// What fills a waybill window's boxes from the database: the sender defaults of Basic_beizhu and
// the carrier's print mode, the sender names offered in the sender-name list, the company names
// offered in the receiver-company list, and the rows of the pickers and the company look-up.
// Table and column names come only from the carrier definitions; every typed value is bound.
// No widgets here. Every function throws db::DbError when the database refuses a statement.

#include "waybill/carriers/CarrierDefinition.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace db {
class Database;
}

namespace waybill {

// The one row of Basic_beizhu: every column's text by column name, Null read as "".
struct SenderDefaults {
    QHash<QString, QString> columns;

    QString value(const QString& column) const { return columns.value(column); }
};

// The row, or nothing when the table holds none.
std::optional<SenderDefaults> readSenderDefaults(db::Database& database);

// True when the carrier's print-mode column selects the word-processor template; anything else,
// an empty or missing value included, means direct printing.
bool templateModeSelected(const SenderDefaults& defaults, const CarrierDefinition& carrier);

// Stores the carrier's print mode in its column of Basic_beizhu (the table's one row).
void storePrintMode(db::Database& database, const CarrierDefinition& carrier, bool templateMode);

// The names offered in the sender-name list: the default sender of Basic_beizhu first, then the
// sender names of the carrier's own records in name order; each once, blank names left out.
QStringList senderNames(db::Database& database, const CarrierDefinition& carrier);

// The entries of the look-up's list: the distinct non-blank key values of its table, in order.
QStringList lookUpKeys(db::Database& database, const RowSource& lookUp);

// The look-up's columns of the first row whose key equals `key` exactly as typed (the key is
// bound, never pasted into the statement), Null read as ""; nothing when no row has that key.
std::optional<QStringList> lookUpRow(db::Database& database, const RowSource& lookUp, const QString& key);

// The statement a picker lists its rows with: the source's columns of its table, in its order.
QString pickerStatement(const RowSource& picker);

// The box texts a chosen or looked-up row gives, in the order the boxes are filled: each target
// field with its column's text (a column the row lacks gives ""). A carrier whose contents text
// is made from the whole row (hooks.contentsText) gets it in the contents box.
std::vector<std::pair<QString, QString>> rowTargets(
    const CarrierDefinition& carrier, const RowSource& source, const QStringList& row);

} // namespace waybill
