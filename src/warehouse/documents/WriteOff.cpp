#include "warehouse/documents/WriteOff.h"

#include "platform/db/Database.h"
#include "warehouse/stock/StockService.h"

namespace warehouse {

namespace {

    const QString Table = QStringLiteral("报损单");
    const QStringList QuantityColumn = { QStringLiteral("报损数量") };

    // A write-off checks its handler and warehouse before its first line.
    void checkWriteOffHeader(const DocumentInput& document)
    {
        if (!documentDate(document.year, document.month, document.day))
            throw inputRefusal(QStringLiteral("请填写日期!"));
        if (document.handlerName.isEmpty())
            throw inputRefusal(QStringLiteral("请填写经办人!"));
        if (document.warehouseName.isEmpty())
            throw inputRefusal(QStringLiteral("请填写存放仓库!"));
        if (document.lines.empty() || !document.lines.front().filled())
            throw inputRefusal(QStringLiteral("请填写货物信息!"));
    }

    // The stock check of a write-off: no safety limit, a pair without stock holds 0.
    void checkStock(db::Database& database, const std::vector<OutgoingLine>& lines)
    {
        StockService(database).checkOutgoingLines(lines, writeOffPublishWords(), {}, false, true);
    }

} // namespace

void WriteOff::checkPublish(DocumentInput& document, bool reopened) const
{
    checkWriteOffHeader(document);
    // The quantity's being a number is the stock check's to refuse.
    checkLines(document, { LineBox::Quantity, QStringLiteral(" 请填写数量!"), false });
    if (document.number.isEmpty())
        throw inputRefusal(QStringLiteral("单据编号为空,不能发布!请先在“仓库模块设置”中设置报损单的编号规则。"));
    std::vector<OutgoingLine> lines;
    if (reopened) {
        // Each stored line against its own warehouse; a window line without one stores nothing.
        const auto stored = matchStoredLines(*m_database, Table, document, StatusPending);
        for (size_t row = 0; row < document.lines.size(); ++row) {
            const DocumentLine& line = document.lines[row];
            if (stored[row])
                lines.push_back({ line.goods, stored[row]->warehouseId, line.quantity, quantityOf(line.quantity) });
        }
    } else {
        document.handlerId
            = resolveHandler(*m_database, document.handlerId, document.handlerName, QStringLiteral("请填写经办人!"));
        document.warehouseId = resolveWarehouse(*m_database, document.warehouseId, document.warehouseName);
        for (const DocumentLine& line : document.lines) {
            if (line.filled())
                lines.push_back(
                    { line.goods, document.warehouseId.toLongLong(), line.quantity, quantityOf(line.quantity) });
        }
    }
    checkStock(*m_database, lines);
}

void WriteOff::publish(DocumentInput& document, Approval approval, bool reopened) const
{
    if (approval == Approval::None)
        return;
    const QString status = approval == Approval::Granted ? StatusApproved : StatusPending;
    db::Transaction transaction(*m_database);
    checkPublish(document, reopened);
    if (reopened)
        restatePendingLines(*m_database, Table, document, status);
    else
        storeNewLines(*m_database, Table, { "报损时间", "报损单价", "报损数量", false, false }, document, status);
    transaction.commit();
}

int WriteOff::post(DocumentInput& document) const
{
    checkLines(document, { LineBox::Quantity, QStringLiteral(" 请填写数量!") });
    db::Transaction transaction(*m_database);
    const auto stored = matchStoredLines(*m_database, Table, document, StatusApproved, QuantityColumn);
    // What was approved is what leaves the stock, whatever the window shows now.
    std::vector<OutgoingLine> lines;
    for (size_t row = 0; row < document.lines.size(); ++row) {
        if (!stored[row])
            continue;
        const platform::Decimal quantity = platform::Decimal::fromUnits(stored[row]->values[0].toLongLong());
        lines.push_back({ document.lines[row].goods, stored[row]->warehouseId, quantity.toString(), quantity });
    }
    checkStock(*m_database, lines);
    const StockService stock(*m_database);
    QString handler;
    int posted = 0;
    for (size_t row = 0, line = 0; row < document.lines.size(); ++row) {
        if (!stored[row])
            continue;
        setLineStatus(*m_database, Table, stored[row]->rowid, StatusPosted);
        stock.decreaseStock(lines[line].goods, lines[line].warehouseId, lines[line].quantity);
        ++line;
        ++posted;
        if (handler.isEmpty())
            handler = stored[row]->handlerId;
    }
    const std::optional<QString> department = departmentOf(*m_database, handler);
    transaction.commit();
    if (department)
        document.department = *department;
    return posted;
}

} // namespace warehouse
