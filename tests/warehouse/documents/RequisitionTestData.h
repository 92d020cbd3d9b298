// A small warehouse for the requisition tests, and builders of stock and requisition lines.
#pragma once

// A small warehouse for the requisition tests: goods G1 and G2, warehouse W1 (编号 1), handlers
// H1 张三 (车间) and H2 王五 (仓储), and helpers that store stock and requisition lines.

#include "platform/Decimal.h"
#include "warehouse/WarehouseTestData.h"
#include "warehouse/documents/ApprovalDocument.h"

namespace warehousetest {

inline qint64 unitsOf(const QString& text) { return platform::Decimal::fromText(text).units(); }

inline void addRequisitionMasterData(db::Database& database)
{
    addWarehouseRow(database, 1, QStringLiteral("W1"));
    addNamedGoods(database, QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("M3"), QStringLiteral("个"));
    addNamedGoods(database, QStringLiteral("G2"), QStringLiteral("螺母"), {}, QStringLiteral("个"));
    addHandler(database, QStringLiteral("H1"), QStringLiteral("张三"), QStringLiteral("车间"));
    addHandler(database, QStringLiteral("H2"), QStringLiteral("王五"), QStringLiteral("仓储"));
}

inline void setStock(db::Database& database, const QString& goods, const QString& quantity, qint64 warehouse = 1)
{
    db::exec(database, QStringLiteral("INSERT INTO 库存状况 (货物编号, 库存数量, 仓库编号) VALUES (?, ?, ?)"),
        { goods, unitsOf(quantity), warehouse });
}

inline void setSafety(db::Database& database, const QString& goods, const QString& minimum)
{
    db::exec(database, QStringLiteral("UPDATE 货物信息 SET 最低限量 = ?, 设置安全库存 = 1 WHERE 编号 = ?"),
        { unitsOf(minimum), goods });
}

// The stored stock of a pair as text, "none" without a row.
inline QString stockOf(db::Database& database, const QString& goods = QStringLiteral("G1"), qint64 warehouse = 1)
{
    const auto value = db::scalar(database,
        QStringLiteral("SELECT 库存数量 FROM 库存状况 WHERE 货物编号 = ? AND 仓库编号 = ?"), { goods, warehouse });
    return value ? platform::Decimal::fromUnits(value->toLongLong()).toString() : QStringLiteral("none");
}

// A stored line of a document `number` of the approval type `type`, of the program's own or a copy
// of one: dated 2026-03-05 at the price 3.5, with `quantity` in the column the type's lines re-open
// their quantity from, approved by 李四 where the type stores an approver. The columns are the
// ones the definition names.
inline void storeApprovalLine(db::Database& database, const warehouse::DocumentTypeDefinition& type,
    const QString& goods, const QString& quantity, const QString& status, const QString& number, qint64 warehouse,
    const QString& handler, const QString& remark)
{
    warehouse::requireDocumentTable(type.table());
    const warehouse::ReopenColumns& columns = type.reopenColumns.value();
    QStringList names { QStringLiteral("编号"), QStringLiteral("单据编号"), QStringLiteral("货物编号"),
        QStringLiteral("经办人编号"), QString::fromUtf8(type.dateColumn), QString::fromUtf8(columns.price),
        QString::fromUtf8(columns.quantity), QStringLiteral("仓库编号"), QStringLiteral("定单状况"),
        QStringLiteral("备注") };
    QVariantList values { 1, number, goods, handler, QStringLiteral("2026-03-05"), qint64(35000), unitsOf(quantity),
        warehouse, status, remark };
    if (type.approvalSave.value().approver) {
        names << QStringLiteral("批准人");
        values << QStringLiteral("李四");
    }
    QStringList places;
    for (qsizetype i = 0; i < names.size(); ++i)
        places << QStringLiteral("?");
    db::exec(database,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(type.table(), names.join(QStringLiteral(", ")), places.join(QStringLiteral(", "))),
        values);
}

// A stored requisition line of LL01 (H1, W1, approver 李四), of 领料单 or a copy of it.
inline void storeRequisitionLine(db::Database& database, const QString& goods, const QString& requested,
    const QString& status, const QString& number = QStringLiteral("LL01"), qint64 warehouse = 1,
    const QString& handler = QStringLiteral("H1"),
    const warehouse::DocumentTypeDefinition& type = warehouse::approvalType(warehouse::DocKind::Requisition))
{
    storeApprovalLine(database, type, goods, requested, status, number, warehouse, handler, QStringLiteral("一号工程"));
}

// The rows of `table` stored under `number`, as the document page reads them when it re-opens the
// document (its re-publish and post change only these, and only while they are as read).
inline std::vector<db::LoadedRow> storedRowsOf(db::Database& database, const QString& table, const QString& number)
{
    std::vector<qint64> rows;
    db::Statement query
        = database.prepare(QStringLiteral("SELECT rowid FROM %1 WHERE 单据编号 = ? ORDER BY rowid").arg(table));
    query.bind(1, number);
    while (query.step())
        rows.push_back(query.columnInt64(0));
    return warehouse::loadDocumentLines(database, table, rows);
}

// The stored lines of a table as "goods quantity status" texts in storing order.
inline QStringList storedLines(db::Database& database, const QString& table)
{
    const warehouse::DocumentTypeDefinition* type = warehouse::documentTypeNamed(table);
    if (!type) {
        ADD_FAILURE() << "no document type " << table.toStdString();
        return {};
    }
    const QString quantity = QString::fromUtf8(type->quantityColumn);
    QStringList lines;
    db::Statement query
        = database.prepare(QStringLiteral("SELECT 货物编号, %2, 定单状况 FROM %1 ORDER BY rowid").arg(table, quantity));
    while (query.step())
        lines << query.columnText(0) + QLatin1Char(' ') + platform::Decimal::fromUnits(query.columnInt64(1)).toString()
                + QLatin1Char(' ') + query.columnText(2);
    return lines;
}

// A requisition of W1 for 张三, approved by 李四, dated 2026-3-5, numbered LL01, with these goods
// and requested quantities and four line rows.
inline warehouse::DocumentInput requisition(const std::vector<std::pair<QString, QString>>& goodsAndRequested)
{
    warehouse::DocumentInput document;
    document.number = QStringLiteral("LL01");
    document.serial = 1;
    document.year = QStringLiteral("2026");
    document.month = QStringLiteral("3");
    document.day = QStringLiteral("5");
    document.warehouseName = QStringLiteral("W1");
    document.warehouseId = QStringLiteral("1");
    document.handlerName = QStringLiteral("张三");
    document.handlerId = QStringLiteral("H1");
    document.approver = QStringLiteral("李四");
    document.lines.resize(4);
    for (size_t i = 0; i < goodsAndRequested.size(); ++i) {
        document.lines[i].goods = goodsAndRequested[i].first;
        document.lines[i].requested = goodsAndRequested[i].second;
        document.lines[i].price = QStringLiteral("3.5");
        document.lines[i].remark = QStringLiteral("一号工程");
    }
    return document;
}

inline void setMaximum(db::Database& database, const QString& goods, const QVariant& maximum)
{
    db::exec(database, QStringLiteral("UPDATE 货物信息 SET 最高限量 = ?, 设置安全库存 = 1 WHERE 编号 = ?"),
        { maximum.isNull() ? QVariant() : QVariant(unitsOf(maximum.toString())), goods });
}

// A stored write-off line of BS01 (H1, W1), of 报损单 or a copy of it.
inline void storeWriteOffLine(db::Database& database, const QString& goods, const QString& quantity,
    const QString& status, const QString& number = QStringLiteral("BS01"), qint64 warehouse = 1,
    const warehouse::DocumentTypeDefinition& type = warehouse::approvalType(warehouse::DocKind::WriteOff))
{
    storeApprovalLine(
        database, type, goods, quantity, status, number, warehouse, QStringLiteral("H1"), QStringLiteral("受潮"));
}

// A stored purchase-request line of QG01 (H1, W1, approver 李四), of 请购单 or a copy of it.
inline void storePurchaseLine(db::Database& database, const QString& goods, const QString& requested,
    const QString& status, const QString& number = QStringLiteral("QG01"), qint64 warehouse = 1,
    const warehouse::DocumentTypeDefinition& type = warehouse::approvalType(warehouse::DocKind::PurchaseRequest))
{
    storeApprovalLine(
        database, type, goods, requested, status, number, warehouse, QStringLiteral("H1"), QStringLiteral("急用"));
}

// A write-off BS01 of W1 by 张三, dated 2026-3-5, with these goods and quantities, four rows.
inline warehouse::DocumentInput writeOff(const std::vector<std::pair<QString, QString>>& goodsAndQuantity)
{
    warehouse::DocumentInput document = requisition({});
    document.number = QStringLiteral("BS01");
    document.approver.clear();
    for (size_t i = 0; i < goodsAndQuantity.size(); ++i) {
        document.lines[i].goods = goodsAndQuantity[i].first;
        document.lines[i].quantity = goodsAndQuantity[i].second;
        document.lines[i].price = QStringLiteral("3.5");
        document.lines[i].remark = QStringLiteral("受潮");
    }
    return document;
}

// A purchase request QG01 of W1 by 张三, approved by 李四, with these goods and requested
// quantities, eight rows.
inline warehouse::DocumentInput purchase(const std::vector<std::pair<QString, QString>>& goodsAndRequested)
{
    warehouse::DocumentInput document = requisition(goodsAndRequested);
    document.number = QStringLiteral("QG01");
    document.lines.resize(8);
    for (size_t i = 0; i < goodsAndRequested.size(); ++i)
        document.lines[i].remark = QStringLiteral("急用");
    return document;
}

// The cells of a table's rows, "|"-joined, in storing order.
inline QStringList tableRows(db::Database& database, const QString& sql)
{
    QStringList rows;
    db::Statement query = database.prepare(sql);
    while (query.step()) {
        QStringList cells;
        for (int c = 0; c < query.columnCount(); ++c)
            cells << query.columnText(c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace warehousetest
