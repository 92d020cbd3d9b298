#include "platform/db/HeldSnapshot.h"

#include <vector>

namespace db {

namespace {

    // The snapshots alive, each added by its constructor and taken out by its destructor.
    std::vector<HeldSnapshot*>& heldSnapshots()
    {
        static std::vector<HeldSnapshot*> held;
        return held;
    }

} // namespace

HeldSnapshot::HeldSnapshot(std::unique_ptr<Database> connection, std::function<Database&()> afterRelease)
    : m_connection(std::move(connection))
    , m_afterRelease(std::move(afterRelease))
{
    m_transaction.emplace(*m_connection, Transaction::Lock::Deferred);
    // BEGIN reads nothing yet; the snapshot is the moment of the first read.
    Statement first = m_connection->prepare(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    first.step();
    heldSnapshots().push_back(this);
}

HeldSnapshot::~HeldSnapshot()
{
    std::erase(heldSnapshots(), this);
    release();
}

Database& HeldSnapshot::database() const
{
    if (m_connection)
        return *m_connection;
    return m_afterRelease();
}

void HeldSnapshot::release()
{
    // Never committed: it only reads. The rollback does not throw (Transaction's destructor).
    m_transaction.reset();
    m_connection.reset();
}

void releaseHeldSnapshots()
{
    for (HeldSnapshot* snapshot : heldSnapshots())
        snapshot->release();
}

} // namespace db
