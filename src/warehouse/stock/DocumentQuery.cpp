#include "warehouse/stock/DocumentQuery.h"

#include "warehouse/DocumentTypes.h"

#include "platform/Decimal.h"
#include "platform/Refusal.h"
#include "platform/db/Database.h"
#include "report/ListFiller.h"

#include <algorithm>
#include <string_view>

namespace warehouse {

namespace {

    const QStringList Comparisons
        = { QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("="), QStringLiteral(">="), QStringLiteral("<=") };

    using Cell = QueryCell;
    using Column = QueryColumn;
    using DocumentType = DocumentQueryColumns;

    const char* const GoodsHandlerStore = " FROM %1 JOIN 货物信息 ON 货物信息.编号 = %1.货物编号"
                                          " JOIN 经办人 ON 经办人.编号 = %1.经办人编号";

    const DocumentTypeDefinition& definition(const QString& name)
    {
        if (const DocumentTypeDefinition* type = documentTypeNamed(name))
            return *type;
        throw platform::Refusal(NoDocumentTypeText);
    }

    const DocumentType& documentType(const QString& name) { return definition(name).query; }

} // namespace

QStringList documentQueryTypes() { return documentTables(); }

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
    layout.shadedColumn = int(status - type.columns.begin());
    return layout;
}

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
    const std::optional<QuantityCondition> amount = type.otherAmount
        ? comparisonCondition(filter.amountComparison, filter.amount, QStringLiteral("其它金额"))
        : std::nullopt;
    // The date takes the same signs; its value is the picker's date.
    comparisonCondition(filter.dateComparison, QString(), QStringLiteral("时间选择"));
    const QString dateSign = filter.dateComparison.trimmed();

    QStringList selects;
    for (const Column& column : type.columns)
        selects << QString::fromUtf8(column.select);
    QString sql = QStringLiteral("SELECT %1, %2.rowid").arg(selects.join(QStringLiteral(", ")), table)
        + QString::fromUtf8(GoodsHandlerStore).arg(table) + QString::fromUtf8(type.from) + QStringLiteral(" WHERE 1");
    QVariantList params;
    // The signs below are among the five known ones, so they are safe in the statement's text.
    if (Comparisons.contains(dateSign) && filter.date.isValid()) {
        sql += QStringLiteral(" AND %1.%2 %3 ?").arg(table, QString::fromUtf8(type.dateColumn), dateSign);
        params << filter.date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    const std::pair<const char*, const QString*> texts[]
        = { { "经办人.联系人", &filter.handler }, { "货物信息.货物名称", &filter.goods } };
    for (const auto& [column, text] : texts) {
        if (text->isEmpty())
            continue;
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

    // Turns each document's lines round, from last stored first to the order they were stored: a
    // document is a run of rows of the same number. False when the numbers do not tell the
    // documents apart for certain, and the lines must be read again in the engine's own order: an
    // empty number (Null and the empty text look alike here), one that was no well-formed text
    // (read as U+FFFD), or two numbers next to each other that differ only in case (one document
    // or two, as the column's collation has it).
    bool turnDocumentLinesRound(DocumentQueryResult& result)
    {
        const DocumentType& type = documentType(result.type);
        if (type.columns.empty() || !QByteArray(type.columns.front().select).endsWith(".单据编号"))
            return false;
        report::GridTexts& cells = result.list.cells;
        const qsizetype columns = result.list.headers.size();
        const qsizetype rows = result.list.rowCount();
        const auto number = [&](qsizetype row) { return cells.view(row * columns); };
        for (qsizetype first = 0; first < rows;) {
            const report::GridTextView own = number(first);
            if (own.isEmpty() || own.contains(QChar::ReplacementCharacter))
                return false;
            qsizetype end = first + 1;
            while (end < rows && number(end) == own)
                ++end;
            if (end < rows && QAnyStringView::compare(number(end), own, Qt::CaseInsensitive) == 0)
                return false;
            if (end - first > 1) {
                cells.reverseRows(first, end - first, columns);
                std::reverse(result.lineKeys.begin() + first, result.lineKeys.begin() + end);
            }
            first = end;
        }
        return true;
    }

} // namespace

DocumentQueryResult queryDocuments(db::Database& database, const DocumentQueryFilter& filter)
{
    DocumentQueryResult result = queryDocuments(database, filter, DocumentLineOrder::LastStoredFirst);
    if (turnDocumentLinesRound(result))
        return result;
    // The list read is let go before it is read again: a long list is held once, not twice.
    result = {};
    return queryDocuments(database, filter, DocumentLineOrder::AsStored);
}

DocumentQueryResult queryDocuments(db::Database& database, const DocumentQueryFilter& filter, DocumentLineOrder order)
{
    const DocumentQuerySql statement = buildDocumentQuerySql(filter, order);
    const DocumentType& type = documentType(filter.type);
    const QString table = filter.type;
    db::Statement query = database.prepare(statement.sql);
    for (int i = 0; i < statement.params.size(); ++i)
        query.bind(i + 1, statement.params[i]);

    const StockList layout = documentLayout(filter.type);
    DocumentQueryResult result { { layout.headers, layout.widths, {}, layout.centred }, {}, filter.type };
    std::vector<report::FillColumn> columns;
    for (const Column& column : type.columns) {
        columns.push_back({ column.kind == Cell::Text ? report::FillKind::Text
                : column.kind == Cell::Number         ? report::FillKind::Decimal
                                                      : report::FillKind::DecimalProduct });
    }
    const qsizetype bound = report::rowBound(database, table);
    result.lineKeys.reserve(size_t(bound));
    report::fillGrid(query, columns, bound, result.list.cells,
        [&](qsizetype, int keyField) { result.lineKeys.push_back(query.columnInt64(keyField)); });
    result.lineKeys.shrink_to_fit();
    return result;
}

} // namespace warehouse
