/*
 * Reads a few settings and lists from the database for the warehouse window, and decides from
 * plain values whether a stock count is due and which rights open a button; it writes nothing.
 */
#include "warehouse/WarehouseStart.h"

#include "platform/accounts/Rights.h"
#include "platform/db/Database.h"
#include "platform/db/Settings.h"

namespace warehouse {

std::optional<QString> windowCaption(db::Database& database)
{
    const std::optional<QString> prefix
        = db::readSetting(database, db::SettingsTable::Basic_User, QStringLiteral("96"));
    if (!prefix)
        return std::nullopt;
    return *prefix + QStringLiteral("仓库管理系统");
}

std::optional<QString> defaultWarehouseName(db::Database& database)
{
    return db::readSetting(database, db::SettingsTable::Basic_User, QStringLiteral("98"));
}

QStringList bomItemNames(db::Database& database)
{
    QStringList names;
    db::Statement query
        = database.prepare(QStringLiteral("SELECT 产品半成品名称 FROM 产品半成品 ORDER BY 产品半成品名称"));
    while (query.step())
        names << query.columnText(0);
    return names;
}

bool stockCountDue(const QString& period, const QDate& today)
{
    // The day is tested before the period, so on the 22nd nothing is due, and from the 23rd to the
    // end of the month the period decides.
    if (today.day() < 23)
        return false;
    const int month = today.month();
    if (period == QStringLiteral("按月"))
        return true;
    if (period == QStringLiteral("按季"))
        return month % 3 == 0;
    // Months 3, 6, 9 and 12 leave no remainder, so 23 September is due and 23 October is not.
    if (period == QStringLiteral("按半年"))
        return month == 6 || month == 12;
    if (period == QStringLiteral("按每年"))
        return month == 12;
    return false;
}

QString stockCountReminder(db::Database& database, const QDate& today)
{
    QString due;
    db::Statement query = database.prepare(QStringLiteral("SELECT 仓库名称, 提醒日期 FROM 仓库 ORDER BY 编号"));
    while (query.step()) {
        // `due` collects names only; the lead sentence is added at the end, so that no due
        // warehouse gives an empty text and not a bare heading.
        if (stockCountDue(query.columnText(1), today))
            due += query.columnText(0) + QStringLiteral(" ，");
    }
    return due.isEmpty() ? QString() : QStringLiteral("最近需要实盘仓库啦！") + due;
}

QString stockAlertCaption(const QString& warehouseName)
{
    return QStringLiteral("点击以下三选项，可得您所选择：         ") + warehouseName + QStringLiteral(" 的清单表");
}

bool canOpenWarehouseSettings(const QString& rights) { return rights == accounts::AdvancedRights; }

bool canEditRegisters(const QString& rights) { return accounts::hasAdvancedRights(rights); }

} // namespace warehouse
