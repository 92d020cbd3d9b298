/*
 * Turns the request window's input into 请购单 rows and later turns those rows into 入库单 rows with
 * raised stock. checkPublish and publish share checked(), which also writes the resolved keys of a
 * new request into the document; publish runs it a second time inside its transaction. post has
 * its own checks and takes warehouse, handler, price, approver and remark from the stored lines it
 * matches to the window's rows. Both writers commit as their last database step, so a throw on the
 * way leaves nothing stored.
 */
#include "warehouse/documents/PurchaseRequest.h"

#include "platform/db/Database.h"
#include "warehouse/stock/StockService.h"

namespace warehouse {

namespace {

    const QString Table = QStringLiteral("请购单");
    // What a posting copies from each stored line: price, approver, remark.
    const QStringList PostedColumns = { QStringLiteral("请购单价"), QStringLiteral("批准人"), QStringLiteral("备注") };

    const QString NoApprover = QStringLiteral("请填写批准人!");

} // namespace

std::vector<CheckedLine> PurchaseRequest::checked(DocumentInput& document, bool reopened) const
{
    checkHeader(document, QStringLiteral("请填写请购人!"));
    // Only a re-opened request needs its approver this early. For a new one the need depends on
    // the prompt's answer, so publish tests it.
    if (reopened && document.approver.isEmpty())
        throw inputRefusal(NoApprover);
    std::vector<CheckedLine> checked = checkLines(document, { LineBox::Requested, QStringLiteral(" 请填写申请数量!") });
    if (document.number.isEmpty())
        throw inputRefusal(QStringLiteral("单据编号为空,不能发布!请先在“仓库模块设置”中设置请购单的编号规则。"));
    // A re-opened request stops here: its lines are already stored, so its keys are not resolved
    // and the goods' maximum is not checked again.
    if (reopened)
        return checked;
    document.handlerId
        = resolveHandler(*m_database, document.handlerId, document.handlerName, QStringLiteral("请填写请购人!"));
    document.warehouseKey = resolveWarehouse(*m_database, document.warehouseId, document.warehouseName);
    document.warehouseId = QString::number(document.warehouseKey);
    std::vector<IncomingLine> lines;
    for (const CheckedLine& line : checked)
        lines.push_back({ line.goods, document.warehouseKey, line.quantityText, line.quantity });
    StockService(*m_database).checkIncomingLines(lines, purchasePublishWords());
    return checked;
}

void PurchaseRequest::checkPublish(DocumentInput& document, bool reopened) const { checked(document, reopened); }

ClaimedNumber PurchaseRequest::publish(
    DocumentInput& document, Approval approval, bool reopened, const QDate& today) const
{
    if (approval == Approval::None)
        return {};
    const bool granted = approval == Approval::Granted;
    const QString status = granted ? StatusApproved : StatusPending;
    db::Transaction transaction(*m_database);
    // Repeated although checkPublish has run, because stock and keys may have changed while the
    // approval prompt was open.
    const std::vector<CheckedLine> lines = checked(document, reopened);
    ClaimedNumber number { document.serial, document.number, false };
    if (reopened) {
        // The null pointer for a pending answer leaves the stored approver alone; only an approval
        // passes one to write.
        restatePendingLines(*m_database, Table, document, status, granted ? &document.approver : nullptr);
    } else {
        if (granted && document.approver.isEmpty())
            throw inputRefusal(NoApprover);
        number = storeNewLines(
            *m_database, Table, { "请购时间", "请购单价", "申请数量", true }, document, lines, status, today);
    }
    transaction.commit();
    return number;
}

PostedReceipt PurchaseRequest::post(DocumentInput& document, const QDate& today) const
{
    checkHeader(document, QStringLiteral("请填写经办人!"));
    std::vector<CheckedLine> checked
        = checkLines(document, { LineBox::Quantity, QStringLiteral(" 请填写实入数量!"), true, true });
    db::Transaction transaction(*m_database);
    // Indexed by window row, not by position in `checked`: with rows 0 and 2 filled, the second
    // checked line has row 2 and belongs to stored[2].
    const auto stored = matchStoredLines(*m_database, Table, document, StatusApproved, PostedColumns);
    // Must precede the loops below, which dereference stored[line.row] without testing it.
    requireStoredLines(document, stored, Table);
    std::vector<IncomingLine> incoming;
    for (CheckedLine& line : checked) {
        DocumentLine& shown = document.lines[static_cast<size_t>(line.row)];
        // Every supplier is resolved before the first insert. The key goes into the window's row
        // as well as the checked line.
        shown.supplierId = resolveSupplier(
            *m_database, shown.supplierId, shown.supplier, CodeLead + line.goods + QStringLiteral(" 请选择供应商!"));
        line.supplierId = shown.supplierId;
        incoming.push_back(
            { line.goods, stored[static_cast<size_t>(line.row)]->warehouseId, line.quantityText, line.quantity });
    }
    const StockService stock(*m_database);
    stock.checkIncomingLines(incoming, receiptPostWords());
    const ClaimedNumber number = numberPostedDocument(*m_database, QStringLiteral("入库单"), today);
    PostedReceipt receipt { number.serial, number.number };
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    db::Statement insert = m_database->prepare(QStringLiteral(
        "INSERT INTO 入库单 (编号, 单据编号, 货物编号, 经办人编号, 送料人, 入库时间, 入库单价, 入库数量, 供应商编号,"
        " 仓库编号, 定单状况, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QString handler;
    for (const CheckedLine& line : checked) {
        const StoredLine& from = *stored[static_cast<size_t>(line.row)];
        insert.reset();
        // The values follow PostedColumns: 0 is the price, 1 the approver, stored here as 送料人, and
        // 2 the remark.
        insert.bind(1, static_cast<int64_t>(receipt.serial))
            .bind(2, receipt.number)
            .bind(3, line.goods)
            .bind(4, from.handlerId)
            .bind(5, from.values[1])
            .bind(6, date)
            .bind(7, from.values[0])
            .bind(8, unitsOf(line.quantity))
            .bind(9, line.supplierId)
            .bind(10, static_cast<int64_t>(from.warehouseId))
            .bind(11, StatusPosted)
            .bind(12, from.values[2]);
        insert.exec();
        ++receipt.rowsWritten;
        stock.increaseStock(line.goods, from.warehouseId, line.quantity);
        setLineStatus(*m_database, Table, from.rowid, StatusPosted);
        // The first non-empty handler among the posted lines decides the department shown
        // afterwards.
        if (handler.isEmpty())
            handler = from.handlerId;
    }
    const std::optional<QString> department = departmentOf(*m_database, handler);
    transaction.commit();
    // Department and serial change only after the commit, so a failed posting leaves both as the
    // window had them.
    if (department)
        document.department = *department;
    document.serial = receipt.serial;
    return receipt;
}

} // namespace warehouse
