// The session's shared connection: taken, closed around a restore, and the file it named kept.
#include "platform/db/Session.h"

#include "platform/db/DbError.h"
#include "platform/db/HeldSnapshot.h"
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

// A snapshot reads the moment of its first read until the shared connection closes (a compaction or
// a restore is about to take the file); from then on it reads through the shared connection, as it
// is once open again.
TEST(SessionTest, ClosingTheConnectionReleasesHeldSnapshots)
{
    const QString count = QStringLiteral("SELECT count(*) FROM listed");
    testsupport::ScratchDatabase file;
    platform::Session session;
    session.adoptConnection(std::make_unique<db::Database>(file.path(), testsupport::ScratchDatabase::Key));
    session.database().execute(QStringLiteral("CREATE TABLE listed (x); INSERT INTO listed VALUES (1)"));
    db::HeldSnapshot snapshot(std::make_unique<db::Database>(file.path(), testsupport::ScratchDatabase::Key),
        [&session]() -> db::Database& { return session.database(); });
    session.database().execute(QStringLiteral("INSERT INTO listed VALUES (2)"));
    EXPECT_EQ(db::scalar(snapshot.database(), count)->toInt(), 1);

    session.closeConnection();
    EXPECT_FALSE(snapshot.held());
    EXPECT_THROW(snapshot.database(), db::DbError);

    session.adoptConnection(std::make_unique<db::Database>(file.path(), testsupport::ScratchDatabase::Key));
    EXPECT_EQ(&snapshot.database(), &session.database());
    EXPECT_EQ(db::scalar(snapshot.database(), count)->toInt(), 2);
}

} // namespace
