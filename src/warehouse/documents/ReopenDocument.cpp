/*
 * Decides whether a listed line can be opened again, and rebuilds its document from the database.
 * The rule comes from the type's definition, matched by status. Both loaders go through readLines,
 * which appends lines and their LoadedRows to one StoredDocument: storedDocumentFromRow takes the
 * header from the list's cells and selects the lines by number and status, while storedDocumentNow
 * reads each shown row again by its rowid and takes the header from what it finds.
 */
#include "warehouse/documents/ReopenDocument.h"

#include "platform/Decimal.h"
#include "platform/db/Database.h"
#include "warehouse/documents/DocumentLines.h"

#include <functional>

namespace warehouse {

namespace {

    // The positions in a listed row of the header values of a re-opening type.
    struct RowColumns {
        // Date and approver may be negative when the type's list has no such column, so both are
        // tested before use.
        int date, approver, warehouse, status;
        const ReopenColumns* stored;
    };

    std::optional<RowColumns> rowColumns(const QString& type)
    {
        const DocumentTypeDefinition* definition = documentTypeNamed(type);
        // A type without re-open columns gives nothing; storedDocumentFromRow then returns an
        // empty document and reopenRuleOfRow no rule.
        if (!definition || !definition->reopenColumns)
            return std::nullopt;
        const ReopenColumns& named = *definition->reopenColumns;
        return RowColumns { listedColumn(*definition, named.date), listedColumn(*definition, named.approver),
            listedColumn(*definition, named.warehouse), listedColumn(*definition, named.status), &named };
    }

    QString numberText(const db::Statement& query, int column)
    {
        // Stored numbers are ten-thousandths, so 125000 reads as 12.5. NULL becomes an empty box,
        // not a zero.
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
        // The status must match exactly, and the first matching state wins. The rule keeps
        // pointers into the definition, which must outlive it.
        if (status == QString::fromUtf8(state.status))
            return ReopenRule { definition->name, state.status, state.oneStepWindow, reopenWindow(*definition, state),
                state.state, state.requery };
    }
    return std::nullopt;
}

namespace {

    // Reads the lines of `type`'s table that `where` (on the table as d, bound by `bind`) selects, in
    // stored order, into `document`: each line's boxes and its LoadedRow from the same read, and
    // with `header`, the header boxes as the first line stores them.
    void readLines(db::Database& live, const DocumentTypeDefinition& type, const QString& where,
        const std::function<void(db::Statement&)>& bind, StoredDocument& document, bool header)
    {
        // Dereferenced untested: callers must pass a type that has re-open columns.
        const ReopenColumns& stored = *type.reopenColumns;
        const QString table = type.table();
        const db::RowShape shape = documentLineShape(table);
        QStringList own;
        // The prefix is needed because the joined tables share column names with this one, such as
        // 编号.
        for (const QString& column : shape.columns)
            own << QStringLiteral("d.") + column;
        // A type without a supplier selects NULL in that place and skips the join, so the later
        // columns keep their positions. The same is done for date and approver. The joins are
        // inner ones: a line whose goods, handler or warehouse row is gone is not read.
        const bool supplier = stored.supplier;
        // The table and column names come from the definitions, never from typed text.
        db::Statement query = live.prepare(
            QStringLiteral("SELECT 货物信息.编号, 货物信息.货物名称, 货物信息.货物规格, d.%2, 货物信息.计量单位, d.%3,"
                           " 经办人.部门名称, d.备注, %4, d.rowid, 仓库.仓库名称, 经办人.联系人, %7, %8, %9"
                           " FROM %1 AS d JOIN 货物信息 ON 货物信息.编号 = d.货物编号"
                           " JOIN 经办人 ON 经办人.编号 = d.经办人编号 JOIN 仓库 ON 仓库.编号 = d.仓库编号 %5"
                           " WHERE %6 ORDER BY d.rowid")
                .arg(table, QString::fromUtf8(stored.price), QString::fromUtf8(stored.quantity),
                    supplier ? QStringLiteral("供应商.供应商名称") : QStringLiteral("NULL"),
                    supplier ? QStringLiteral("JOIN 供应商 ON 供应商.编号 = d.供应商编号") : QString(), where,
                    stored.date ? QStringLiteral("d.") + QString::fromUtf8(type.dateColumn) : QStringLiteral("NULL"),
                    stored.approver ? QStringLiteral("d.批准人") : QStringLiteral("NULL"), own.join(QLatin1Char(','))));
        bind(query);
        // Columns 0 to 13 are the fixed ones of the SELECT; the table's own column k follows at 14
        // + k. Adding a fixed column means raising this number.
        constexpr int FirstOwn = 14;
        while (query.step()) {
            // The order is that of the line's boxes, not of the SELECT: the unit (4) comes before
            // the price (3).
            document.lines.push_back({ text(query, 0), text(query, 1), text(query, 2), text(query, 4),
                numberText(query, 3), numberText(query, 5), text(query, 7), text(query, 8) });
            QStringList texts;
            for (int column = 0; column < shape.columns.size(); ++column)
                texts << query.columnText(FirstOwn + column);
            // The rowid is the row's key, and storedDocumentNow later finds the line by it.
            document.rows.emplace_back(shape, QVariant::fromValue<qint64>(query.columnInt64(9)), texts);
            // Set again by each line, so the last one read decides, unlike the header values
            // below.
            document.department = text(query, 6);
            // The size counts the whole document, not this call, so over storedDocumentNow's
            // repeated calls only the first line found fills the header.
            if (header && document.lines.size() == 1) {
                document.warehouseName = text(query, 10);
                document.handlerName = text(query, 11);
                if (stored.approver)
                    document.approver = text(query, 13);
                const QDate date = QDate::fromString(text(query, 12), QStringLiteral("yyyy-MM-dd"));
                // A date that does not parse leaves the three boxes untouched. A valid 2024-03-05
                // gives "2024", "3" and "5", without leading zeros.
                if (stored.date && date.isValid()) {
                    document.year = QString::number(date.year());
                    document.month = QString::number(date.month());
                    document.day = QString::number(date.day());
                }
            }
        }
    }

} // namespace

StoredDocument storedDocumentFromRow(db::Database& live, const DocumentQueryResult& list, int row)
{
    const std::optional<RowColumns> columns = rowColumns(list.type);
    const QStringList cells = list.list.row(row);
    StoredDocument document;
    if (!columns)
        return document;
    // Number and handler sit in cells 0 and 4 for every type handled here; the other positions
    // come from the definition.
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
    // The lines of the clicked line's own document: its number and status, and, when the list
    // keeps the line's row, its serial and warehouse too, which tell apart most documents an
    // earlier version stored under one number.
    const bool keyed = row < static_cast<int>(list.lineKeys.size());
    // IS rather than = lets two NULL serials or warehouses match. If two documents share a number
    // and status and the clicked line has serial 7, lines with serial 8 are left out.
    const QString where = QStringLiteral("d.单据编号 = ?1 AND d.定单状况 = ?2")
        + (keyed ? QStringLiteral(" AND EXISTS (SELECT 1 FROM %1 AS k WHERE k.rowid = ?3 AND k.编号 IS d.编号"
                                  " AND k.仓库编号 IS d.仓库编号)")
                       .arg(list.type)
                 : QString());
    readLines(
        live, *documentTypeNamed(list.type), where,
        [&](db::Statement& query) {
            query.bind(1, document.number);
            query.bind(2, cells.value(columns->status));
            // ?3 exists in the query only when `keyed`, so it is bound under the same condition.
            if (keyed)
                query.bind(3, static_cast<int64_t>(list.lineKeys[static_cast<size_t>(row)]));
        },
        document, false);
    return document;
}

StoredDocument storedDocumentNow(db::Database& live, const DocumentTypeDefinition& type, const StoredDocument& shown)
{
    StoredDocument document;
    document.number = shown.number;
    // One query per shown line keeps the window's order. If the first line is gone, the next one
    // found supplies the header; if none is left, only the number is set.
    for (const db::LoadedRow& line : shown.rows) {
        readLines(
            live, type, QStringLiteral("d.rowid = ?1"), [&](db::Statement& query) { query.bind(1, line.key()); },
            document, true);
    }
    return document;
}

std::optional<ReopenRule> reopenRuleOfRow(const DocumentQueryResult& list, int row)
{
    const std::optional<RowColumns> columns = rowColumns(list.type);
    // The bounds are tested before the row is read, so a row number outside the list gives no
    // rule.
    if (!columns || row < 0 || row >= list.list.rowCount())
        return std::nullopt;
    return reopenRule(list.type, list.list.row(row).value(columns->status));
}

} // namespace warehouse
