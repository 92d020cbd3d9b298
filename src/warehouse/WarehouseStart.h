#pragma once

// What the warehouse window reads when it opens: its caption, the default warehouse, the bill of
// materials' item names and the stock-count reminder; and the rights that gate its buttons. Each
// read throws db::DbError when its statement cannot run; the window passes such a step over and
// goes on with the next. No widgets here.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Database;
}

namespace warehouse {

// The design caption, kept while the settings hold no caption prefix.
inline const QString DesignCaption = QStringLiteral("仓库管理模块");

// "<prefix>仓库管理系统" from the Basic_User row '96' (a NULL value as ""); nothing without the row.
std::optional<QString> windowCaption(db::Database& database);
// The default warehouse's name, the Basic_User row '98'; nothing without the row.
std::optional<QString> defaultWarehouseName(db::Database& database);
// The configured items of the bills of materials, in name order.
QStringList bomItemNames(db::Database& database);

// Whether a warehouse with the count period `period` is due for a stock count on `today`: from the
// 23rd of every month ("按月"), of the quarter's last month ("按季"), of June and December
// ("按半年"), of December ("按每年"); never for "随机", an empty or any other text.
bool stockCountDue(const QString& period, const QDate& today);
// "最近需要实盘仓库啦！" and "<name> ，" for each due warehouse in 编号 order, or "" when none is due.
QString stockCountReminder(db::Database& database, const QDate& today);

// The label above the stock alert choices, naming the warehouse in the warehouse box.
QString stockAlertCaption(const QString& warehouseName);

// Rights, compared exactly as stored: only "高级用户" opens the warehouse settings; "高级用户" or
// "admin" counts for the stock-count and register buttons.
bool canOpenWarehouseSettings(const QString& rights);
bool canEditRegisters(const QString& rights);

} // namespace warehouse
