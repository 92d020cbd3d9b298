// The session's shared connection: taken, closed around a restore, and the file it named kept.
#include "platform/db/Session.h"

#include "platform/db/DbError.h"
#include "support/ScratchDatabase.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A restore closes the shared connection, replaces the file and opens it again by the name the
// session kept; every window's own connection opens that name meanwhile. So closing forgets the
// connection, never the file.
TEST(SessionTest, ClosingTheConnectionKeepsTheFileItOpened)
{
    testsupport::ScratchDatabase first;
    testsupport::ScratchDatabase second;
    platform::Session session;
    EXPECT_TRUE(session.connectionString().isEmpty());
    EXPECT_FALSE(session.connectionOpened());

    session.adoptConnection(std::make_unique<db::Database>(first.path(), testsupport::ScratchDatabase::Key));
    EXPECT_EQ(session.connectionString(), first.path());
    EXPECT_EQ(session.database().path(), first.path());

    session.closeConnection();
    EXPECT_EQ(session.connectionString(), first.path());
    EXPECT_FALSE(session.connectionOpened());
    EXPECT_THROW(session.database(), db::DbError);

    session.adoptConnection(std::make_unique<db::Database>(second.path(), testsupport::ScratchDatabase::Key));
    EXPECT_EQ(session.connectionString(), second.path());
    EXPECT_EQ(session.database().path(), second.path());
}

} // namespace
