#pragma once

// The goods balance sheet of one warehouse over one period, and the roll-forward of its
// stock-taking rows (期初数) into the next period.
//
// computeBalance only reads: it sums the eight document flows of the warehouse for its goods (one
// pass per flow, whatever the number of goods), sets each count against the computed stock and
// plans the 期初数 writes; applyBalanceWrites then stores the
// plan in one transaction, so a run writes nothing unless every column was computed and a failure
// leaves every row as it was. runBalanceSheet is the page's one call: the checks, then the read, the
// plan and the writes in one transaction.
//
// Figures are exact platform::Decimal values as stored (INTEGER ten-thousandths). The opening is the
// net of every document dated up to and including the start date; the period takes documents dated
// after the start and up to and including its end. Goods-out (出库单) and write-offs (报损单) count
// only when posted ("已审核"), loans (借入单, 借出单) only when "已处理": those are the rows that
// changed the stock. No widgets here.

#include "platform/Decimal.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace warehouse {

// 计算A closes the period on each goods' latest count; 计算B on the chosen end date, leaving the
// counted goods as they are.
enum class BalanceMode { CountDate, EndDate };

enum class BalanceVerdict { NotCounted, Surplus, Even, Shortage };

struct BalanceGoods {
    QString code;
    QString name;
};

struct BalanceRequest {
    qint64 warehouseId = 0;
    QDate start;
    QDate end;
    QDate today;
    BalanceMode mode = BalanceMode::EndDate;
    std::vector<BalanceGoods> goods;
};

// One goods column: the fifteen rows of the sheet.
struct BalanceColumn {
    QString code;
    QString name;
    platform::Decimal opening; // row 1
    platform::Decimal receipts; // 2 入库单
    platform::Decimal borrowedIn; // 3 借入单
    platform::Decimal transferredIn; // 4 调拔单(拨进)
    platform::Decimal inflow; // 5
    platform::Decimal issued; // 6 出库单
    platform::Decimal lentOut; // 7 借出单
    platform::Decimal transferredOut; // 8 调拔单(拨出)
    platform::Decimal writtenOff; // 9 报损单
    platform::Decimal returned; // 10 退库单
    platform::Decimal outflow; // 11
    platform::Decimal computed; // 12
    std::optional<platform::Decimal> counted; // 13, nothing when not counted
    BalanceVerdict verdict = BalanceVerdict::NotCounted; // 15
    // The period's end, "yyyy-MM-dd".
    QString periodEnd;

    // Row 14: the count less the computed stock; nothing when not counted.
    std::optional<platform::Decimal> difference() const;
};

// The roll-forward of one 期初数 row: the next period opens with `opening`, the closed one ended on
// `periodEnd`; the count, its date and the counter are emptied. `row` is the rowid the row was read
// under, when known; the write looks there first and by goods and warehouse when it moved.
struct OpeningWrite {
    QString goods;
    platform::Decimal opening;
    QString periodEnd;
    std::optional<qint64> row;
};

struct BalancePlan {
    std::vector<BalanceColumn> columns;
    std::vector<OpeningWrite> writes;
};

// Every registered goods by code, for the all-goods sheet.
std::vector<BalanceGoods> allBalanceGoods(db::Database& database);

// The columns for the request's goods, in its order, and the writes they plan. Reads only.
BalancePlan computeBalance(db::Database& database, const BalanceRequest& request);

// Stores the planned writes for the warehouse in one transaction.
void applyBalanceWrites(db::Database& database, qint64 warehouseId, const std::vector<OpeningWrite>& writes);

// Clears what the last runs stored for the warehouse, in one transaction: 期初数量 0 and an empty
// 上次盘点时间 in every row (no goods given), or 期初数量 0 and a single blank in the rows of `goods`.
// Returns the closing message.
QString clearLastBalance(db::Database& database, qint64 warehouseId, const std::vector<QString>& goods, bool all);

// The refusals before a run, in order: the column width (a whole number from 1 to 32767), the
// warehouse name, start after end, a start outside today's year. Throws platform::Refusal.
void checkBalanceInputs(
    const QString& columnWidth, const QString& warehouseName, const QDate& start, const QDate& end, const QDate& today);

// The balance page's boxes as typed: the column width, the warehouse name and the key it was picked
// with ("" for a typed name), the period, whether every goods is wanted, and the nine goods boxes
// (each box's text as `name` and the key it was picked with as `code`, "" for a typed text).
struct BalanceInput {
    QString columnWidth;
    QString warehouseName;
    QString warehouseKey;
    QDate start;
    QDate end;
    QDate today;
    bool allGoods = false;
    std::vector<BalanceGoods> boxes;
};

struct BalanceOutcome {
    // The goods columns' width in twips.
    int columnWidth = 0;
    // Nothing when no goods was chosen: no question was asked and nothing was stored.
    std::optional<BalancePlan> plan;
};

// One run of the sheet. The refusals come first, in order: those of checkBalanceInputs, a warehouse
// name without a picked key ("请填写仓库名称"), a filled goods box without a picked key ("物料N：请双击选择
// 物料！"); a goods picked in two boxes is shown once. With goods chosen, `askMode` is asked how to
// end the period; then the figures are read, planned and the roll-forward stored in one
// transaction, so what is shown is what was read in it. Throws platform::Refusal for a refusal and
// db::DbError when the store fails, which leaves every row as it was.
BalanceOutcome runBalanceSheet(
    db::Database& database, const BalanceInput& input, const std::function<BalanceMode()>& askMode);

} // namespace warehouse
