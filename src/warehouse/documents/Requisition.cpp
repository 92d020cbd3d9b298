/*
 * Stores a requisition as 领料单 rows and later issues its goods as 出库单 rows, lowering the stock.
 * checked() serves both checkPublish and publish, and for a new requisition it writes the resolved
 * handler and warehouse keys into the document. Publishing tests the stock but does not lower it;
 * only post does, after testing the quantities really handed out. post relies on the stored lines
 * for warehouse, handler, price, requested quantity, approver and remark, and takes just the goods
 * and the issued quantity from the window.
 */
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

std::vector<CheckedLine> Requisition::checked(RequisitionDocument& document, bool reopened, const QString& rights) const
{
    checkHeader(document, QStringLiteral("请填写领料人!"));
    std::vector<CheckedLine> checked = checkLines(document, { LineBox::Requested, QStringLiteral(" 请填写申请数量!") });
    if (document.number.isEmpty())
        throw inputRefusal(QStringLiteral("单据编号为空,不能发布!请先在“仓库模块设置”中设置领料单的编号规则。"));
    // A re-opened requisition only gets a new status, so its keys and the stock are left unchecked
    // here; post tests the stock before goods leave.
    if (reopened)
        return checked;
    document.handlerId
        = resolveHandler(*m_database, document.handlerId, document.handlerName, QStringLiteral("请填写领料人!"));
    document.warehouseKey = resolveWarehouse(*m_database, document.warehouseId, document.warehouseName);
    // The resolved key is written back as text too, so the second run, inside publish, starts from
    // the key and not just the name.
    document.warehouseId = QString::number(document.warehouseKey);
    std::vector<OutgoingLine> lines;
    for (const CheckedLine& line : checked)
        lines.push_back({ line.goods, document.warehouseKey, line.quantityText, line.quantity });
    StockService(*m_database).checkOutgoingLines(lines, requisitionPublishWords(), rights, true);
    return checked;
}

void Requisition::checkPublish(RequisitionDocument& document, bool reopened, const QString& rights) const
{
    checked(document, reopened, rights);
}

ClaimedNumber Requisition::publish(
    RequisitionDocument& document, Approval approval, bool reopened, const QString& rights, const QDate& today) const
{
    // Returns before a transaction is opened, with an empty claim.
    if (approval == Approval::None)
        return {};
    const QString status = approval == Approval::Granted ? StatusApproved : StatusPending;
    db::Transaction transaction(*m_database);
    // Checked again inside the transaction, since the stock may have changed while the prompt was
    // open.
    const std::vector<CheckedLine> lines = checked(document, reopened, rights);
    ClaimedNumber number { document.serial, document.number, false };
    if (reopened)
        restatePendingLines(*m_database, Table, document, status);
    else
        number = storeNewLines(
            *m_database, Table, { "出库时间", "出库单价", "申请数量", true }, document, lines, status, today);
    transaction.commit();
    return number;
}

PostedIssue Requisition::post(RequisitionDocument& document, const QString& rights, const QDate& today) const
{
    checkHeader(document, QStringLiteral("请填写经办人!"));
    const std::vector<CheckedLine> checked
        = checkLines(document, { LineBox::Quantity, QStringLiteral(" 请填写实领数量!") });
    db::Transaction transaction(*m_database);
    const std::vector<std::optional<StoredLine>> stored
        = matchStoredLines(*m_database, Table, document, StatusApproved, PostedColumns);
    // Has to come before the loops, which dereference the stored line of each checked row
    // untested.
    requireStoredLines(document, stored, Table);
    std::vector<OutgoingLine> outgoing;
    // Each line is tested against its own stored warehouse, whatever the window's header names.
    for (const CheckedLine& line : checked)
        outgoing.push_back(
            { line.goods, stored[static_cast<size_t>(line.row)]->warehouseId, line.quantityText, line.quantity });
    const StockService stock(*m_database);
    stock.checkOutgoingLines(outgoing, issuePostWords(), rights, true);
    const ClaimedNumber number = numberPostedDocument(*m_database, QStringLiteral("出库单"), today);
    PostedIssue issue { number.serial, number.number };
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    db::Statement insert = m_database->prepare(QStringLiteral(
        "INSERT INTO 出库单 (编号, 单据编号, 货物编号, 经办人编号, 出库时间, 出库单价, 申请数量, 出库数量, 批准人,"
        " 仓库编号, 定单状况, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const CheckedLine& line : checked) {
        const StoredLine& from = *stored[static_cast<size_t>(line.row)];
        // A line handing out the text "0" writes no goods-out row.
        if (line.quantityText != QStringLiteral("0")) {
            insert.reset();
            // The indexes into `values` follow PostedColumns: 0 price, 1 requested quantity, 2
            // approver, 3 remark. The requested quantity is copied as stored, and the issued one
            // is converted by unitsOf.
            insert.bind(1, static_cast<int64_t>(issue.serial))
                .bind(2, issue.number)
                .bind(3, line.goods)
                .bind(4, from.handlerId)
                .bind(5, date)
                .bind(6, from.values[0])
                .bind(7, from.values[1])
                .bind(8, unitsOf(line.quantity))
                .bind(9, from.values[2])
                .bind(10, static_cast<int64_t>(from.warehouseId))
                .bind(11, StatusPosted)
                .bind(12, from.values[3]);
            insert.exec();
            ++issue.rowsWritten;
            // Runs in the same transaction as the insert, so row and stock change together or not
            // at all.
            stock.decreaseStock(line.goods, from.warehouseId, line.quantity);
        }
        // Outside the condition, so a line handing out "0" is closed as well. Quantities 5, 0 and
        // 2 write two rows, lower the stock by 5 and 2, and mark all three requisition lines.
        setLineStatus(*m_database, Table, from.rowid, StatusPosted);
    }
    const QString handler = stored.front() ? stored.front()->handlerId : QString();
    const std::optional<QString> department = departmentOf(*m_database, handler);
    transaction.commit();
    // The window's document is updated only after the commit, so a failed posting keeps its old
    // department and serial.
    if (department)
        document.department = *department;
    document.serial = issue.serial;
    return issue;
}

} // namespace warehouse
