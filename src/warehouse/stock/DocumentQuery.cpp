#include "warehouse/stock/DocumentQuery.h"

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

    // How a shown column is read: a stored text, a stored number, or the product of two stored
    // numbers (unit price times quantity), which takes two fields of the statement.
    enum class Cell { Text, Number, Product };

    struct Column {
        const char* select;
        Cell kind;
        const char* caption;
        int width;
    };

    struct DocumentType {
        const char* name;
        std::vector<Column> columns;
        // The joins after the select list; the document table is always named like the type.
        const char* from;
        const char* dateColumn;
        const char* quantityColumn;
        // Nothing for the types listed over every warehouse.
        const char* warehouseColumn;
        bool approval;
        bool otherAmount;
    };

    const char* const GoodsHandlerStore = " FROM %1 JOIN 货物信息 ON 货物信息.编号 = %1.货物编号"
                                          " JOIN 经办人 ON 经办人.编号 = %1.经办人编号";

    const std::vector<DocumentType>& documentTypes()
    {
        static const std::vector<DocumentType> types = {
            { "请购单",
                { { "请购单.单据编号", Cell::Text, "单据编号", 1800 },
                    { "货物信息.货物名称", Cell::Text, "货物名称", 1500 },
                    { "货物信息.货物类别", Cell::Text, "货物类别", 900 },
                    { "货物信息.货物规格", Cell::Text, "货物规格", 1200 },
                    { "经办人.联系人", Cell::Text, "请购人", 900 }, { "请购单.请购时间", Cell::Text, "申请时间", 1200 },
                    { "请购单.请购单价", Cell::Number, "单    价", 900 },
                    { "货物信息.计量单位", Cell::Text, "单位", 600 },
                    { "请购单.申请数量", Cell::Number, "申请数量", 900 },
                    { "请购单.请购单价, 请购单.申请数量", Cell::Product, "金额", 900 },
                    { "请购单.批准人", Cell::Text, "批准人", 1500 }, { "仓库.仓库名称", Cell::Text, "存放仓库", 1200 },
                    { "请购单.定单状况", Cell::Text, "定单状况", 1300 },
                    { "请购单.备注", Cell::Text, "工程名称", 2000 } },
                " JOIN 仓库 ON 仓库.编号 = 请购单.仓库编号", "请购时间", "请购单.申请数量", nullptr, true, true },
            { "入库单",
                { { "入库单.单据编号", Cell::Text, "单据编号", 1800 },
                    { "货物信息.货物名称", Cell::Text, "货物名称", 1500 },
                    { "货物信息.货物类别", Cell::Text, "货物类别", 900 },
                    { "货物信息.货物规格", Cell::Text, "货物规格", 1200 },
                    { "经办人.联系人", Cell::Text, "经办人", 1200 },
                    { "入库单.入库时间", Cell::Text, "入库时间", 1200 },
                    { "入库单.入库单价", Cell::Number, "入库单价", 900 },
                    { "货物信息.计量单位", Cell::Text, "计量单位", 900 },
                    { "入库单.入库数量", Cell::Number, "入库数量", 900 },
                    { "入库单.入库单价, 入库单.入库数量", Cell::Product, "金额", 900 },
                    { "供应商.供应商名称", Cell::Text, "供应商", 2000 },
                    { "仓库.仓库名称", Cell::Text, "存放仓库", 1300 },
                    { "入库单.定单状况", Cell::Text, "定单状况", 1000 } },
                " JOIN 仓库 ON 仓库.编号 = 入库单.仓库编号 JOIN 供应商 ON 供应商.编号 = 入库单.供应商编号", "入库时间",
                "入库单.入库数量", "入库单.仓库编号", false, true },
            { "领料单",
                { { "领料单.单据编号", Cell::Text, "单据编号", 1800 },
                    { "货物信息.货物名称", Cell::Text, "货物名称", 1500 },
                    { "货物信息.货物类别", Cell::Text, "货物类别", 900 },
                    { "货物信息.货物规格", Cell::Text, "货物规格", 1200 },
                    { "经办人.联系人", Cell::Text, "领料人", 900 }, { "领料单.出库时间", Cell::Text, "申请时间", 1200 },
                    { "领料单.出库单价", Cell::Number, "单    价", 900 },
                    { "货物信息.计量单位", Cell::Text, "单位", 600 },
                    { "领料单.申请数量", Cell::Number, "申请数量", 900 },
                    { "领料单.出库单价, 领料单.申请数量", Cell::Product, "金额", 900 },
                    { "领料单.批准人", Cell::Text, "批准人", 1500 }, { "仓库.仓库名称", Cell::Text, "存放仓库", 1200 },
                    { "领料单.定单状况", Cell::Text, "定单状况", 1300 },
                    { "领料单.备注", Cell::Text, "工程名称", 2000 } },
                " JOIN 仓库 ON 仓库.编号 = 领料单.仓库编号", "出库时间", "领料单.申请数量", "领料单.仓库编号", true,
                true },
            { "出库单",
                { { "出库单.单据编号", Cell::Text, "单据编号", 1800 },
                    { "货物信息.货物名称", Cell::Text, "货物名称", 1500 },
                    { "货物信息.货物类别", Cell::Text, "货物类别", 900 },
                    { "货物信息.货物规格", Cell::Text, "货物规格", 1200 },
                    { "经办人.联系人", Cell::Text, "领取人", 1200 },
                    { "出库单.出库时间", Cell::Text, "出库时间", 1200 },
                    { "出库单.出库单价", Cell::Number, "出库单价", 900 },
                    { "货物信息.计量单位", Cell::Text, "计量单位", 900 },
                    { "出库单.申请数量", Cell::Number, "申请数量", 900 },
                    { "出库单.出库数量", Cell::Number, "实领数量", 900 },
                    { "出库单.出库单价, 出库单.出库数量", Cell::Product, "金额", 900 },
                    { "出库单.批准人", Cell::Text, "批准人", 1000 }, { "仓库.仓库名称", Cell::Text, "存放仓库", 1200 },
                    { "出库单.定单状况", Cell::Text, "定单状况", 1300 },
                    { "出库单.备注", Cell::Text, "工程名称", 2000 } },
                " JOIN 仓库 ON 仓库.编号 = 出库单.仓库编号", "出库时间", "出库单.出库数量", "出库单.仓库编号", false,
                true },
            { "借入单",
                { { "借入单.单据编号", Cell::Text, "单据编号", 1800 },
                    { "货物信息.货物名称", Cell::Text, "货物名称", 1500 },
                    { "货物信息.货物类别", Cell::Text, "货物类别", 900 },
                    { "货物信息.货物规格", Cell::Text, "货物规格", 1200 },
                    { "经办人.联系人", Cell::Text, "经办人", 1200 },
                    { "借入单.借入时间", Cell::Text, "借入时间", 1200 },
                    { "货物信息.计量单位", Cell::Text, "计量单位", 900 },
                    { "借入单.借入数量", Cell::Number, "借入数量", 900 },
                    { "仓库.仓库名称", Cell::Text, "存放仓库", 1200 },
                    { "借入单.定单状况", Cell::Text, "定单状况", 1000 }, { "借入单.备注", Cell::Text, "备注", 2000 } },
                " JOIN 仓库 ON 仓库.编号 = 借入单.仓库编号", "借入时间", "借入单.借入数量", "借入单.仓库编号", false,
                true },
            { "借出单",
                { { "借出单.单据编号", Cell::Text, "单据编号", 1800 },
                    { "货物信息.货物名称", Cell::Text, "货物名称", 1500 },
                    { "货物信息.货物类别", Cell::Text, "货物类别", 900 },
                    { "货物信息.货物规格", Cell::Text, "货物规格", 1200 },
                    { "经办人.联系人", Cell::Text, "领取人", 1200 }, { "经办人.部门名称", Cell::Text, "部门", 2000 },
                    { "借出单.借出时间", Cell::Text, "借出时间", 1200 },
                    { "货物信息.计量单位", Cell::Text, "计量单位", 900 },
                    { "借出单.借出数量", Cell::Number, "借出数量", 900 },
                    { "仓库.仓库名称", Cell::Text, "存放仓库", 1200 },
                    { "借出单.定单状况", Cell::Text, "定单状况", 1000 }, { "借出单.备注", Cell::Text, "备注", 2000 } },
                " JOIN 仓库 ON 仓库.编号 = 借出单.仓库编号", "借出时间", "借出单.借出数量", "借出单.仓库编号", false,
                true },
            { "调拔单",
                { { "调拔单.单据编号", Cell::Text, "单据编号", 1800 },
                    { "货物信息.货物名称", Cell::Text, "货物名称", 1500 },
                    { "货物信息.货物类别", Cell::Text, "货物类别", 900 },
                    { "货物信息.货物规格", Cell::Text, "货物规格", 1200 },
                    { "经办人.联系人", Cell::Text, "经办人", 1200 },
                    { "调拔单.调拔时间", Cell::Text, "调拔时间", 1200 },
                    { "货物信息.计量单位", Cell::Text, "计量单位", 900 },
                    { "调拔单.调拔数量", Cell::Number, "调拔数量", 900 },
                    { "仓库.仓库名称", Cell::Text, "原存放仓库", 1200 },
                    { "(SELECT 仓库名称 FROM 仓库 AS 目标 WHERE 目标.编号 = 调拔单.目标仓库编号)", Cell::Text,
                        "目标仓库", 1200 },
                    { "调拔单.备注", Cell::Text, "备注", 2000 } },
                " JOIN 仓库 ON 仓库.编号 = 调拔单.原仓库编号", "调拔时间", "调拔单.调拔数量", nullptr, false, false },
            { "报损单",
                { { "报损单.单据编号", Cell::Text, "单据编号", 1800 },
                    { "货物信息.货物名称", Cell::Text, "货物名称", 1500 },
                    { "货物信息.货物类别", Cell::Text, "货物类别", 900 },
                    { "货物信息.货物规格", Cell::Text, "货物规格", 1200 },
                    { "经办人.联系人", Cell::Text, "经办人", 1200 },
                    { "报损单.报损时间", Cell::Text, "报损时间", 1200 },
                    { "报损单.报损单价", Cell::Number, "单价", 600 }, { "货物信息.计量单位", Cell::Text, "单位", 600 },
                    { "报损单.报损数量", Cell::Number, "报损数量", 900 },
                    { "报损单.报损单价, 报损单.报损数量", Cell::Product, "金额", 900 },
                    { "仓库.仓库名称", Cell::Text, "存放仓库", 1500 },
                    { "报损单.定单状况", Cell::Text, "定单状况", 1300 }, { "报损单.备注", Cell::Text, "备注", 1500 } },
                " JOIN 仓库 ON 仓库.编号 = 报损单.仓库编号", "报损时间", "报损单.报损数量", "报损单.仓库编号", true,
                false },
            { "退库单",
                { { "退库单.单据编号", Cell::Text, "单据编号", 1800 },
                    { "货物信息.货物名称", Cell::Text, "货物名称", 1500 },
                    { "货物信息.货物规格", Cell::Text, "货物规格", 900 },
                    { "经办人.联系人", Cell::Text, "经办人", 1200 },
                    { "退库单.退库时间", Cell::Text, "退库时间", 1200 },
                    { "退库单.退库单价", Cell::Number, "退库单价", 900 },
                    { "货物信息.计量单位", Cell::Text, "计量单位", 900 },
                    { "退库单.退库数量", Cell::Number, "退库数量", 900 },
                    { "退库单.退库单价, 退库单.退库数量", Cell::Product, "金额", 900 },
                    { "仓库.仓库名称", Cell::Text, "存放仓库", 2000 }, { "退库单.备注", Cell::Text, "备注", 2000 } },
                " JOIN 仓库 ON 仓库.编号 = 退库单.仓库编号", "退库时间", "退库单.退库数量", "退库单.仓库编号", false,
                true },
        };
        return types;
    }

    const DocumentType& documentType(const QString& name)
    {
        for (const DocumentType& type : documentTypes()) {
            if (name == QString::fromUtf8(type.name))
                return type;
        }
        throw platform::Refusal(NoDocumentTypeText);
    }

    QString helpLine(const QString& type, int line)
    {
        const bool request = type == QStringLiteral("请购单");
        const QString act = type == QStringLiteral("报损单") ? QStringLiteral("报损") : QStringLiteral("出库");
        if (line == 1) {
            const QString created = request ? QStringLiteral("领料单") : type;
            const QString approve = request ? QStringLiteral("请购单") : type;
            return QStringLiteral(
                "(注：1.新增%1-->>2.在此数据表里双击“待批准”的某条记录即显示“%2-->>点击“发布”，点击“批准%2；%3")
                .arg(created, approve, type == QStringLiteral("领料单") ? QStringLiteral("”") : QString());
        }
        const QString listed = request ? QStringLiteral("领料单") : type;
        const QString quantity = request ? QStringLiteral("实入数量") : QStringLiteral("实领数量");
        return QStringLiteral("     3.在单据查询表中找到“已批准/未审核”的%1记录，双击弹出原始%1-->>4.填写“%2”-->>5."
                              "点击“审核保存”（才正式算入%3成功）")
            .arg(listed, quantity, act);
    }

} // namespace

QStringList documentQueryTypes()
{
    return { QStringLiteral("请购单"), QStringLiteral("入库单"), QStringLiteral("领料单"), QStringLiteral("出库单"),
        QStringLiteral("借入单"), QStringLiteral("借出单"), QStringLiteral("调拔单"), QStringLiteral("报损单"),
        QStringLiteral("退库单") };
}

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
    layout.title = helpLine(name, 1);
    layout.helpLine = helpLine(name, 2);
    layout.helpColoured = true;
    layout.statusEnabled = true;
    layout.cancelEnabled = true;
    layout.cancelCaption = QStringLiteral("取消") + name;
    layout.shadedColumn = name == QStringLiteral("报损单") ? 11 : 12;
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
            const QStringView own = number(first);
            if (own.isEmpty() || own.contains(QChar::ReplacementCharacter))
                return false;
            qsizetype end = first + 1;
            while (end < rows && number(end) == own)
                ++end;
            if (end < rows && number(end).compare(own, Qt::CaseInsensitive) == 0)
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
