// The one-step document tests' warehouse and a builder of their documents.
#pragma once

// The one-step document tests' warehouse: beside the requisition tests' goods G1, G2, warehouse W1
// and handlers (addRequisitionMasterData), goods A01 (螺栓), warehouse W2 (编号 2), supplier S1; and a
// builder of documents dated 2026-3-7 for 张三 (H1).

#include "warehouse/documents/OneStepDocument.h"
#include "warehouse/documents/RequisitionTestData.h"

namespace warehousetest {

inline void addOneStepMasterData(db::Database& database)
{
    addWarehouseRow(database, 2, QStringLiteral("W2"));
    addNamedGoods(database, QStringLiteral("A01"), QStringLiteral("螺栓"), QStringLiteral("M8"), QStringLiteral("根"));
    addSupplier(database, QStringLiteral("S1"), QStringLiteral("华东五金"));
}

// Sets the goods' 最高限量 (empty text: none) with the safety flag on.
inline void setMaximum(db::Database& database, const QString& goods, const QString& maximum)
{
    db::exec(database, QStringLiteral("UPDATE 货物信息 SET 最高限量 = ?, 设置安全库存 = 1 WHERE 编号 = ?"),
        { maximum.isEmpty() ? QVariant() : QVariant(unitsOf(maximum)), goods });
}

inline QString warehouseName(qint64 id) { return id == 0 ? QString() : QStringLiteral("W%1").arg(id); }

// A filled line: goods, quantity, its warehouse (the transfer's source) and the transfer's target.
inline warehouse::OneStepLine oneStepLine(
    const QString& goods, const QString& quantity, qint64 warehouse = 1, qint64 target = 2)
{
    warehouse::OneStepLine line;
    line.goods = goods;
    line.quantity = quantity;
    line.warehouseName = warehouseName(warehouse);
    line.warehouseId = warehouse == 0 ? QString() : QString::number(warehouse);
    line.targetName = warehouseName(target);
    line.targetId = target == 0 ? QString() : QString::number(target);
    line.supplierName = QStringLiteral("华东五金");
    line.supplierId = QStringLiteral("S1");
    return line;
}

// A document of `type` numbered "D01" (serial 1), its header warehouse W1, with four line rows.
inline warehouse::OneStepDocument oneStepDocument(
    const warehouse::DocumentTypeDefinition& type, std::vector<warehouse::OneStepLine> lines)
{
    warehouse::OneStepDocument document;
    document.type = &type;
    document.number = QStringLiteral("D01");
    document.serial = 1;
    document.year = QStringLiteral("2026");
    document.month = QStringLiteral("3");
    document.day = QStringLiteral("7");
    document.handlerName = QStringLiteral("张三");
    document.handlerId = QStringLiteral("H1");
    document.warehouseName = QStringLiteral("W1");
    document.warehouseId = QStringLiteral("1");
    lines.resize(4);
    document.lines = std::move(lines);
    return document;
}

// The same for the program's type `kind` names.
inline warehouse::OneStepDocument oneStepDocument(
    warehouse::OneStepKind kind, std::vector<warehouse::OneStepLine> lines)
{
    return oneStepDocument(warehouse::oneStepType(kind), std::move(lines));
}

// The rows stored in the tables of every one-step type.
inline qint64 oneStepRows(db::Database& database)
{
    qint64 rows = 0;
    for (const warehouse::DocumentTypeDefinition& type : warehouse::documentTypes()) {
        if (type.oneStepSave)
            rows += count(database, QStringLiteral("SELECT COUNT(*) FROM %1").arg(type.table()));
    }
    return rows;
}

} // namespace warehousetest
