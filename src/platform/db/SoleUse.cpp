#include "platform/db/SoleUse.h"

#include "platform/db/KeptLocks.h"

namespace db {

SoleUse::SoleUse(Database& connection)
    : m_connection(connection)
{
    KeptLocks::letGo(&m_connection);
}

SoleUse::~SoleUse()
{
    // The read maps the -shm file the engine made anew on coming back to the log.
    bool inLogMode = false;
    try {
        m_connection.execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        inLogMode = scalar(m_connection, QStringLiteral("PRAGMA journal_mode")).value_or(QVariant()).toString()
            == QLatin1String("wal");
    } catch (const DbError&) {
        // A connection that cannot read leaves the file as the engine alone marks it.
    }
    KeptLocks::retake(&m_connection, inLogMode);
}

} // namespace db
