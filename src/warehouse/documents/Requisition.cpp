#include "warehouse/documents/Requisition.h"

#include "platform/db/Database.h"
#include "warehouse/stock/StockService.h"

namespace warehouse {

using platform::Decimal;

namespace {

    const QString Table = QStringLiteral("领料单");
    // What a posting copies from each stored line: price, requested quantity, approver, remark.
    const QStringList PostedColumns
        = { QStringLiteral("出库单价"), QStringLiteral("申请数量"), QStringLiteral("批准人"), QStringLiteral("备注") };

} // namespace

void Requisition::checkPublish(RequisitionDocument& document, bool reopened, const QString& rights) const
{
    checkHeader(document, QStringLiteral("请填写领料人!"));
    checkLines(document, { LineBox::Requested, QStringLiteral(" 请填写申请数量!") });
    if (document.number.isEmpty())
        throw inputRefusal(QStringLiteral("单据编号为空,不能发布!请先在“仓库模块设置”中设置领料单的编号规则。"));
    if (reopened)
        return;
    document.handlerId
        = resolveHandler(*m_database, document.handlerId, document.handlerName, QStringLiteral("请填写领料人!"));
    document.warehouseId = resolveWarehouse(*m_database, document.warehouseId, document.warehouseName);
    std::vector<OutgoingLine> lines;
    for (const RequisitionLine& line : document.lines) {
        if (line.filled())
            lines.push_back(
                { line.goods, document.warehouseId.toLongLong(), line.requested, quantityOf(line.requested) });
    }
    StockService(*m_database).checkOutgoingLines(lines, requisitionPublishWords(), rights, true);
}

void Requisition::publish(RequisitionDocument& document, Approval approval, bool reopened, const QString& rights) const
{
    if (approval == Approval::None)
        return;
    const QString status = approval == Approval::Granted ? StatusApproved : StatusPending;
    db::Transaction transaction(*m_database);
    checkPublish(document, reopened, rights);
    if (reopened)
        restatePendingLines(*m_database, Table, document, status);
    else
        storeNewLines(*m_database, Table, { "出库时间", "出库单价", "申请数量", true, true }, document, status);
    transaction.commit();
}

PostedIssue Requisition::post(RequisitionDocument& document, const QString& rights, const QDate& today) const
{
    checkHeader(document, QStringLiteral("请填写经办人!"));
    checkLines(document, { LineBox::Quantity, QStringLiteral(" 请填写实领数量!") });
    db::Transaction transaction(*m_database);
    const std::vector<std::optional<StoredLine>> stored
        = matchStoredLines(*m_database, Table, document, StatusApproved, PostedColumns);
    requireStoredLines(document, stored, Table);
    std::vector<OutgoingLine> outgoing;
    for (size_t row = 0; row < document.lines.size(); ++row) {
        const RequisitionLine& line = document.lines[row];
        if (!line.filled())
            continue;
        outgoing.push_back({ line.goods, stored[row]->warehouseId, line.quantity, quantityOf(line.quantity) });
    }
    const StockService stock(*m_database);
    stock.checkOutgoingLines(outgoing, issuePostWords(), rights, true);
    const NewDocumentNumber number = numberPostedDocument(*m_database, QStringLiteral("出库单"), today);
    PostedIssue issue { number.serial, number.number };
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    db::Statement insert = m_database->prepare(QStringLiteral(
        "INSERT INTO 出库单 (编号, 单据编号, 货物编号, 经办人编号, 出库时间, 出库单价, 申请数量, 出库数量, 批准人,"
        " 仓库编号, 定单状况, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (size_t row = 0; row < document.lines.size(); ++row) {
        const RequisitionLine& line = document.lines[row];
        if (!line.filled())
            continue;
        const StoredLine& from = *stored[row];
        if (line.quantity != QStringLiteral("0")) {
            insert.reset();
            insert.bind(1, static_cast<int64_t>(issue.serial))
                .bind(2, issue.number)
                .bind(3, line.goods)
                .bind(4, from.handlerId)
                .bind(5, date)
                .bind(6, from.values[0])
                .bind(7, from.values[1])
                .bind(8, unitsOf(quantityOf(line.quantity)))
                .bind(9, from.values[2])
                .bind(10, static_cast<int64_t>(from.warehouseId))
                .bind(11, StatusPosted)
                .bind(12, from.values[3]);
            insert.exec();
            ++issue.rowsWritten;
            stock.decreaseStock(line.goods, from.warehouseId, quantityOf(line.quantity));
        }
        setLineStatus(*m_database, Table, from.rowid, StatusPosted);
    }
    const QString handler = stored.front() ? stored.front()->handlerId : QString();
    const std::optional<QString> department = departmentOf(*m_database, handler);
    transaction.commit();
    if (department)
        document.department = *department;
    document.serial = issue.serial;
    return issue;
}

} // namespace warehouse
