/*
 * Keeps the bills of materials: the items, and under each item its component lines with required
 * quantities. Loading can also hand the page a snapshot of the stored rows; when the page passes
 * it back, deleting and saving compare it with the database inside their transaction and throw
 * RecordChanged if another program got there first. A null snapshot skips that comparison. The
 * stock shown beside a line is summed when it is loaded and is not saved with it.
 */
#include "warehouse/masterdata/Bom.h"

#include "platform/Decimal.h"
#include "platform/Refusal.h"
#include "platform/db/Database.h"

#include <limits>
#include <utility>

namespace warehouse {

namespace {

    using platform::MessageIcon;
    using platform::Refusal;

    // A stored line as a page loads it: by its rowid, with every column.
    const db::RowShape& lineShape()
    {
        // The code column must stay first, because storedLines takes its key from the first text.
        static const db::RowShape shape { QStringLiteral("配料产品"), QStringLiteral("rowid"),
            { QStringLiteral("编号"), QStringLiteral("产品半成品名称"), QStringLiteral("物料名称"),
                QStringLiteral("物料类别"), QStringLiteral("物料规格"), QStringLiteral("计量单位"),
                QStringLiteral("所需量"), QStringLiteral("备注") } };
        return shape;
    }

    // Every stored line of `item` as it is now, by its code case-folded.
    LoadedBomLines storedLines(db::Database& database, const QString& item)
    {
        const db::RowShape& shape = lineShape();
        db::Statement query = database.prepare(QStringLiteral("SELECT rowid, %1 FROM 配料产品 WHERE 产品半成品名称 = ?")
                                                   .arg(shape.columns.join(QLatin1Char(','))));
        query.bind(1, item);
        LoadedBomLines lines;
        while (query.step()) {
            QStringList texts;
            // The rowid is result column 0, so the shape's column n is read from n + 1.
            for (int column = 0; column < shape.columns.size(); ++column)
                texts << query.columnText(1 + column);
            // Case-folding puts "ab1" and "AB1" under one key; lookups in this map must fold their
            // code the same way.
            lines.emplace(texts.value(0).toCaseFolded(),
                db::LoadedRow(shape, QVariant::fromValue<qint64>(query.columnInt64(0)), texts));
        }
        return lines;
    }

} // namespace

// Expects the texts in the order of BomLine's fields, with the stock seventh and the remark
// eighth. value() gives an empty string past the end, so a short list is accepted.
BomLine BomLine::fromTexts(const QStringList& texts)
{
    return { texts.value(0), texts.value(1), texts.value(2), texts.value(3), texts.value(4), texts.value(5),
        texts.value(6), texts.value(7) };
}

void addBomItem(db::Database& database, const QString& name)
{
    if (name.isEmpty())
        throw Refusal(QStringLiteral("请输入配置项目名称!"));
    db::Transaction transaction(database);
    // Checked in the same transaction as the insert, so a refusal leaves nothing behind.
    if (db::scalar(database, QStringLiteral("SELECT 1 FROM 产品半成品 WHERE 产品半成品名称 = ?"), { name }))
        throw Refusal(QStringLiteral("配置项目 %1 已经存在!").arg(name));
    db::exec(database, QStringLiteral("INSERT INTO 产品半成品 (产品半成品名称) VALUES (?)"), { name });
    transaction.commit();
}

void deleteBomItem(db::Database& database, const QString& item, const LoadedBomLines* loaded)
{
    db::Transaction transaction(database);
    if (loaded) {
        // The item and each of its lines as the page loaded them: a line another program added,
        // changed or deleted since, or the item it deleted, refuses the whole delete.
        if (!db::scalar(database, QStringLiteral("SELECT 1 FROM 产品半成品 WHERE 产品半成品名称 = ?"), { item }))
            throw db::RecordChanged();
        const LoadedBomLines stored = storedLines(database, item);
        // The count catches added lines and require() catches changed or deleted ones; both are
        // needed. If one of three lines was deleted and another added, the count is still 3, but
        // the deleted line fails its require().
        if (stored.size() != loaded->size())
            throw db::RecordChanged();
        for (const auto& [code, line] : *loaded)
            line.require(database);
    }
    db::exec(database, QStringLiteral("DELETE FROM 产品半成品 WHERE 产品半成品名称 = ?"), { item });
    // Goes with the item in one transaction, so no component lines remain without their item.
    db::exec(database, QStringLiteral("DELETE FROM 配料产品 WHERE 产品半成品名称 = ?"), { item });
    transaction.commit();
}

QString stockTotal(db::Database& database, const QString& code)
{
    const std::optional<QVariant> sum
        = db::scalar(database, QStringLiteral("SELECT SUM(库存数量) FROM 库存状况 WHERE 货物编号 = ?"), { code });
    // SUM over no rows still returns a row, holding NULL, so goods without stock end up here and
    // read "0".
    if (!sum || sum->isNull())
        return QStringLiteral("0");
    return platform::Decimal::fromUnits(sum->toLongLong()).toString();
}

std::vector<BomLine> loadBomLines(db::Database& database, const QString& item, LoadedBomLines* loaded)
{
    // Taken before the lines to show are read. A change that slips in between makes the snapshot
    // the older of the two, so a later save is refused instead of overwriting it.
    if (loaded)
        *loaded = storedLines(database, item);
    std::vector<BomLine> lines;
    db::Statement query = database.prepare(QStringLiteral(
        "SELECT 编号, 物料名称, 物料类别, 物料规格, 计量单位, 所需量, 备注 FROM 配料产品 WHERE 产品半成品名称 = ?"
        " ORDER BY 编号"));
    query.bind(1, item);
    while (query.step()) {
        // The empty string holds the place of the stock, which the loop below fills in once this
        // query is finished.
        lines.push_back({ query.columnText(0), query.columnText(1), query.columnText(2), query.columnText(3),
            query.columnText(4), query.columnText(5), QString(), query.columnText(6) });
    }
    for (BomLine& line : lines)
        line.stock = stockTotal(database, line.code);
    return lines;
}

// Turns the typed quantity into a whole number: "2.6" is rounded to 3, and an empty box counts as
// 0. Text that is no number gets the same refusal as a number that does not fit.
int requiredQuantity(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const Refusal notANumber(QStringLiteral("请输入有效数字！"), {}, MessageIcon::Information);
    try {
        const std::int64_t whole
            = platform::Decimal::fromText(text).rounded(0).units() / platform::Decimal::UnitsPerOne;
        // Tested in 64 bits before narrowing: 3000000000 is above the int limit of 2147483647 and
        // would otherwise be stored as a different number.
        if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
            throw notANumber;
        return static_cast<int>(whole);
    } catch (const platform::DecimalError&) {
        throw notANumber;
    }
}

// Updates or inserts the given lines only; a stored line missing from `lines` stays in the table,
// and removing it is deleteBomLine's work.
void saveBom(db::Database& database, const QString& item, const std::vector<BomLine>& lines, LoadedBomLines* loaded)
{
    if (item.isEmpty())
        throw Refusal(QStringLiteral("请选择配置项目!"));
    db::Transaction transaction(database);
    if (loaded) {
        const LoadedBomLines now = storedLines(database, item);
        // All lines are compared before the first write, since a write of this save could itself
        // make a loaded row look changed when two lines share a code.
        for (const BomLine& line : lines) {
            const QString code = line.code.toCaseFolded();
            // A loaded line must still be as it was read. A code that was not loaded but is stored
            // now was added by someone else. A code found in neither is new and gets inserted
            // below.
            if (const auto own = loaded->find(code); own != loaded->end())
                own->second.require(database);
            else if (now.count(code))
                throw db::RecordChanged();
        }
    }
    for (const BomLine& line : lines) {
        const int quantity = requiredQuantity(line.quantity);
        const int changed = db::exec(database,
            QStringLiteral("UPDATE 配料产品 SET 所需量 = ?, 备注 = ? WHERE 编号 = ? AND 产品半成品名称 = ?"),
            { quantity, line.remark, line.code, item });
        // SQLite counts matched rows even when the values stay the same, so 0 means the item has
        // no such line yet.
        if (changed == 0) {
            db::exec(database,
                QStringLiteral(
                    "INSERT INTO 配料产品 (产品半成品名称, 编号, 物料名称, 物料类别, 物料规格, 计量单位, 所需量,"
                    " 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                { item, line.code, line.name, line.category, line.specification, line.unit, quantity, line.remark });
        }
    }
    LoadedBomLines stored;
    // Read back before the commit, so the new snapshot holds this save's rows and not a later
    // change by another program.
    if (loaded)
        stored = storedLines(database, item);
    transaction.commit();
    // Replaced only once the commit went through; after a failure the caller still has its old
    // snapshot.
    if (loaded)
        *loaded = std::move(stored);
}

// With a snapshot, a code it does not contain returns false without touching the database, and a
// known one is removed through its loaded row. Without one, the delete goes by code and item, and
// the result tells whether a row went. The snapshot is not altered, so it still lists the line
// afterwards.
bool deleteBomLine(db::Database& database, const QString& item, const QString& code, const LoadedBomLines* loaded)
{
    if (loaded) {
        const auto own = loaded->find(code.toCaseFolded());
        if (own == loaded->end())
            return false;
        db::Transaction transaction(database);
        own->second.remove(database);
        transaction.commit();
        return true;
    }
    return db::exec(
               database, QStringLiteral("DELETE FROM 配料产品 WHERE 编号 = ? AND 产品半成品名称 = ?"), { code, item })
        > 0;
}

} // namespace warehouse
