/*
 * Decides whether a document's lines fit the stock and the goods' limits, and books single changes
 * into 库存状况. The check methods only read, and throw at the first line that does not fit; those
 * that take a whole document keep a running sum by goods and warehouse, so a later line is judged
 * after what the earlier ones take or bring. decreaseStock and increaseStock test no limits and
 * open no transaction, so the checks have to come before them and grouping several writes is up to
 * the caller.
 */
#include "warehouse/stock/StockService.h"

#include "platform/Refusal.h"
#include "platform/db/Database.h"

#include <QRegularExpression>
#include <map>

namespace warehouse {

using platform::Decimal;

namespace {

    const QString CodeLead = QStringLiteral("货物编号：");
    // What a refusal says after the quantity when a line would take the stock beyond the range.
    const QString BeyondRange = QStringLiteral(",库存数量超出范围!");

    // `sum` made with Decimals; nothing when it leaves the range.
    template <typename Sum> std::optional<Decimal> inRange(Sum sum)
    {
        // The sum is computed inside the try, so an overflow in any of its steps ends as nothing
        // and the caller can word its own refusal.
        try {
            return sum();
        } catch (const platform::DecimalError&) {
            return std::nullopt;
        }
    }

    Decimal storedDecimal(const QVariant& value)
    {
        return value.isNull() ? Decimal() : Decimal::fromUnits(value.toLongLong());
    }

    struct Limits {
        bool on = false;
        Decimal minimum;
        Decimal maximum;
        // storedDecimal turns a NULL maximum into 0; this flag keeps the two apart.
        bool maximumSet = false;
    };

    // The goods' limits; `on` false when the goods is not registered or its safety stock is off.
    Limits limitsOf(db::Database& database, const QString& goods)
    {
        db::Statement query
            = database.prepare(QStringLiteral("SELECT 最低限量, 最高限量, 设置安全库存 FROM 货物信息 WHERE 编号 = ?"));
        query.bind(1, goods);
        Limits limits;
        if (!query.step() || query.columnInt64(2) == 0)
            return limits;
        limits.on = true;
        limits.minimum = storedDecimal(query.columnValue(0));
        limits.maximum = storedDecimal(query.columnValue(1));
        limits.maximumSet = !query.columnValue(1).isNull();
        return limits;
    }

} // namespace

// The two tables are joined without a condition but each is held to one 编号, so a row comes back
// only when both warehouse and goods are registered. Nothing therefore means that one of them is
// not; a registered pair without stock gives a NULL sum, returned as 0.
std::optional<Decimal> StockService::lookUpStockOnHand(const QString& goods, qint64 warehouseId) const
{
    db::Statement query
        = m_database->prepare(QStringLiteral("SELECT (SELECT SUM(库存数量) FROM 库存状况 WHERE 库存状况.仓库编号 = "
                                             "仓库.编号 AND 库存状况.货物编号 = 货物信息.编号)"
                                             " FROM 仓库, 货物信息 WHERE 仓库.编号 = ? AND 货物信息.编号 = ?"));
    query.bind(1, static_cast<int64_t>(warehouseId));
    query.bind(2, goods);
    if (!query.step())
        return std::nullopt;
    return storedDecimal(query.columnValue(0));
}

// Taking the whole stock is allowed: with 10 left, 10 passes and 11 is refused. The typed text
// must pass plainQuantity too, whatever the number is.
void StockService::checkOutgoingStock(const OutgoingLine& line, Decimal stock, const OutgoingWords& words) const
{
    if (!plainQuantity(line.quantityText) || line.quantity > stock)
        throw platform::Refusal(CodeLead + line.goods + words.outgoing + line.quantityText
            + QStringLiteral(",库存剩余量为") + stock.toString());
}

// Looks at the stock before this line, not at what the line would leave: with a minimum of 5,
// stock 6 passes for any quantity and stock 5 is refused unless `rights` is 高级用户.
void StockService::checkSafetyLimit(
    const QString& goods, Decimal stock, const QString& rights, const OutgoingWords& words) const
{
    const Limits limits = limitsOf(*m_database, goods);
    if (!limits.on || limits.minimum < stock || rights == QStringLiteral("高级用户"))
        return;
    throw platform::Refusal(CodeLead + goods + words.safetyFirst + stock.toString() + QStringLiteral(" ,因已到安全点")
        + limits.minimum.toString() + words.safetySecond);
}

void StockService::checkMaximumLimit(const QString& goods, qint64 warehouseId, const QString& quantityText,
    Decimal quantity, const IncomingWords& words, Decimal added) const
{
    const Limits limits = limitsOf(*m_database, goods);
    if (!limits.on)
        return;
    // `added` is what earlier lines bring. Maximum 100, on hand 60 and added 30 leave room for 10,
    // so 10 passes and 11 is refused. A NULL maximum counts as 0 here.
    const Decimal room = limits.maximum - lookUpStockOnHand(goods, warehouseId).value_or(Decimal()) - added;
    if (quantity > room)
        throw platform::Refusal(CodeLead + goods + words.first + quantityText + words.second + room.toString());
}

void StockService::checkOutgoingLines(const std::vector<OutgoingLine>& lines, const OutgoingWords& words,
    const QString& rights, bool checkSafety, bool unregisteredIsZero) const
{
    // What the earlier lines of this document take from each goods in each warehouse.
    std::map<std::pair<QString, qint64>, Decimal> taken;
    for (const OutgoingLine& line : lines) {
        const std::optional<Decimal> onHand = lookUpStockOnHand(line.goods, line.warehouseId);
        if (!onHand && !unregisteredIsZero)
            throw platform::Refusal(CodeLead + line.goods + QStringLiteral(" 出库失败,库存剩余量为 0 "));
        // The case-folded key makes codes that differ only in case share one sum. The sum is
        // raised only after the line's checks: with 10 on hand, a first line of 6 leaves 4 for the
        // second, so 5 is refused.
        Decimal& before = taken[{ line.goods.toCaseFolded(), line.warehouseId }];
        const Decimal stock = onHand.value_or(Decimal()) - before;
        checkOutgoingStock(line, stock, words);
        if (checkSafety)
            checkSafetyLimit(line.goods, stock, rights, words);
        before += line.quantity;
    }
}

QString signedFigure(Decimal figure)
{
    // A figure that is not negative gets a space where the minus sign would stand: 5 becomes " 5".
    return figure.isNegative() ? figure.toString() : QLatin1Char(' ') + figure.toString();
}

void StockService::checkMoves(const std::vector<StockMove>& moves, const MoveWords& words) const
{
    // What the earlier moves of this document changed of each goods in each warehouse.
    std::map<std::pair<QString, qint64>, Decimal> changed;
    auto stockAfterEarlier = [&](const QString& goods, qint64 warehouseId) {
        return lookUpStockOnHand(goods, warehouseId).value_or(Decimal())
            + changed[{ goods.toCaseFolded(), warehouseId }];
    };
    auto refuse = [&](const StockMove& move, const QString& rest, Decimal figure) {
        throw platform::Refusal(
            CodeLead + move.goods + words.act + move.quantityText + rest + signedFigure(figure), {}, words.icon);
    };
    for (const StockMove& move : moves) {
        // A receipt the stock could not hold is refused by its line, never stored in part.
        if (move.to && !inRange([&] { return stockAfterEarlier(move.goods, *move.to) + move.quantity; }))
            throw platform::Refusal(
                CodeLead + move.goods + words.act + move.quantityText + BeyondRange, {}, words.icon);
        if (move.from) {
            const Decimal stock = stockAfterEarlier(move.goods, *move.from);
            if (move.quantity > stock)
                refuse(move, words.outgoingRest, stock);
        }
        if (move.to) {
            const Limits limits = limitsOf(*m_database, move.goods);
            if (limits.on) {
                // An unset maximum either counts as 0 or stops the check with MaximumUnknown, as
                // `words` chooses.
                if (!limits.maximumSet && !words.emptyMaximumIsZero)
                    throw MaximumUnknown(move.goods);
                const Decimal room = limits.maximum - stockAfterEarlier(move.goods, *move.to);
                if (move.quantity > room)
                    refuse(move, words.maximumRest, room);
            }
        }
        // Recorded only after all tests of the move have passed, so a move is judged against the
        // state before it. With 10 in stock, a transfer of 4 leaves 6 for the next move and adds 4
        // at the target.
        if (move.from)
            changed[{ move.goods.toCaseFolded(), *move.from }] -= move.quantity;
        if (move.to)
            changed[{ move.goods.toCaseFolded(), *move.to }] += move.quantity;
    }
}

void StockService::checkIncomingLines(const std::vector<IncomingLine>& lines, const IncomingWords& words) const
{
    // What the earlier lines of this document bring to each goods in each warehouse.
    std::map<std::pair<QString, qint64>, Decimal> added;
    for (const IncomingLine& line : lines) {
        Decimal& before = added[{ line.goods.toCaseFolded(), line.warehouseId }];
        // The range is tested before the maximum, so a sum too large for Decimal is refused by its
        // line instead of escaping as a DecimalError. This also covers goods whose limits are off.
        if (!inRange([&] {
                return lookUpStockOnHand(line.goods, line.warehouseId).value_or(Decimal()) + before + line.quantity;
            }))
            throw platform::Refusal(CodeLead + line.goods + words.first + line.quantityText + BeyondRange);
        checkMaximumLimit(line.goods, line.warehouseId, line.quantityText, line.quantity, words, before);
        before += line.quantity;
    }
}

namespace {

    // The stored stock of the pair, when it has a row.
    std::optional<Decimal> storedStock(db::Database& database, const QString& goods, qint64 warehouseId)
    {
        const std::optional<QVariant> value
            = db::scalar(database, QStringLiteral("SELECT 库存数量 FROM 库存状况 WHERE 货物编号 = ? AND 仓库编号 = ?"),
                { goods, warehouseId });
        if (!value)
            return std::nullopt;
        return storedDecimal(*value);
    }

    // UPDATE changes nothing when the pair has no row, so both callers first make sure through
    // storedStock that there is one.
    void storeStock(db::Database& database, const QString& goods, qint64 warehouseId, Decimal stock)
    {
        db::exec(database, QStringLiteral("UPDATE 库存状况 SET 库存数量 = ? WHERE 货物编号 = ? AND 仓库编号 = ?"),
            { QVariant::fromValue<qint64>(stock.units()), goods, warehouseId });
    }

} // namespace

void StockService::decreaseStock(const QString& goods, qint64 warehouseId, Decimal quantity) const
{
    const std::optional<Decimal> stock = storedStock(*m_database, goods, warehouseId);
    if (!stock)
        return;
    const Decimal rest = *stock - quantity;
    // A rest of 0 or less deletes the row instead of being stored, as the zero-stock list looks
    // for goods without a row. 10 less 4 stores 6; 10 less 10 removes the row.
    if (rest.isZero() || rest.isNegative()) {
        db::exec(*m_database, QStringLiteral("DELETE FROM 库存状况 WHERE 货物编号 = ? AND 仓库编号 = ?"),
            { goods, warehouseId });
        return;
    }
    storeStock(*m_database, goods, warehouseId, rest);
}

void StockService::increaseStock(const QString& goods, qint64 warehouseId, Decimal quantity) const
{
    if (const std::optional<Decimal> stock = storedStock(*m_database, goods, warehouseId)) {
        // The sum is made before the update runs, so a DecimalError leaves the row as it was.
        storeStock(*m_database, goods, warehouseId, *stock + quantity);
        return;
    }
    // A pair holds a row only while it holds stock: a receipt of nothing leaves it without one, so
    // the goods still shows among those without stock.
    if (quantity.isZero() || quantity.isNegative())
        return;
    db::exec(*m_database, QStringLiteral("INSERT INTO 库存状况 (货物编号, 库存数量, 仓库编号) VALUES (?, ?, ?)"),
        { goods, QVariant::fromValue<qint64>(quantity.units()), warehouseId });
}

} // namespace warehouse
