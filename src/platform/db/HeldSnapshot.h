#pragma once

#include "platform/db/Database.h"

#include <functional>
#include <memory>
#include <optional>

namespace db {

// A connection of its own holding a read transaction open, so that everything read through it is
// the database as it stood at the first read, whatever others change meanwhile. An open read
// transaction keeps the file in use, so every snapshot alive in the process gives way when the
// program is about to take the file to itself (releaseHeldSnapshots): it rolls its transaction
// back and closes its connection, and reads from then on through `afterRelease` (the shared
// connection, as they would without a snapshot). Constructed, used and destroyed on the thread of
// the windows. Throws DbError from the constructor.
class HeldSnapshot {
public:
    HeldSnapshot(std::unique_ptr<Database> connection, std::function<Database&()> afterRelease);
    ~HeldSnapshot();
    HeldSnapshot(const HeldSnapshot&) = delete;
    HeldSnapshot& operator=(const HeldSnapshot&) = delete;

    // The snapshot's connection, or once it has been released what `afterRelease` gives.
    Database& database() const;
    // Whether it still reads its own moment.
    bool held() const { return m_connection != nullptr; }

private:
    friend void releaseHeldSnapshots();
    // Ends the transaction, then the connection. Never throws.
    void release();

    std::unique_ptr<Database> m_connection;
    std::optional<Transaction> m_transaction;
    std::function<Database&()> m_afterRelease;
};

// Releases every held snapshot of the process. Called before the shared connection closes for a
// compaction or a restore, so that no read transaction keeps the file busy. Never throws.
void releaseHeldSnapshots();

} // namespace db
