#pragma once

// The warehouse module's settings: the numbering rule of each document type (Basic_Bhset), the
// documents' background colour (row '999' of Basic_User, which start-up reads), and the warehouse
// data initialisation, which empties the warehouse's documents, stock and registers, the log and
// the user accounts and leaves the one user "admin" (empty password, "高级用户").
//
// Each write is one transaction with bound values: a failure throws db::DbError and changes
// nothing, so a rule is never lost between its delete and its insert, and the accounts are never
// left empty. No widgets here.

#include "warehouse/documents/DocumentNumber.h"

#include <QDate>
#include <QString>

namespace db {
class Database;
}

namespace warehouse {

// The document types of the rule editor, in its list's order.
inline constexpr const char* RuleTypes[]
    = { "请购单", "入库单", "领料单", "出库单", "借入单", "借出单", "调拔单", "报损单", "退库单" };

// The tables the initialisation empties, in this order. A table this database does not have is
// passed over.
inline constexpr const char* InitialisedTables[]
    = { "入库单", "出库单", "借入单", "借出单", "调拔单", "报损单", "库存状况", "盘点单", "客户", "供应商", "货物信息",
          "货物类别", "仓库", "职员信息", "系统日志", "用户管理", "领料单", "请购单", "退库单", "期初数",
          // The claimed numbers and the warehouse numbers given go with the documents and warehouses.
          "单据编号登记", "编号记录" };

// The rule of `type`; a type without a row has an empty prefix and no date.
NumberingRule loadNumberingRule(db::Database& database, const QString& type);

// The sample number of a rule: the prefix, the date when on, and "01".
QString previewNumbering(const NumberingRule& rule, const QDate& today);

// Replaces the rule row of `type` (an empty type too): one row per type.
void saveNumberingRule(db::Database& database, const QString& type, const NumberingRule& rule);

// Stores the documents' colour, a Windows colour value.
void saveDocBackColor(db::Database& database, qint64 colour);

// Empties the tables of InitialisedTables that exist and adds the user "admin"; all or nothing.
void initWarehouseData(db::Database& database);

} // namespace warehouse
