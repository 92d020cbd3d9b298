/*
 * Turns a document type's definition and a filter into SQL and reads the matching document lines
 * for a list. The definition supplies the columns, the joins and which conditions apply; a type
 * name without one is refused. listDocuments first collects just the rowids in display order, then
 * passes them to a row source that reads the lines by key, while the queryDocuments overload that
 * takes an order reads keys and cells in one pass. Both ways rest on one result layout: the fields
 * of the columns in order, then the rowid.
 */
#include "warehouse/stock/DocumentQuery.h"

#include "warehouse/DocumentTypes.h"

#include "platform/Decimal.h"
#include "platform/Refusal.h"
#include "platform/db/Database.h"
#include "report/ListFiller.h"

#include <QByteArray>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace warehouse {

namespace {

    // A comparison sign cannot be a bound parameter, so the date's sign is put into the SQL text,
    // and only after it was found in this list.
    const QStringList Comparisons
        = { QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("="), QStringLiteral(">="), QStringLiteral("<=") };

    using Cell = QueryCell;
    using Column = QueryColumn;
    using DocumentType = DocumentQueryColumns;

    // A line's table with its goods and handler, as every list of a type reads it.
    const char* const GoodsHandlerStore = "%1 JOIN 货物信息 ON 货物信息.编号 = %1.货物编号"
                                          " JOIN 经办人 ON 经办人.编号 = %1.经办人编号";

    // The name also serves as the table name in the statements, so it has to pass through here
    // before any SQL is built from it.
    const DocumentTypeDefinition& definition(const QString& name)
    {
        if (const DocumentTypeDefinition* type = documentTypeNamed(name))
            return *type;
        throw platform::Refusal(NoDocumentTypeText);
    }

    const DocumentType& documentType(const QString& name) { return definition(name).query; }

} // namespace

QStringList documentQueryTypes() { return documentTables(); }

// These texts are more than captions: buildDocumentQuerySql binds them as the value to match in
// 定单状况, so rewording one of the four states would make its filter miss the stored rows.
QString documentStatusCaption(DocumentStatusFilter status)
{
    switch (status) {
    case DocumentStatusFilter::Pending:
        return QStringLiteral("待批准");
    case DocumentStatusFilter::Approved:
        return QStringLiteral("已批准/未审核");
    case DocumentStatusFilter::Cancelled:
        return QStringLiteral("已取消");
    case DocumentStatusFilter::Posted:
        return QStringLiteral("已审核");
    default:
        return QStringLiteral("全  部");
    }
}

DocumentPageLayout documentPageLayout(const QString& name)
{
    const DocumentType& type = documentType(name);
    DocumentPageLayout layout;
    layout.hasOtherAmount = type.otherAmount;
    // Types without approval keep the layout's defaults for the help line, the status box, the
    // cancel button and the shaded column.
    if (!type.approval) {
        layout.title = name + QStringLiteral("查询数据一览");
        return layout;
    }
    layout.title = QString::fromUtf8(type.helpTitle);
    layout.helpLine = QString::fromUtf8(type.helpLine);
    layout.helpColoured = true;
    layout.statusEnabled = true;
    layout.cancelEnabled = true;
    layout.cancelCaption = QStringLiteral("取消") + name;
    // The status column.
    const auto status = std::find_if(type.columns.begin(), type.columns.end(),
        [](const Column& column) { return std::string_view(column.caption) == "定单状况"; });
    // The zero-based position of the column: 3 when it is the fourth. If no column had that
    // caption, this would be the number of columns, one past the last.
    layout.shadedColumn = int(status - type.columns.begin());
    return layout;
}

// Headers and widths are filled in step from the same columns the SELECT list is built from, so
// position n means the same column in all three.
StockList documentLayout(const QString& name)
{
    const DocumentType& type = documentType(name);
    StockList list;
    list.centred = true;
    for (const Column& column : type.columns) {
        list.headers << QString::fromUtf8(column.caption);
        list.widths.push_back(column.width);
    }
    return list;
}

DocumentQuerySql buildDocumentQuerySql(const DocumentQueryFilter& filter, DocumentLineOrder order)
{
    if (filter.type.isEmpty())
        throw platform::Refusal(NoDocumentTypeText);
    const DocumentType& type = documentType(filter.type);
    const QString table = filter.type;
    const std::optional<QuantityCondition> quantity
        = comparisonCondition(filter.quantityComparison, filter.quantity, QStringLiteral("货物数量"));
    // A type without 其它金额 gets no amount condition whatever the filter holds, so the statement
    // never names a column its table lacks.
    const std::optional<QuantityCondition> amount = type.otherAmount
        ? comparisonCondition(filter.amountComparison, filter.amount, QStringLiteral("其它金额"))
        : std::nullopt;
    // The date takes the same signs; its value is the picker's date.
    comparisonCondition(filter.dateComparison, QString(), QStringLiteral("时间选择"));
    // Trimmed so that a sign with blanks around it still matches the list exactly.
    const QString dateSign = filter.dateComparison.trimmed();

    QStringList selects;
    for (const Column& column : type.columns)
        selects << QString::fromUtf8(column.select);
    // Both values go in with one arg call, so a percent sign inside a column's expression is not
    // taken for a place marker. The rowid comes after the columns' fields, where fieldCount
    // expects it. WHERE 1 holds for every row and lets each condition below start with AND.
    QString sql = QStringLiteral("SELECT %1, %2.rowid").arg(selects.join(QStringLiteral(", ")), table)
        + QStringLiteral(" FROM ") + QString::fromUtf8(GoodsHandlerStore).arg(table) + QString::fromUtf8(type.from)
        + QStringLiteral(" WHERE 1");
    // Values are bound by position, so each condition must add its placeholder and its value
    // together and in the same order.
    QVariantList params;
    // The signs below are among the five known ones, so they are safe in the statement's text.
    if (Comparisons.contains(dateSign) && filter.date.isValid()) {
        // With an empty sign or an invalid date the list is not limited by date. The date is
        // compared as yyyy-MM-dd text, a form in which text order is also date order.
        sql += QStringLiteral(" AND %1.%2 %3 ?").arg(table, QString::fromUtf8(type.dateColumn), dateSign);
        params << filter.date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    const std::pair<const char*, const QString*> texts[]
        = { { "经办人.联系人", &filter.handler }, { "货物信息.货物名称", &filter.goods } };
    for (const auto& [column, text] : texts) {
        if (text->isEmpty())
            continue;
        // The typed text is bound, not pasted in, but % and _ within it still act as LIKE
        // wildcards. arg leaves the quoted percent signs alone because no digit follows them.
        sql += QStringLiteral(" AND %1 LIKE '%' || ? || '%'").arg(QString::fromUtf8(column));
        params << *text;
    }
    if (quantity) {
        sql += QStringLiteral(" AND %1 %2 ?").arg(QString::fromUtf8(type.quantityColumn), quantity->comparison);
        params << quantity->units;
    }
    if (amount) {
        sql += QStringLiteral(" AND %1.其它金额 %2 ?").arg(table, amount->comparison);
        params << amount->units;
    }
    if (!filter.remarks.isEmpty()) {
        sql += QStringLiteral(" AND %1.备注 LIKE '%' || ? || '%'").arg(table);
        params << filter.remarks;
    }
    // For a type that has no warehouse column the chosen warehouse is ignored rather than refused.
    if (filter.warehouseId && type.warehouseColumn) {
        sql += QStringLiteral(" AND %1 = ?").arg(QString::fromUtf8(type.warehouseColumn));
        params << *filter.warehouseId;
    }
    if (type.approval && filter.status != DocumentStatusFilter::All) {
        sql += QStringLiteral(" AND %1.定单状况 = ?").arg(table);
        params << documentStatusCaption(filter.status);
    }
    // A document's lines last stored first come straight from the number's index read backwards;
    // in the order they were stored, the engine sorts every line over again.
    sql += QStringLiteral(" ORDER BY %1.单据编号 DESC, %1.rowid%2")
               .arg(table, order == DocumentLineOrder::AsStored ? QString() : QStringLiteral(" DESC"));

    return { sql, params };
}

namespace {

    // The fields a type's columns read, in order: one each, two for a product.
    int fieldCount(const DocumentType& type)
    {
        // The sum is also the zero-based index of the rowid. A type with a text, a number and a
        // product column has 1 + 1 + 2 = 4 fields, numbered 0 to 3, and its rowid is field 4.
        int fields = 0;
        for (const Column& column : type.columns)
            fields += column.kind == Cell::Text || column.kind == Cell::Number ? 1 : 2;
        return fields;
    }

    // The kinds must agree with fieldCount: whatever is neither text nor number becomes a product,
    // which takes two fields. A new cell kind has to be handled in both places, or the later
    // columns and the key are read from the wrong fields.
    std::vector<report::FillColumn> fillColumns(const DocumentType& type)
    {
        std::vector<report::FillColumn> columns;
        for (const Column& column : type.columns) {
            columns.push_back({ column.kind == Cell::Text ? report::FillKind::Text
                    : column.kind == Cell::Number         ? report::FillKind::Decimal
                                                          : report::FillKind::DecimalProduct });
        }
        return columns;
    }

    // The query's statement with its values bound in order.
    db::Statement preparedQuery(db::Database& database, const DocumentQuerySql& statement)
    {
        db::Statement query = database.prepare(statement.sql);
        // Statement parameters are numbered from 1, the list from 0.
        for (int i = 0; i < statement.params.size(); ++i)
            query.bind(i + 1, statement.params[i]);
        return query;
    }

    // The keys of the lines `statement` lists, in its order.
    std::vector<qint64> lineKeys(
        db::Database& database, const DocumentQuerySql& statement, const QString& table, int keyField)
    {
        db::Statement query = preparedQuery(database, statement);
        std::vector<qint64> keys;
        // The bound goes by the table, not the filter, so it may be far above the rows found;
        // shrink_to_fit below gives the rest back.
        keys.reserve(size_t(report::rowBound(database, table)));
        while (query.step())
            keys.push_back(query.columnInt64(keyField));
        keys.shrink_to_fit();
        return keys;
    }

    // The keys of the lines, last stored first within each document, with each document's lines
    // turned round to the order they were stored: a document is a run of rows of the same number.
    // Nothing when the numbers do not tell the documents apart for certain, and the lines must be
    // read again in the engine's own order: an empty number (Null and the empty text look alike
    // here), one that is no well-formed text (read as U+FFFD), or two numbers next to each other
    // that differ only in case (one document or two, as the column's collation has it).
    std::optional<std::vector<qint64>> keysTurnedRound(
        db::Database& database, const DocumentQuerySql& statement, const QString& table, int keyField)
    {
        // Expects the statement in last-stored-first order with the number as field 0. Keys 9, 7
        // of document B followed by 4, 2 of document A come out as 7, 9, 2, 4: the documents keep
        // their places and only the lines within each are reversed.
        db::Statement query = preparedQuery(database, statement);
        std::vector<qint64> keys;
        keys.reserve(size_t(report::rowBound(database, table)));
        std::string runBytes;
        QString runNumber;
        size_t runFirst = 0;
        while (query.step()) {
            const std::string_view bytes = query.columnUtf8(0);
            // Raw bytes are compared first, so a QString is made only when a new run starts. The
            // test for no keys sends the first row in as well; otherwise an empty first number
            // would equal the empty runBytes and escape the check.
            if (keys.empty() || bytes != runBytes) {
                const QString number = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
                if (number.isEmpty() || number.contains(QChar::ReplacementCharacter)
                    || (!keys.empty() && QString::compare(number, runNumber, Qt::CaseInsensitive) == 0))
                    return std::nullopt;
                // Closes the run before this row, whose key is not yet added. For the first row
                // the range is empty and nothing moves.
                std::reverse(keys.begin() + qsizetype(runFirst), keys.end());
                runFirst = keys.size();
                // The bytes are copied because the view does not own them and the next step moves
                // on to another row.
                runBytes.assign(bytes);
                runNumber = number;
            }
            keys.push_back(query.columnInt64(keyField));
        }
        // The last run has no following number to close it, so it is reversed here; with no rows
        // this does nothing.
        std::reverse(keys.begin() + qsizetype(runFirst), keys.end());
        keys.shrink_to_fit();
        return keys;
    }

    // The lines of `keys` of `table`, read by key as the list shows them.
    std::shared_ptr<report::KeyedGridRows> keyedLines(
        const db::DatabaseAccess& database, const QString& table, std::vector<qint64> keys)
    {
        const DocumentType& type = documentType(table);
        QStringList selects;
        for (const Column& column : type.columns)
            selects << QString::fromUtf8(column.select);
        // The same columns, joins and trailing rowid as in buildDocumentQuerySql, but without its
        // conditions: the filter was applied when the keys were collected.
        db::KeyedSelect select { QStringLiteral("%1, %2.rowid").arg(selects.join(QStringLiteral(", ")), table),
            QString::fromUtf8(GoodsHandlerStore).arg(table) + QString::fromUtf8(type.from),
            table + QStringLiteral(".rowid"), fieldCount(type) };
        return report::keyedGridRows<db::KeyedRows>(
            database, std::move(select), fillColumns(type), std::move(keys), [](report::GridTexts&, qsizetype, int) {});
    }

} // namespace

DocumentQueryList listDocuments(const db::DatabaseAccess& database, const DocumentQueryFilter& filter)
{
    const DocumentQuerySql lastStoredFirst = buildDocumentQuerySql(filter, DocumentLineOrder::LastStoredFirst);
    const DocumentType& type = documentType(filter.type);
    const QString table = filter.type;
    const int keyField = fieldCount(type);
    std::optional<std::vector<qint64>> keys;
    // keysTurnedRound reads field 0 as the document number, so it is used only when the type's
    // first column really selects it.
    if (!type.columns.empty() && QByteArray(type.columns.front().select).endsWith(".单据编号"))
        keys = keysTurnedRound(database(), lastStoredFirst, table, keyField);
    // The slower way: the query runs again with the engine sorting, and nothing from the abandoned
    // attempt is kept.
    if (!keys)
        keys = lineKeys(database(), buildDocumentQuerySql(filter, DocumentLineOrder::AsStored), table, keyField);

    DocumentQueryList list { documentLayout(filter.type), {}, filter.type };
    list.rows = keyedLines(database, filter.type, std::move(*keys));
    return list;
}

// Reads through the same path as the list, so the texts can be compared one by one with those a
// list showed; cancelDocumentLine does this to notice a changed line.
QStringList documentLineTexts(db::Database& database, const QString& type, qint64 lineKey)
{
    // The accessor holds a reference to the caller's database, which is enough because the rows
    // are dropped when this function returns.
    const std::shared_ptr<report::KeyedGridRows> rows
        = keyedLines([&database]() -> db::Database& { return database; }, type, { lineKey });
    report::GridTexts cells;
    rows->readRows(0, 1, cells);
    return cells.mid(0, rows->columnCount());
}

// Reads the whole list at once instead of on demand. The keys come from the same row source as the
// cells, so key n belongs to row n.
DocumentQueryResult queryDocuments(db::Database& database, const DocumentQueryFilter& filter)
{
    const DocumentQueryList list = listDocuments([&database]() -> db::Database& { return database; }, filter);
    DocumentQueryResult result { { list.layout.headers, list.layout.widths, {}, list.layout.centred },
        list.rows->keys(), list.type };
    list.rows->readRows(0, list.rows->rowCount(), result.list.cells);
    return result;
}

// Rows stay in the order the statement gives them. With LastStoredFirst the lines within a
// document are therefore not turned round, unlike in the overload above.
DocumentQueryResult queryDocuments(db::Database& database, const DocumentQueryFilter& filter, DocumentLineOrder order)
{
    const DocumentQuerySql statement = buildDocumentQuerySql(filter, order);
    const DocumentType& type = documentType(filter.type);
    const QString table = filter.type;
    db::Statement query = preparedQuery(database, statement);

    const StockList layout = documentLayout(filter.type);
    DocumentQueryResult result { { layout.headers, layout.widths, {}, layout.centred }, {}, filter.type };
    const std::vector<report::FillColumn> columns = fillColumns(type);
    const qsizetype bound = report::rowBound(database, table);
    result.lineKeys.reserve(size_t(bound));
    // The callback stores the rowid of each row as it is filled, which keeps lineKeys in step with
    // the cells.
    report::fillGrid(query, columns, bound, result.list.cells,
        [&](qsizetype, int keyField) { result.lineKeys.push_back(query.columnInt64(keyField)); });
    result.lineKeys.shrink_to_fit();
    return result;
}

} // namespace warehouse
