// Password hashing at the least work factor for the tests, and the program's own where a test proves it.
#pragma once

#include "platform/accounts/PasswordHash.h"

#include <QString>
#include <gtest/gtest.h>

namespace db {
class Database;
}

namespace testsupport {

// Every test program hashes passwords with the least work factor argon2id allows (one pass over
// 8 KiB), so the fresh database each test makes, and each login it tries, costs next to nothing.
inline constexpr accounts::WorkFactor TestWorkFactor { 1, 8 };

// The program's own work factor for the life of this object, for the tests that prove it.
class WithProductionWorkFactor {
public:
    WithProductionWorkFactor() { accounts::setWorkFactor(accounts::ProductionWorkFactor); }
    ~WithProductionWorkFactor() { accounts::setWorkFactor(TestWorkFactor); }
    WithProductionWorkFactor(const WithProductionWorkFactor&) = delete;
    WithProductionWorkFactor& operator=(const WithProductionWorkFactor&) = delete;
};

// The first row of user `name` in `database` holds a hash of `password`, never the text.
::testing::AssertionResult storesPassword(db::Database& database, const QString& name, const QString& password);

} // namespace testsupport
