/*
 * Holds the steps that saving a document is built from: testing the header and line boxes, turning
 * names into keys, finding the stored rows behind the window's lines, and inserting or restating
 * rows. checkLines turns the input into CheckedLine values, which storeNewLines writes;
 * matchStoredLines pairs window lines with table rows by position, for restating and posting. None
 * of these functions opens a transaction, so a caller whose checks and writes must agree puts them
 * into one. storeNewLines relies on the date having been tested and the handler and warehouse keys
 * resolved.
 */
#include "warehouse/documents/DocumentLines.h"

#include "platform/db/Database.h"
#include "warehouse/DocumentTypes.h"
#include "warehouse/documents/DocumentNumber.h"
#include "warehouse/stock/StockService.h"

#include <QRegularExpression>
#include <algorithm>
#include <iterator>
#include <set>
#include <stdexcept>

namespace warehouse {

using platform::Decimal;

namespace {

    // The picked key while it still names `name` in `table`, else the first key of that name.
    std::optional<QVariant> keyOf(db::Database& database, const QString& table, const QString& nameColumn,
        const QVariant& picked, const QString& name)
    {
        // Keeps the operator's choice between two rows of the same name. If the picked row was
        // renamed or deleted, this query finds nothing and the name alone decides, lowest rowid
        // first.
        if (!picked.isNull() && !picked.toString().isEmpty()
            && db::scalar(database, QStringLiteral("SELECT 1 FROM %1 WHERE 编号 = ? AND %2 = ?").arg(table, nameColumn),
                { picked, name }))
            return picked;
        return db::scalar(database,
            QStringLiteral("SELECT 编号 FROM %1 WHERE %2 = ? ORDER BY rowid LIMIT 1").arg(table, nameColumn), { name });
    }

} // namespace

std::optional<QDate> documentDate(const QString& year, const QString& month, const QString& day)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    for (const QString* part : { &year, &month, &day }) {
        // Stops empty, signed or overlong text before toInt, which would turn an empty box into 0
        // and accept a sign.
        if (!digits.match(*part).hasMatch())
            return std::nullopt;
    }
    const QDate date(year.toInt(), month.toInt(), day.toInt());
    // The floor is needed because the year 24 is valid to QDate: 24-5-1 is refused here and
    // 2024-5-1 passes, while 2023-2-29 fails isValid.
    if (!date.isValid() || date.year() < 1000)
        return std::nullopt;
    return date;
}

void checkHeader(const DocumentInput& document, const QString& handlerRefusal)
{
    if (!documentDate(document.year, document.month, document.day))
        throw inputRefusal(QStringLiteral("请填写日期!"));
    // Only the first line counts: a document with an empty first line is refused even if a later
    // one is filled.
    if (document.lines.empty() || !document.lines.front().filled())
        throw inputRefusal(QStringLiteral("请填写货物信息!"));
    if (document.handlerName.isEmpty())
        throw inputRefusal(handlerRefusal);
    if (document.warehouseName.isEmpty())
        throw inputRefusal(QStringLiteral("请填写存放仓库!"));
}

// Gives the stored form of a value, so 2.5 is bound as the whole number 25000.
QVariant unitsOf(Decimal value) { return QVariant::fromValue<qint64>(value.units()); }

// Stops at the first line that breaks a rule, with its row and box in the refusal. Empty lines are
// left out of the result, so callers must use `row`, not the position in the result, to get back
// to the window's line.
std::vector<CheckedLine> checkLines(DocumentInput& document, const LineRules& rules)
{
    std::vector<CheckedLine> checked;
    for (int row = 0; row < static_cast<int>(document.lines.size()); ++row) {
        DocumentLine& line = document.lines[static_cast<size_t>(row)];
        std::optional<Decimal> quantity;
        const QString& quantityText = rules.box == LineBox::Requested ? line.requested : line.quantity;
        if (line.filled()) {
            if (quantityText.isEmpty())
                throw LineRefusal(CodeLead + line.goods + rules.emptyWords, row, rules.box);
            quantity = plainQuantity(quantityText);
            if (rules.numberRequired && !quantity)
                throw LineRefusal(CodeLead + line.goods + QStringLiteral(" 请填写数值类型!"), row, rules.box);
            if (rules.supplierRequired && line.supplier.isEmpty())
                throw LineRefusal(CodeLead + line.goods + QStringLiteral(" 请选择供应商!"), row, LineBox::Supplier);
        }
        // Changes the caller's document, on empty lines as well. It comes after the quantity and
        // supplier tests, so a line refused there keeps its empty price box.
        if (line.price.isEmpty())
            line.price = QStringLiteral("0");
        if (!line.filled())
            continue;
        const std::optional<Decimal> price = plainQuantity(line.price);
        if (!price)
            throw LineRefusal(CodeLead + line.goods + QStringLiteral(" 请填写数值类型!"), row, LineBox::Price);
        // Where a number is not required, a quantity typed as "abc" arrives as 0 with its text
        // beside it, so the stock check has to judge the text and not the 0.
        checked.push_back({ row, line.goods, quantity.value_or(Decimal()), quantityText, *price, line.remark, {} });
    }
    return checked;
}

QString resolveHandler(db::Database& database, const QString& id, const QString& name, const QString& refusal)
{
    const std::optional<QVariant> key = keyOf(database, QStringLiteral("经办人"), QStringLiteral("联系人"), id, name);
    if (!key)
        throw inputRefusal(refusal);
    return key->toString();
}

qint64 resolveWarehouse(db::Database& database, const QString& id, const QString& name)
{
    bool digits = false;
    const qint64 number = id.toLongLong(&digits);
    // An id that is not a whole number, such as an empty one, becomes a null key, and keyOf then
    // goes by the name alone.
    const std::optional<QVariant> key = keyOf(database, QStringLiteral("仓库"), QStringLiteral("仓库名称"),
        digits ? QVariant::fromValue(number) : QVariant(), name);
    // An empty box asks for a warehouse; a name that matches no row gets the text for a warehouse
    // that is gone.
    if (!key)
        throw inputRefusal(name.isEmpty() ? QStringLiteral("请填写存放仓库!") : warehouseGoneText(name));
    return key->toLongLong();
}

QString resolveSupplier(db::Database& database, const QString& id, const QString& name, const QString& refusal)
{
    const std::optional<QVariant> key
        = keyOf(database, QStringLiteral("供应商"), QStringLiteral("供应商名称"), id, name);
    if (!key)
        throw inputRefusal(refusal);
    return key->toString();
}

db::RowShape documentLineShape(const QString& table)
{
    requireDocumentTable(table);
    // The columns every document table begins with, then the type's own, as the schema makes them.
    QStringList columns { QStringLiteral("编号"), QStringLiteral("单据编号"), QStringLiteral("货物编号"),
        QStringLiteral("经办人编号") };
    // Takes the first word of each comma-separated declaration: "数量 INTEGER" gives 数量. A
    // declaration with a comma of its own would be split into two columns, so the definitions must
    // not contain one.
    for (const QString& declared : QString::fromUtf8(documentTypeNamed(table)->tableColumns).split(QLatin1Char(',')))
        columns << declared.trimmed().section(QLatin1Char(' '), 0, 0);
    return { table, QStringLiteral("rowid"), columns };
}

std::vector<db::LoadedRow> loadDocumentLines(
    db::Database& database, const QString& table, const std::vector<qint64>& rowids)
{
    const db::RowShape shape = documentLineShape(table);
    db::Statement query = database.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(shape.columns.join(QLatin1Char(',')), table));
    std::vector<db::LoadedRow> lines;
    for (const qint64 rowid : rowids) {
        query.reset();
        query.bind(1, static_cast<int64_t>(rowid));
        // A row that no longer exists is left out without an error, so the result can be shorter
        // than `rowids`.
        if (!query.step())
            continue;
        QStringList texts;
        // The SELECT lists the shape's columns in order, so result column i belongs to
        // shape.columns[i]; the later comparison depends on that.
        for (int column = 0; column < shape.columns.size(); ++column)
            texts << query.columnText(column);
        lines.emplace_back(shape, QVariant::fromValue(rowid), texts);
    }
    return lines;
}

void requireLoadedLines(db::Database& database, const DocumentInput& document)
{
    // A document without stored rows passes without a read.
    for (const db::LoadedRow& line : document.storedRows)
        line.require(database);
}

std::vector<std::optional<StoredLine>> matchStoredLines(db::Database& database, const QString& table,
    const DocumentInput& document, const QString& status, const QStringList& columns)
{
    requireDocumentTable(table);
    // One place per window line, left empty for an unfilled line or one without a match, so that
    // callers can index it by window row.
    std::vector<std::optional<StoredLine>> matched(document.lines.size());
    // Old files may hold a number twice, so number and goods alone could hit another document's
    // row; only rows the window loaded qualify.
    std::set<qint64> own;
    for (const db::LoadedRow& loaded : document.storedRows)
        own.insert(loaded.key().toLongLong());
    // Keeps two lines of the same goods from sharing a row. With rowids 7 and 9 stored for goods
    // A, the first A line takes 7, the second skips it and takes 9, and a third stays unmatched.
    std::set<qint64> taken;
    const QString extra = columns.isEmpty() ? QString() : QStringLiteral(", ") + columns.join(QStringLiteral(", "));
    db::Statement query = database.prepare(QStringLiteral(
        "SELECT rowid, 经办人编号, 仓库编号%2 FROM %1 WHERE 单据编号 = ? AND 货物编号 = ? AND 定单状况 = ?"
        " ORDER BY rowid")
                                               .arg(table, extra));
    for (size_t row = 0; row < document.lines.size(); ++row) {
        const DocumentLine& line = document.lines[row];
        if (!line.filled())
            continue;
        query.reset();
        query.bind(1, document.number).bind(2, line.goods).bind(3, status);
        while (query.step()) {
            const qint64 rowid = query.columnInt64(0);
            if (!own.count(rowid) || taken.count(rowid))
                continue;
            taken.insert(rowid);
            StoredLine stored { rowid, query.columnText(1), query.columnInt64(2), {} };
            // Result columns 0 to 2 are the rowid, handler and warehouse, so the extra ones start
            // at 3 and keep the order of `columns`.
            for (int c = 0; c < columns.size(); ++c)
                stored.values << query.columnValue(3 + c);
            matched[row] = stored;
            break;
        }
    }
    return matched;
}

void setLineStatus(db::Database& database, const QString& table, qint64 rowid, const QString& status)
{
    requireDocumentTable(table);
    db::exec(database, QStringLiteral("UPDATE %1 SET 定单状况 = ? WHERE rowid = ?").arg(table), { status, rowid });
}

void restatePendingLines(db::Database& database, const QString& table, const DocumentInput& document,
    const QString& status, const QString* approver)
{
    // Lines without a pending row are passed over, and the window's quantities and prices are not
    // written. matchStoredLines has checked `table` by the time it goes into the UPDATE text.
    for (const std::optional<StoredLine>& stored : matchStoredLines(database, table, document, StatusPending)) {
        if (!stored)
            continue;
        // Without an approver the stored 批准人 stays untouched; it is not cleared.
        if (approver)
            db::exec(database, QStringLiteral("UPDATE %1 SET 定单状况 = ?, 批准人 = ? WHERE rowid = ?").arg(table),
                { status, *approver, stored->rowid });
        else
            setLineStatus(database, table, stored->rowid, status);
    }
}

ClaimedNumber storeNewLines(db::Database& database, const QString& table, const NewLineColumns& columns,
    DocumentInput& document, const std::vector<CheckedLine>& lines, const QString& status, const QDate& today)
{
    requireDocumentTable(table);
    // The claim may return another number than the window showed, so it goes back into `document`
    // before the rows are bound; otherwise they would carry the old one.
    const ClaimedNumber claimed = claimDocumentNumber(database, table, document.serial, document.number, today);
    document.serial = claimed.serial;
    document.number = claimed.number;
    // Dereferenced without a test, so the date must have passed checkHeader or an equal check
    // before.
    const QString date
        = documentDate(document.year, document.month, document.day)->toString(QStringLiteral("yyyy-MM-dd"));
    // The order must match the binds below: the type's own date, price and quantity columns are
    // places 8, 9 and 10, and the approver, where there is one, is 11.
    QString names = QStringLiteral("编号, 单据编号, 货物编号, 经办人编号, 仓库编号, 定单状况, 备注, %1, %2, %3")
                        .arg(QString::fromUtf8(columns.date), QString::fromUtf8(columns.price),
                            QString::fromUtf8(columns.quantity));
    QString marks = QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?");
    if (columns.approver) {
        names += QStringLiteral(", 批准人");
        marks += QStringLiteral(", ?");
    }
    db::Statement insert = database.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names, marks));
    for (const CheckedLine& line : lines) {
        insert.reset();
        insert.bind(1, static_cast<int64_t>(document.serial))
            .bind(2, document.number)
            .bind(3, line.goods)
            .bind(4, document.handlerId)
            .bind(5, static_cast<int64_t>(document.warehouseKey))
            .bind(6, status)
            .bind(7, line.remark)
            .bind(8, date)
            .bind(9, unitsOf(line.price))
            .bind(10, unitsOf(line.quantity));
        if (columns.approver)
            insert.bind(11, document.approver);
        insert.exec();
    }
    return claimed;
}

ClaimedNumber numberPostedDocument(db::Database& database, const QString& type, const QDate& today)
{
    // Asked before claiming, so that a type without a rule is refused with words that name the
    // setting to make.
    if (!numberingRule(database, type))
        throw inputRefusal(type + QStringLiteral("没有编号规则,不能审核保存!请先在“仓库模块设置”中设置") + type
            + QStringLiteral("的编号规则。"));
    return claimNewDocumentNumber(database, type, today);
}

void requireStoredLines(
    const DocumentInput& document, const std::vector<std::optional<StoredLine>>& stored, const QString& kind)
{
    // `stored` must come from matchStoredLines for this same document, since both are indexed by
    // window row. Unfilled lines have no stored row and pass.
    for (size_t row = 0; row < document.lines.size(); ++row) {
        if (document.lines[row].filled() && !stored[row])
            throw inputRefusal(CodeLead + document.lines[row].goods + QStringLiteral(" 不在此") + kind
                + QStringLiteral("的已批准/未审核记录中!"));
    }
}

std::optional<QString> departmentOf(db::Database& database, const QString& handlerId)
{
    const std::optional<QVariant> department
        = db::scalar(database, QStringLiteral("SELECT 部门名称 FROM 经办人 WHERE 编号 = ?"), { handlerId });
    // An unknown handler and a NULL department both give nothing, while an empty text counts as a
    // department.
    if (!department || department->isNull())
        return std::nullopt;
    return department->toString();
}

} // namespace warehouse
