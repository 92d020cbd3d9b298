/*
 * Takes a write-off through its two stages: publishing stores its lines with an approval status,
 * and posting lowers the stock by them. Both stages first reduce the document to checked lines,
 * each remembering its window row, and that row is the index into the stored lines matched from
 * the database. The stock check always comes before the writes and in the same transaction.
 * checkPublish runs the same checks as publish but writes nothing, so publish repeats them in case
 * the data changed during the prompt.
 */
#include "warehouse/documents/WriteOff.h"

#include "platform/db/Database.h"
#include "warehouse/stock/StockService.h"

namespace warehouse {

namespace {

    const QString Table = QStringLiteral("报损单");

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

// Shared by checkPublish and publish. For a new write-off it also writes the resolved handler and
// warehouse keys into the document, which storeNewLines is then given; a re-opened one keeps its
// keys as they are.
std::vector<CheckedLine> WriteOff::checked(DocumentInput& document, bool reopened) const
{
    checkWriteOffHeader(document);
    // The quantity's being a number is the stock check's to refuse.
    std::vector<CheckedLine> checked
        = checkLines(document, { LineBox::Quantity, QStringLiteral(" 请填写数量!"), false });
    if (document.number.isEmpty())
        throw inputRefusal(QStringLiteral("单据编号为空,不能发布!请先在“仓库模块设置”中设置报损单的编号规则。"));
    std::vector<OutgoingLine> lines;
    if (reopened) {
        // Each stored line against its own warehouse; a window line without one stores nothing.
        const auto stored = matchStoredLines(*m_database, Table, document, StatusPending);
        for (const CheckedLine& line : checked) {
            // An empty entry means no stored line matched this window row, so it is left out of
            // the stock check; the returned list still contains it.
            if (const auto& own = stored[static_cast<size_t>(line.row)])
                lines.push_back({ line.goods, own->warehouseId, line.quantityText, line.quantity });
        }
    } else {
        document.handlerId
            = resolveHandler(*m_database, document.handlerId, document.handlerName, QStringLiteral("请填写经办人!"));
        // The key is kept both as a number, for the stock lines, and as text in warehouseId, so
        // the two must be set together.
        document.warehouseKey = resolveWarehouse(*m_database, document.warehouseId, document.warehouseName);
        document.warehouseId = QString::number(document.warehouseKey);
        for (const CheckedLine& line : checked)
            lines.push_back({ line.goods, document.warehouseKey, line.quantityText, line.quantity });
    }
    checkStock(*m_database, lines);
    return checked;
}

void WriteOff::checkPublish(DocumentInput& document, bool reopened) const { checked(document, reopened); }

ClaimedNumber WriteOff::publish(DocumentInput& document, Approval approval, bool reopened, const QDate& today) const
{
    // Returns before a transaction opens, with an empty number.
    if (approval == Approval::None)
        return {};
    const QString status = approval == Approval::Granted ? StatusApproved : StatusPending;
    db::Transaction transaction(*m_database);
    const std::vector<CheckedLine> lines = checked(document, reopened);
    // A re-opened write-off keeps this serial and number; only storeNewLines may replace them with
    // a claimed number.
    ClaimedNumber number { document.serial, document.number, false };
    if (reopened)
        restatePendingLines(*m_database, Table, document, status);
    else
        number = storeNewLines(
            *m_database, Table, { "报损时间", "报损单价", "报损数量", false }, document, lines, status, today);
    transaction.commit();
    return number;
}

// Works from the quantities in the window but from the warehouses in the stored rows, so a
// warehouse retyped in the window does not change where the stock is taken from.
int WriteOff::post(DocumentInput& document) const
{
    const std::vector<CheckedLine> checked
        = checkLines(document, { LineBox::Quantity, QStringLiteral(" 请填写数量!") });
    db::Transaction transaction(*m_database);
    const auto stored = matchStoredLines(*m_database, Table, document, StatusApproved);
    // Must come before the loop below, which dereferences the stored entry of each checked line
    // without testing it.
    requireStoredLines(document, stored, Table);
    // What leaves the stock is what the window shows, as far as the stock holds it.
    std::vector<OutgoingLine> lines;
    for (const CheckedLine& line : checked)
        lines.push_back(
            { line.goods, stored[static_cast<size_t>(line.row)]->warehouseId, line.quantityText, line.quantity });
    checkStock(*m_database, lines);
    const StockService stock(*m_database);
    // lines was filled in the order of checked, so i indexes both, while stored goes by window
    // row. With rows 0 and 2 filled, i = 1 reads lines[1] but stored[2].
    for (size_t i = 0; i < checked.size(); ++i) {
        const StoredLine& own = *stored[static_cast<size_t>(checked[i].row)];
        // The rowid limits the update to this one stored row, even when the same goods appear on
        // several lines.
        db::exec(*m_database, QStringLiteral("UPDATE 报损单 SET 定单状况 = ?, 报损数量 = ? WHERE rowid = ?"),
            { StatusPosted, unitsOf(checked[i].quantity), own.rowid });
        stock.decreaseStock(lines[i].goods, lines[i].warehouseId, lines[i].quantity);
    }
    // The first checked line's handler stands for the whole document; with no lines the handler is
    // empty.
    const QString handler = checked.empty() ? QString() : stored[static_cast<size_t>(checked.front().row)]->handlerId;
    const std::optional<QString> department = departmentOf(*m_database, handler);
    transaction.commit();
    // Set only after the commit, so a posting that fails leaves the document's department as it
    // was.
    if (department)
        document.department = *department;
    return static_cast<int>(checked.size());
}

} // namespace warehouse
