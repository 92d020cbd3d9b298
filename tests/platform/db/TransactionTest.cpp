// Transactions: rolled back unless committed, and a nested one rolling back only its own part.
#include "platform/db/Database.h"
#include "support/ScratchDatabase.h"

#include <gtest/gtest.h>

using testsupport::ScratchDatabase;

namespace {

// A table holding one row.
class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database.execute(QStringLiteral("CREATE TABLE people (name TEXT); INSERT INTO people VALUES ('admin')"));
    }
    int rows() { return db::scalar(database, QStringLiteral("SELECT count(*) FROM people"))->toInt(); }

    ScratchDatabase scratch;
    // Refers into scratch, so scratch has to stay declared above it: members are initialised in
    // declaration order.
    db::Database& database = scratch.database();
};

TEST_F(TransactionTest, TransactionRollsBackUnlessCommitted)
{
    {
        // Leaves scope without commit(), so its destructor undoes the delete; the count has to
        // wait for the closing brace.
        db::Transaction tx(database);
        db::exec(database, QStringLiteral("DELETE FROM people"));
    }
    EXPECT_EQ(rows(), 1);
}

TEST_F(TransactionTest, NestedTransactionRollsBackOnlyItsOwnPart)
{
    db::Transaction outer(database);
    db::exec(database, QStringLiteral("INSERT INTO people (name) VALUES ('a')"));
    {
        db::Transaction inner(database);
        db::exec(database, QStringLiteral("INSERT INTO people (name) VALUES ('b')"));
    }
    outer.commit();
    // The rows admin and a remain: 3 would mean b was kept, 1 that the inner rollback took a with
    // it.
    EXPECT_EQ(rows(), 2);
}

} // namespace
