#include "platform/db/SoleUse.h"

#include <optional>

namespace db {

SoleUse::SoleUse(Database& connection)
    : m_connection(connection)
{
    if (m_connection.m_keptLocks)
        m_connection.m_keptLocks->letGo();
}

SoleUse::~SoleUse()
{
    if (!m_connection.m_keptLocks)
        return;
    // The read maps the -shm file the engine made anew on coming back to the log.
    std::optional<bool> inLogMode;
    try {
        inLogMode = m_connection.readsInLogMode();
    } catch (const DbError&) {
        // Unknown for now: the kept locks say so and ask again at the connection's next statement.
    }
    m_connection.m_keptLocks->retake(inLogMode);
}

} // namespace db
