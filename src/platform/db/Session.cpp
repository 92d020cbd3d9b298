#include "platform/db/Session.h"

#include "platform/db/DbError.h"
#include "platform/db/HeldSnapshot.h"

namespace platform {

db::Database& Session::database() const
{
    if (!m_connection)
        throw db::DbError(21, QStringLiteral("数据库连接尚未打开"));
    return *m_connection;
}

void Session::adoptConnection(std::unique_ptr<db::Database> database)
{
    m_connectionString = database->path();
    m_connection = std::move(database);
}

void Session::closeConnection()
{
    // A list's snapshot holds a read transaction that would keep the file busy for the compaction
    // or restore that follows; its reads go through this connection once it is open again.
    db::releaseHeldSnapshots();
    m_connection.reset();
}

void Session::signIn(const QString& name, const QString& rights)
{
    m_userName = name;
    m_userRights = rights;
}

void Session::setVersionCheckOnStart(bool check) { m_versionCheckOnStart = check; }

} // namespace platform
