#include "warehouse/documents/Requisition.h"

#include "platform/db/Database.h"
#include "warehouse/documents/DocumentNumber.h"
#include "warehouse/stock/StockService.h"

#include <QRegularExpression>
#include <set>

namespace warehouse {

using platform::Decimal;

namespace {

    const QString CodeLead = QStringLiteral("货物编号：");

    QVariant unitsOf(Decimal value) { return QVariant::fromValue<qint64>(value.units()); }

    Decimal quantityOf(const QString& text) { return plainQuantity(text).value_or(Decimal()); }

    void checkHeader(const RequisitionDocument& document, const QString& handlerRefusal)
    {
        if (!documentDate(document.year, document.month, document.day))
            throw inputRefusal(QStringLiteral("请填写日期!"));
        if (document.lines.empty() || !document.lines.front().filled())
            throw inputRefusal(QStringLiteral("请填写货物信息!"));
        if (document.handlerName.isEmpty())
            throw inputRefusal(handlerRefusal);
        if (document.warehouseName.isEmpty())
            throw inputRefusal(QStringLiteral("请填写存放仓库!"));
    }

    // The quantity box `box` of every filled line must hold a plain quantity, and its price one too;
    // an empty price becomes "0" on every line.
    void checkLines(RequisitionDocument& document, LineBox box)
    {
        for (int row = 0; row < static_cast<int>(document.lines.size()); ++row) {
            RequisitionLine& line = document.lines[static_cast<size_t>(row)];
            if (line.filled()) {
                const QString& quantity = box == LineBox::Requested ? line.requested : line.issued;
                if (quantity.isEmpty())
                    throw LineRefusal(CodeLead + line.goods
                            + (box == LineBox::Requested ? QStringLiteral(" 请填写申请数量!") : QStringLiteral(" 请填写实领数量!")),
                        row, box);
                if (!plainQuantity(quantity))
                    throw LineRefusal(CodeLead + line.goods + QStringLiteral(" 请填写数值类型!"), row, box);
            }
            if (line.price.isEmpty())
                line.price = QStringLiteral("0");
            else if (line.filled() && !plainQuantity(line.price))
                throw LineRefusal(CodeLead + line.goods + QStringLiteral(" 请填写数值类型!"), row, LineBox::Price);
        }
    }

    // The handler the window names: the picked one while the box still shows its name, else the
    // first registered under the typed name.
    QString resolveHandler(db::Database& database, const QString& id, const QString& name)
    {
        if (!id.isEmpty()
            && db::scalar(database, QStringLiteral("SELECT 1 FROM 经办人 WHERE 编号 = ? AND 联系人 = ?"), { id, name }))
            return id;
        const std::optional<QVariant> found = db::scalar(
            database, QStringLiteral("SELECT 编号 FROM 经办人 WHERE 联系人 = ? ORDER BY rowid LIMIT 1"), { name });
        if (!found)
            throw inputRefusal(QStringLiteral("请填写领料人!"));
        return found->toString();
    }

    QString resolveWarehouse(db::Database& database, const QString& id, const QString& name)
    {
        bool digits = false;
        const qint64 number = id.toLongLong(&digits);
        if (digits
            && db::scalar(database, QStringLiteral("SELECT 1 FROM 仓库 WHERE 编号 = ? AND 仓库名称 = ?"), { number, name }))
            return QString::number(number);
        const std::optional<QVariant> found = db::scalar(
            database, QStringLiteral("SELECT 编号 FROM 仓库 WHERE 仓库名称 = ? ORDER BY 编号 LIMIT 1"), { name });
        if (!found)
            throw inputRefusal(QStringLiteral("请填写存放仓库!"));
        return found->toString();
    }

    struct StoredLine {
        qint64 rowid = 0;
        QString handlerId;
        qint64 warehouseId = 0;
        QVariant price;
        QVariant requested;
        QVariant approver;
        QVariant remark;
    };

    // For each window line, the first stored line of its goods in `status` that no earlier window
    // line took; nothing for an empty or unmatched line.
    std::vector<std::optional<StoredLine>> matchStoredLines(
        db::Database& database, const RequisitionDocument& document, const QString& status)
    {
        std::vector<std::optional<StoredLine>> matched(document.lines.size());
        std::set<qint64> taken;
        db::Statement query = database.prepare(
            QStringLiteral("SELECT rowid, 经办人编号, 仓库编号, 出库单价, 申请数量, 批准人, 备注 FROM 领料单"
                           " WHERE 单据编号 = ? AND 货物编号 = ? AND 定单状况 = ? ORDER BY rowid"));
        for (size_t row = 0; row < document.lines.size(); ++row) {
            const RequisitionLine& line = document.lines[row];
            if (!line.filled())
                continue;
            query.reset();
            query.bind(1, document.number).bind(2, line.goods).bind(3, status);
            while (query.step()) {
                const qint64 rowid = query.columnInt64(0);
                if (taken.count(rowid))
                    continue;
                taken.insert(rowid);
                matched[row] = StoredLine { rowid, query.columnText(1), query.columnInt64(2), query.columnValue(3),
                    query.columnValue(4), query.columnValue(5), query.columnValue(6) };
                break;
            }
        }
        return matched;
    }

    void setStatus(db::Database& database, qint64 rowid, const QString& status)
    {
        db::exec(database, QStringLiteral("UPDATE 领料单 SET 定单状况 = ? WHERE rowid = ?"), { status, rowid });
    }

} // namespace

std::optional<QDate> documentDate(const QString& year, const QString& month, const QString& day)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    for (const QString* part : { &year, &month, &day }) {
        if (!digits.match(*part).hasMatch())
            return std::nullopt;
    }
    const QDate date(year.toInt(), month.toInt(), day.toInt());
    if (!date.isValid() || date.year() < 1000)
        return std::nullopt;
    return date;
}

void Requisition::checkPublish(RequisitionDocument& document, bool reopened, const QString& rights) const
{
    checkHeader(document, QStringLiteral("请填写领料人!"));
    checkLines(document, LineBox::Requested);
    if (document.number.isEmpty())
        throw inputRefusal(QStringLiteral("单据编号为空,不能发布!请先在“仓库模块设置”中设置领料单的编号规则。"));
    if (reopened)
        return;
    document.handlerId = resolveHandler(*m_database, document.handlerId, document.handlerName);
    document.warehouseId = resolveWarehouse(*m_database, document.warehouseId, document.warehouseName);
    std::vector<OutgoingLine> lines;
    for (const RequisitionLine& line : document.lines) {
        if (line.filled())
            lines.push_back({ line.goods, document.warehouseId.toLongLong(), line.requested, quantityOf(line.requested) });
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
    if (reopened) {
        for (const std::optional<StoredLine>& stored : matchStoredLines(*m_database, document, StatusPending)) {
            if (stored)
                setStatus(*m_database, stored->rowid, status);
        }
        transaction.commit();
        return;
    }
    const QString date = documentDate(document.year, document.month, document.day)->toString(QStringLiteral("yyyy-MM-dd"));
    db::Statement insert = m_database->prepare(
        QStringLiteral("INSERT INTO 领料单 (编号, 单据编号, 货物编号, 经办人编号, 出库时间, 出库单价, 申请数量, 批准人, 仓库编号,"
                       " 定单状况, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const RequisitionLine& line : document.lines) {
        if (!line.filled())
            continue;
        insert.reset();
        insert.bind(1, static_cast<int64_t>(document.serial))
            .bind(2, document.number)
            .bind(3, line.goods)
            .bind(4, document.handlerId)
            .bind(5, date)
            .bind(6, unitsOf(quantityOf(line.price)))
            .bind(7, unitsOf(quantityOf(line.requested)))
            .bind(8, document.approver)
            .bind(9, static_cast<int64_t>(document.warehouseId.toLongLong()))
            .bind(10, status)
            .bind(11, line.remark);
        insert.exec();
    }
    transaction.commit();
}

PostedIssue Requisition::post(RequisitionDocument& document, const QString& rights, const QDate& today) const
{
    checkHeader(document, QStringLiteral("请填写经办人!"));
    checkLines(document, LineBox::Quantity);
    db::Transaction transaction(*m_database);
    const std::vector<std::optional<StoredLine>> stored = matchStoredLines(*m_database, document, StatusApproved);
    std::vector<OutgoingLine> outgoing;
    for (size_t row = 0; row < document.lines.size(); ++row) {
        const RequisitionLine& line = document.lines[row];
        if (!line.filled())
            continue;
        if (!stored[row])
            throw inputRefusal(CodeLead + line.goods + QStringLiteral(" 不在此领料单的已批准/未审核记录中!"));
        outgoing.push_back({ line.goods, stored[row]->warehouseId, line.issued, quantityOf(line.issued) });
    }
    const StockService stock(*m_database);
    stock.checkOutgoingLines(outgoing, issuePostWords(), rights, true);
    const std::optional<NumberingRule> rule = numberingRule(*m_database, QStringLiteral("出库单"));
    if (!rule)
        throw inputRefusal(QStringLiteral("出库单没有编号规则,不能审核保存!请先在“仓库模块设置”中设置出库单的编号规则。"));

    PostedIssue issue;
    issue.serial = nextSerial(*m_database, QStringLiteral("出库单"));
    issue.number = documentNumber(*rule, issue.serial, today);
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    db::Statement insert = m_database->prepare(
        QStringLiteral("INSERT INTO 出库单 (编号, 单据编号, 货物编号, 经办人编号, 出库时间, 出库单价, 申请数量, 出库数量, 批准人,"
                       " 仓库编号, 定单状况, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (size_t row = 0; row < document.lines.size(); ++row) {
        const RequisitionLine& line = document.lines[row];
        if (!line.filled())
            continue;
        const StoredLine& from = *stored[row];
        if (line.issued != QStringLiteral("0")) {
            insert.reset();
            insert.bind(1, static_cast<int64_t>(issue.serial))
                .bind(2, issue.number)
                .bind(3, line.goods)
                .bind(4, from.handlerId)
                .bind(5, date)
                .bind(6, from.price)
                .bind(7, from.requested)
                .bind(8, unitsOf(quantityOf(line.issued)))
                .bind(9, from.approver)
                .bind(10, static_cast<int64_t>(from.warehouseId))
                .bind(11, StatusPosted)
                .bind(12, from.remark);
            insert.exec();
            ++issue.rowsWritten;
            stock.decreaseStock(line.goods, from.warehouseId, quantityOf(line.issued));
        }
        setStatus(*m_database, from.rowid, StatusPosted);
    }
    const QString handler = stored.front() ? stored.front()->handlerId : QString();
    const std::optional<QVariant> department
        = db::scalar(*m_database, QStringLiteral("SELECT 部门名称 FROM 经办人 WHERE 编号 = ?"), { handler });
    transaction.commit();
    if (department && !department->isNull())
        document.department = department->toString();
    document.serial = issue.serial;
    return issue;
}

} // namespace warehouse
