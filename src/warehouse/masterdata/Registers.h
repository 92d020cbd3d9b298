#pragma once

// The registers every warehouse document names: warehouses (仓库), handlers (经办人), suppliers
// (供应商) and projects (新工程). Adding from the entry boxes, deleting a warehouse, and the checks
// that keep an entry some document names. Every statement binds its values; each write runs in one
// transaction with its checks, so a refused or failed request changes nothing. Refusals throw
// platform::Refusal with the text the window shows; engine failures throw db::DbError. No widgets.

#include "warehouse/masterdata/MasterTable.h"

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace warehouse {

enum class Register { Warehouse = 0, Handler = 1, Supplier = 2, Project = 3 };

// The grid of a register: its table, columns, captions, widths and locks.
const MasterTable& registerTable(Register which);

struct NewWarehouse {
    QString code; // 仓库编号, may be empty
    QString name;
    QString place;
    QString keeperName; // a 用户管理 用户名
    QString remark;
};
// Refuses an empty name, place or keeper ("" exactly) and a keeper that names no account. The new
// warehouse's 编号 is one above every number given before (deleted warehouses included; 1 in an
// empty register after the initialisation), taken inside the writing transaction. Returns it.
qint64 addWarehouse(db::Database& database, const NewWarehouse& warehouse);

// Deletes warehouse `id`, and its count rows with it, unless a stock row or a document line names
// it ("其它表单用了此仓库信息,不能删除!"). With `listed` (the grid's texts of the warehouse as listed),
// only while it is still as listed: db::RecordChanged otherwise, and nothing is deleted.
void deleteWarehouse(db::Database& database, qint64 id, const QStringList& listed = {});

// The handler, supplier or project entry boxes in the order of the register's grid columns.
// Refuses the first empty required box with its message; refuses a key that is stored already.
void addRegisterEntry(db::Database& database, Register which, const QStringList& values);
// The confirmation shown after addRegisterEntry: text and title.
QString addedText(Register which);
QString addedTitle(Register which);

// Refuses (with the register's text) to delete a handler, supplier or project a document names:
// handlers by every document table's 经办人编号; suppliers by 供应商编号 and projects by 备注 (the name,
// bare or followed by "工程") of the types whose definitions guard them (入库单, 借入单 and 借出单;
// 出库单). `values` is the grid row.
void checkRegisterEntryUnused(db::Database& database, Register which, const QStringList& values);
// The check and the deletion in one transaction; with `listed` (the grid's texts of the row as
// listed), only while the row is still as listed: db::RecordChanged otherwise, nothing deleted.
void deleteRegisterEntry(
    db::Database& database, Register which, const QStringList& values, const QStringList& listed = {});

// The keepers the warehouse frame offers: every 用户管理 用户名.
QStringList keeperNames(db::Database& database);

} // namespace warehouse
