#include "platform/db/ModuleMain.h"

db::Database& appDb()
{
    if (!AppConnection)
        throw db::DbError(21, QStringLiteral("数据库连接尚未打开"));
    return *AppConnection;
}

bool hasAdvancedRights(const QString& rights) { return rights == AdvancedRights || rights == QLatin1String("admin"); }
