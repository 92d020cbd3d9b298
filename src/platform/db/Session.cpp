#include "platform/db/Session.h"

#include "platform/db/DbError.h"

namespace platform {

db::Database& Session::database() const
{
    if (!connection)
        throw db::DbError(21, QStringLiteral("数据库连接尚未打开"));
    return *connection;
}

} // namespace platform
