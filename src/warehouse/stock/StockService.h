#pragma once

// The stock on hand, 库存状况: one row per goods and warehouse holding its quantity. Every document
// that checks or changes stock goes through this one service, so the arithmetic lives here only.
//
// Quantities are exact platform::Decimal values, stored as INTEGER ten-thousandths. A check
// compares with the stock as stored (3.5 on hand refuses 4); a decrease that leaves nothing (or
// less than nothing) deletes the row, one that leaves a fraction keeps it; an increase creates the
// row when the pair has none.
//
// The service runs its statements on the caller's connection and opens no transaction: a document
// runs its checks and changes inside its own transaction, so a refused or failed document changes
// nothing. Refusals throw platform::Refusal (a plain box: OK only, no icon, no title of its own);
// engine failures throw db::DbError. No widgets here.

#include "platform/Decimal.h"
#include "platform/Refusal.h"

#include <QString>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace warehouse {

// The words a document step puts into its stock refusals; each document type's definition holds its own.
struct OutgoingWords {
    // After the goods code, before the quantity: " 申请失败,不能申请".
    QString outgoing;
    // The safety refusal: before the stock on hand, and after the minimum.
    QString safetyFirst;
    QString safetySecond;
};

// The words of a maximum-limit refusal: after the code, and before the room left.
struct IncomingWords {
    QString first;
    QString second;
};

// Quantities are read by platform::plainQuantity (beside Decimal), the one rule for typed quantities.
using platform::plainQuantity;

// One line of a document that takes goods out of a warehouse.
struct OutgoingLine {
    QString goods;
    qint64 warehouseId = 0;
    // As typed, for the refusal text; and its value.
    QString quantityText;
    platform::Decimal quantity;
};
// A line bringing goods in has the same parts.
using IncomingLine = OutgoingLine;

// One line of a document that moves goods out of a warehouse (`from`), into one (`to`), or both.
struct StockMove {
    QString goods;
    std::optional<qint64> from;
    std::optional<qint64> to;
    // As typed, for the refusal text; and its value.
    QString quantityText;
    platform::Decimal quantity;
};

// The words of a move's refusals: "货物编号：" + goods + act + quantity text + rest + figure.
struct MoveWords {
    QString act; // " 调拔失败,不能调拔"
    QString outgoingRest; // ",原仓库库存剩余量为"
    QString maximumRest; // ",目标仓库剩余限量为"
    platform::MessageIcon icon = platform::MessageIcon::None;
    // Goods with the safety flag and no 最高限量: the limit counts as 0, or the room is unknown
    // (MaximumUnknown).
    bool emptyMaximumIsZero = false;
};

// The room below a goods' maximum cannot be worked out: the flag is set but 最高限量 is empty.
class MaximumUnknown : public std::runtime_error {
public:
    explicit MaximumUnknown(const QString& goods)
        : std::runtime_error("no maximum stock for " + goods.toStdString())
    {
    }
};

// A stock figure as the refusals write it: a leading blank when it is 0 or more (" 5"), the minus
// sign otherwise ("-5").
QString signedFigure(platform::Decimal figure);

class StockService {
public:
    explicit StockService(db::Database& database)
        : m_database(&database)
    {
    }

    // The stock of `goods` in warehouse `warehouseId`: nothing when the goods or the warehouse is
    // not registered, 0 when the pair has no stock row.
    std::optional<platform::Decimal> lookUpStockOnHand(const QString& goods, qint64 warehouseId) const;

    // Refuses a quantity above `stock`, and a quantity text that is no plain quantity: "货物编号：" +
    // goods + words.outgoing + quantity text + ",库存剩余量为" + stock. Equal passes.
    void checkOutgoingStock(const OutgoingLine& line, platform::Decimal stock, const OutgoingWords& words) const;

    // With the goods' 设置安全库存 set, refuses when its 最低限量 is at or above `stock`, unless
    // `rights` is exactly "高级用户". The quantity plays no part. Unregistered goods pass.
    void checkSafetyLimit(
        const QString& goods, platform::Decimal stock, const QString& rights, const OutgoingWords& words) const;

    // With the goods' 设置安全库存 set, refuses a quantity above 最高限量 minus the stock in the
    // warehouse and `added` (what earlier lines of the document bring): "货物编号：" + goods + first +
    // quantity text + second + room left.
    void checkMaximumLimit(const QString& goods, qint64 warehouseId, const QString& quantityText,
        platform::Decimal quantity, const IncomingWords& words, platform::Decimal added = {}) const;

    // Checks the lines of one incoming document in line order against the maximum: each line's
    // room is what the earlier lines of the document leave of it; a line that would take the stock
    // beyond the range of a quantity is refused by its goods and quantity. The first refusal throws.
    void checkIncomingLines(const std::vector<IncomingLine>& lines, const IncomingWords& words) const;

    // Checks the lines of one outgoing document in line order: each line's stock is what the
    // earlier lines of the document leave of the same goods in the same warehouse. Per line: the
    // look-up (no registered pair refuses with "货物编号：" + goods + " 出库失败,库存剩余量为 0 ", or
    // counts as 0 when `unregisteredIsZero`), the outgoing check, then (when `checkSafety`) the safety
    // limit. The first refusal throws.
    void checkOutgoingLines(const std::vector<OutgoingLine>& lines, const OutgoingWords& words, const QString& rights,
        bool checkSafety, bool unregisteredIsZero = false) const;

    // Checks the moves of one document in line order, each against the stock as the earlier moves
    // leave it, on both sides: out of `from` no more than it holds (unregistered pairs hold 0),
    // into `to` no more than the room below the goods' maximum (with 设置安全库存 set). The first
    // refusal throws platform::Refusal with `words` (also a move that would take the stock beyond
    // the range of a quantity); an unknown maximum throws MaximumUnknown.
    void checkMoves(const std::vector<StockMove>& moves, const MoveWords& words) const;

    // Lowers the pair's stock by `quantity`; the row goes when nothing is left. A pair without a
    // row is left alone.
    void decreaseStock(const QString& goods, qint64 warehouseId, platform::Decimal quantity) const;
    // Raises the pair's stock by `quantity`, adding the row when the pair has none (and the
    // quantity is above 0).
    void increaseStock(const QString& goods, qint64 warehouseId, platform::Decimal quantity) const;

private:
    db::Database* m_database;
};

} // namespace warehouse
