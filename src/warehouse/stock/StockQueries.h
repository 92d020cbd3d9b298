#pragma once

// The lists of the stock page: one warehouse's stock narrowed by goods filters and a quantity
// comparison, every goods' stock summed over all warehouses, and the four stock alerts. Each list is
// one bound statement on the database it is given (the live one, or a backup opened as history
// database) and comes back as texts for the grid. The default warehouse is stored here too.
// Throws platform::Refusal for input the lists cannot take, db::DbError when a statement fails.
// No widgets here.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace warehouse {

inline const QString StockNoticeTitle = QStringLiteral("操作结果提示");
inline const QString NoWarehouseNameText = QStringLiteral("请选择仓库名称!");
inline const QString UnknownWarehouseText = QStringLiteral("现数据库中还未有仓库信息,请您新增仓库!");

// A list for the grid: the heading row, the column widths in twips and the data rows' texts,
// row after row. `centred` lists centre every cell; the others centre only the heading row.
struct StockList {
    QStringList headers;
    std::vector<int> widths;
    QStringList cells;
    bool centred = false;

    int rowCount() const { return headers.isEmpty() ? 0 : int(cells.size() / headers.size()); }
    QStringList row(int index) const { return cells.mid(index * headers.size(), headers.size()); }
};

// The goods filters of the single-warehouse list. Empty texts restrict nothing; "%" and "_" in a
// text are wildcards of the match.
struct StockFilter {
    QString name {};
    QString category {};
    QString specification {};
    // One of ">", "<", "=", ">=", "<=" or "无限制", and the value it compares the stock with.
    QString comparison = QStringLiteral("无限制");
    QString quantity {};
};

// The radios of the alert frame, by their index.
enum class StockAlert { ZeroStock = 0, AtMinimum = 1, AtMaximum = 2, AtReorderPoint = 3 };

// The quantity condition a filter asks for, or nothing for "无限制" or an empty value. Any other
// sign, or a value that is no number, is refused before a statement runs.
struct QuantityCondition {
    QString comparison;
    qint64 units = 0;
};
std::optional<QuantityCondition> quantityCondition(const StockFilter& filter);
// The same rule for any comparison filter; `what` names the box in the refusals ("存放数量的比较只能
// 选 …", "存放数量必须是数字!").
std::optional<QuantityCondition> comparisonCondition(
    const QString& comparison, const QString& value, const QString& what);

// A warehouse as the warehouse boxes offer it: its name, with its 编号 kept beside it, since two
// warehouses may have one name.
struct WarehouseEntry {
    qint64 id = 0;
    QString name;
};
// The warehouses the boxes offer, in the order they were registered.
std::vector<WarehouseEntry> warehouseEntries(db::Database& database);

// The 编号 of the warehouse named exactly `name`, or nothing when no warehouse has that name. Of
// several of that name, the one numbered `chosen` (the entry the shop chose), else the first.
std::optional<qint64> warehouseIdByName(
    db::Database& database, const QString& name, std::optional<qint64> chosen = std::nullopt);

// The heading rows and widths of the lists, without rows: what the grid shows after its reset.
StockList singleWarehouseLayout();
StockList totalsLayout();
StockList alertLayout(StockAlert alert);

// The stock rows of warehouse `warehouseId` that pass `filter`, 9 columns, every cell centred.
StockList singleWarehouseStock(db::Database& database, qint64 warehouseId, const StockFilter& filter);
// Every goods by code with its stock summed over all warehouses ("0" without stock), 8 columns.
StockList stockTotals(db::Database& database);
// The goods of warehouse `warehouseId` that need attention: with no stock row there, or (for goods
// with safety stock only) at or below the minimum, at or above the maximum, at or below the
// reorder point.
StockList stockAlerts(db::Database& database, qint64 warehouseId, StockAlert alert);

// Stores `name` as the warehouse the window opens on, replacing the former default in one
// transaction. An empty name is refused with "请选择仓库名称!".
void setDefaultWarehouse(db::Database& database, const QString& name);

} // namespace warehouse
