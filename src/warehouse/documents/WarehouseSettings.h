#pragma once

// The warehouse module's settings: the numbering rule of each document type (Basic_Bhset) and the
// warehouse data initialisation, which empties the warehouse's documents, stock and registers, the
// log and the user accounts and leaves the one user "admin" (empty password, "高级用户"). The
// documents' background colour, which the same window sets, is DocumentColour's.
//
// Each write is one transaction with bound values: a failure throws db::DbError and changes
// nothing, so a rule is never lost between its delete and its insert, and the accounts are never
// left empty. No widgets here.

#include "warehouse/documents/DocumentNumber.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace warehouse {

// The tables the initialisation empties: every document table, then the others, in this order. A
// table this database does not have is passed over.
QStringList initialisedTables();

// The rule of `type`; a type without a row has an empty prefix and no date.
NumberingRule loadNumberingRule(db::Database& database, const QString& type);

// The sample number of a rule: the prefix, the date when on, and "01".
QString previewNumbering(const NumberingRule& rule, const QDate& today);

// Replaces the rule row of `type` (an empty type too): one row per type.
void saveNumberingRule(db::Database& database, const QString& type, const NumberingRule& rule);

// Empties the tables of initialisedTables() that exist and adds the user "admin"; all or nothing.
void initWarehouseData(db::Database& database);

} // namespace warehouse
