#pragma once

// The waybill tables, made from the carrier definitions so that a carrier brings its tables with
// it: the sender defaults Basic_beizhu, shared by all carriers, with one print-mode column per
// carrier; and per carrier its record table (one row per printed waybill) and its layout table
// (the calibrated box geometry and the two print offsets).
//
// Table and column names come only from the definitions and the fixed list below, always quoted
// as identifiers. A table that is missing is made with the rows it starts with; a carrier whose
// print-mode column Basic_beizhu lacks gets it. Nothing is written to a database that already has
// all of it.

#include "waybill/WaybillTableNames.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace db {
class Database;
}

namespace waybill {

struct CarrierDefinition;

// The print modes a carrier's column of Basic_beizhu holds. Anything but the template mode,
// an empty or missing value included, means direct printing.
inline const QString TemplatePrintMode = QStringLiteral("模板打印");
inline const QString DirectPrintMode = QStringLiteral("直接打印");

// The sender columns of Basic_beizhu: the four default remarks and the sender's details.
const QStringList& senderDefaultColumns();

// Makes what is missing for every carrier of carriers::allCarriers(), with the starting rows.
void createWaybillTables(db::Database& database);

// The same over the given carriers.
void createWaybillTablesFor(db::Database& database, const std::vector<const CarrierDefinition*>& carriers);

} // namespace waybill
