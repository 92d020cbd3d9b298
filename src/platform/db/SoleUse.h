#pragma once

#include "platform/db/Database.h"

namespace db {

// While one lives, the process lets go of the locks it keeps on the connection's file for other
// programs (KeptLocks.h), so that the connection can take the file to itself: leave the write-ahead
// log (PRAGMA journal_mode=DELETE), VACUUM. At its end they come back if the connection reads in
// log mode again. It must end before its connection closes.
class SoleUse {
public:
    explicit SoleUse(Database& connection);
    ~SoleUse();
    SoleUse(const SoleUse&) = delete;
    SoleUse& operator=(const SoleUse&) = delete;

private:
    Database& m_connection;
};

} // namespace db
