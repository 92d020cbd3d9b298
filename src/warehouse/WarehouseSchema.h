#pragma once

// The warehouse tables: the master data (goods, categories, warehouses, handlers, suppliers,
// projects, bills of materials), the operation log, and the stock and document tables whose rows
// the master data's deletion checks look for. The document tables are made from their types'
// definitions (DocumentTypes.h).
//
// Storage: quantities, prices and amounts are platform::Decimal values stored as INTEGER
// ten-thousandths (units()); the goods limits likewise. Dates are 'yyyy-MM-dd' text, times
// 'yyyy-MM-dd HH:mm:ss'. Codes and names are compared without regard to case, as the operator
// types them. The typed keys (goods, handler, supplier, project codes, category and item names)
// are unique; a warehouse's key 编号 is a whole number given by AddWarehouse.

#include "platform/db/SchemaVersions.h"

#include <vector>

namespace db {
class Database;
struct SchemaUpgrade;
}

namespace warehouse {

// The numbers new documents took, one row per document type and number: the primary key makes a
// second document with a taken number impossible, whichever program stores it.
inline constexpr const char* NumberClaimsTable = "单据编号登记";

// Adds the default rule (its definition's prefix, the date on) of every document type that has no
// rule row (Basic_Bhset).
void addMissingNumberingRules(db::Database& database);

// CREATE TABLE / INDEX IF NOT EXISTS for every warehouse table.
void createWarehouseTables(db::Database& database);
// The rows a fresh database starts with: the numbering rule of every document type.
void seedWarehouseTables(db::Database& database);

// Upgrade of files whose stock table let a goods and warehouse pair have several rows: merges them
// and adds the unique index; it also adds the numbering rules those files lack.
inline constexpr int StockPairsUniqueVersion = db::versions::StockPairsUnique;
// Upgrade of files whose return table 退库单 lacks 供应商编号.
inline constexpr int ReturnSupplierColumnVersion = db::versions::ReturnSupplierColumn;
// Upgrade of files made before stock-taking: adds the table 期初数.
inline constexpr int OpeningTableVersion = db::versions::OpeningTable;
// Upgrade of files made before numbers were claimed: registers the number of every stored document
// as taken. Numbers stored twice stay as they are; only new documents are kept from repeating them.
inline constexpr int NumberClaimsVersion = db::versions::NumberClaims;
// Upgrade of files made before the balance sheet read its sums from indexes: adds them.
inline constexpr int BalanceIndexesVersion = db::versions::BalanceIndexes;
// Upgrade of files made before a document type was added: adds the numbering rule of every type
// the file has none of (a type added later takes the next free version for the same step).
inline constexpr int DocumentNumberingRulesVersion = db::versions::DocumentNumberingRules;
std::vector<db::SchemaUpgrade> warehouseUpgrades();

} // namespace warehouse
