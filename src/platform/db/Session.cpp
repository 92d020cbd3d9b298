#include "platform/db/Session.h"

#include "platform/db/DbError.h"

namespace platform {

db::Database& Session::database() const
{
    if (!connection)
        throw db::DbError(21, QStringLiteral("数据库连接尚未打开"));
    return *connection;
}

void Session::adoptConnection(std::unique_ptr<db::Database> database)
{
    connectionString = database->path();
    connection = std::move(database);
    connectionOpened = true;
}

void Session::closeConnection()
{
    connection.reset();
    connectionOpened = false;
}

void Session::signIn(const QString& name, const QString& rights)
{
    userName = name;
    userRights = rights;
}

void Session::setDocBackColor(qint64 colour) { docBackColor = colour; }

} // namespace platform
