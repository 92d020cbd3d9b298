#include "warehouse/documents/ReopenDocument.h"

#include "platform/Decimal.h"
#include "platform/db/Database.h"

namespace warehouse {

namespace {

    // The positions in a listed row of the header values of a re-opening type.
    struct RowColumns {
        int date, approver, warehouse, status;
        const ReopenColumns* stored;
    };

    std::optional<RowColumns> rowColumns(const QString& type)
    {
        const DocumentTypeDefinition* definition = documentTypeNamed(type);
        if (!definition || !definition->reopenColumns)
            return std::nullopt;
        const ReopenColumns& named = *definition->reopenColumns;
        return RowColumns { listedColumn(*definition, named.date), listedColumn(*definition, named.approver),
            listedColumn(*definition, named.warehouse), listedColumn(*definition, named.status), &named };
    }

    QString numberText(const db::Statement& query, int column)
    {
        return query.isNull(column) ? QString() : platform::Decimal::fromUnits(query.columnInt64(column)).toString();
    }

    QString text(const db::Statement& query, int column)
    {
        return query.isNull(column) ? QString() : query.columnText(column);
    }

} // namespace

std::optional<ReopenRule> reopenRule(const QString& type, const QString& status)
{
    const DocumentTypeDefinition* definition = documentTypeNamed(type);
    if (!definition)
        return std::nullopt;
    for (const ReopenState& state : definition->reopen) {
        if (status == QString::fromUtf8(state.status))
            return ReopenRule { definition->name, state.status, state.oneStepWindow, reopenWindow(*definition, state),
                state.state, state.requery };
    }
    return std::nullopt;
}

StoredDocument storedDocumentFromRow(db::Database& live, const DocumentQueryResult& list, int row)
{
    const std::optional<RowColumns> columns = rowColumns(list.type);
    const QStringList cells = list.list.row(row);
    StoredDocument document;
    if (!columns)
        return document;
    document.number = cells.value(0);
    document.handlerName = cells.value(4);
    document.warehouseName = cells.value(columns->warehouse);
    if (columns->approver >= 0)
        document.approver = cells.value(columns->approver);
    if (columns->date >= 0) {
        const QDate date = QDate::fromString(cells.value(columns->date), QStringLiteral("yyyy-MM-dd"));
        if (date.isValid()) {
            document.year = QString::number(date.year());
            document.month = QString::number(date.month());
            document.day = QString::number(date.day());
        }
    }
    const bool supplier = columns->stored->supplier;
    // The lines of the clicked line's own document: its number and status, and, when the list
    // keeps the line's row, its serial and warehouse too, which tell apart most documents an
    // earlier version stored under one number.
    const bool keyed = row < static_cast<int>(list.lineKeys.size());
    // The table and column names come from the table above, never from typed text.
    db::Statement query = live.prepare(
        QStringLiteral("SELECT 货物信息.编号, 货物信息.货物名称, 货物信息.货物规格, d.%2, 货物信息.计量单位, d.%3,"
                       " 经办人.部门名称, d.备注, %4, d.rowid FROM %1 AS d JOIN 货物信息 ON 货物信息.编号 = d.货物编号"
                       " JOIN 经办人 ON 经办人.编号 = d.经办人编号 JOIN 仓库 ON 仓库.编号 = d.仓库编号 %5"
                       " WHERE d.单据编号 = ?1 AND d.定单状况 = ?2%6 ORDER BY d.rowid")
            .arg(list.type, QString::fromUtf8(columns->stored->price), QString::fromUtf8(columns->stored->quantity),
                supplier ? QStringLiteral("供应商.供应商名称") : QStringLiteral("NULL"),
                supplier ? QStringLiteral("JOIN 供应商 ON 供应商.编号 = d.供应商编号") : QString(),
                keyed ? QStringLiteral(" AND EXISTS (SELECT 1 FROM %1 AS k WHERE k.rowid = ?3 AND k.编号 IS d.编号"
                                       " AND k.仓库编号 IS d.仓库编号)")
                            .arg(list.type)
                      : QString()));
    query.bind(1, document.number);
    query.bind(2, cells.value(columns->status));
    if (keyed)
        query.bind(3, static_cast<int64_t>(list.lineKeys[static_cast<size_t>(row)]));
    while (query.step()) {
        document.lines.push_back({ text(query, 0), text(query, 1), text(query, 2), text(query, 4), numberText(query, 3),
            numberText(query, 5), text(query, 7), text(query, 8) });
        document.rows.push_back(query.columnInt64(9));
        document.department = text(query, 6);
    }
    return document;
}

std::optional<ReopenRule> reopenRuleOfRow(const DocumentQueryResult& list, int row)
{
    const std::optional<RowColumns> columns = rowColumns(list.type);
    if (!columns || row < 0 || row >= list.list.rowCount())
        return std::nullopt;
    return reopenRule(list.type, list.list.row(row).value(columns->status));
}

} // namespace warehouse
