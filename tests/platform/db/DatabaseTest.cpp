// A connection to an encrypted file: nothing readable on disk, a wrong key or a damaged file
// failing cleanly and leaving the file as good as it was.
#include "platform/db/Database.h"
#include "support/ScratchDatabase.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <sqlcipher/sqlite3.h>

using testsupport::ScratchDatabase;

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    ScratchDatabase scratch;
};

TEST_F(DatabaseTest, FileOnDiskIsEncrypted)
{
    scratch.database().execute(QStringLiteral("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('plain words')"));
    QFile file(scratch.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("plain words"));
}

TEST_F(DatabaseTest, WrongKeyFailsCleanly)
{
    scratch.database().execute(QStringLiteral("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (7)"));
    EXPECT_THROW(db::Database(scratch.path(), QByteArrayLiteral("wrong")), db::DbError);
    db::Database again(scratch.path(), ScratchDatabase::Key);
    EXPECT_EQ(db::scalar(again, QStringLiteral("SELECT x FROM t"))->toInt(), 7);
}

TEST_F(DatabaseTest, DamagedFileFailsWithEngineMessage)
{
    const QString path = scratch.folder() + QStringLiteral("/damaged.db");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    try {
        db::Database database(path, ScratchDatabase::Key);
        FAIL() << "a damaged file opened";
    } catch (const db::DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

// A file of about 600 pages, read with a connection whose own cache holds ten.
class WidePageCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db().execute(QStringLiteral("CREATE TABLE t (x BLOB);"
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                                    " INSERT INTO t SELECT randomblob(1000) FROM n;"
                                    "PRAGMA cache_size=10"));
    }
    db::Database& db() { return scratch.database(); }
    int64_t pragma(const char* name) { return db::scalar(db(), QString::fromUtf8(name))->toLongLong(); }
    int64_t fileKiB() { return pragma("PRAGMA page_count") * db().pageSize() / 1024; }
    // The bytes the connection's page cache holds now.
    int64_t cacheUsed()
    {
        int used = 0;
        int highest = 0;
        sqlite3_db_status(db().handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
        return used;
    }
    void readAll() { db::scalar(db(), QStringLiteral("SELECT sum(length(x)) FROM t")); }

    ScratchDatabase scratch;
};

TEST_F(WidePageCacheTest, HoldsTheWholeFileThenDropsItWhenItGoes)
{
    ASSERT_GT(fileKiB(), 2000);
    {
        db::WidePageCache wide(db());
        EXPECT_EQ(pragma("PRAGMA cache_size"), -fileKiB());
        readAll();
        EXPECT_GT(cacheUsed(), fileKiB() * 1024 * 9 / 10) << "every page is kept";
    }
    EXPECT_EQ(pragma("PRAGMA cache_size"), 10);
    EXPECT_LT(cacheUsed(), 20 * db().pageSize()) << "the pages beyond the own size are dropped";
}

// The raise stops at its bound and never lowers a cache already larger.
TEST_F(WidePageCacheTest, StopsAtItsBoundAndNeverLowers)
{
    {
        db::WidePageCache bounded(db(), 100);
        EXPECT_EQ(pragma("PRAGMA cache_size"), -100);
    }
    db().execute(QStringLiteral("PRAGMA cache_size=-1000000"));
    {
        db::WidePageCache wide(db());
        EXPECT_EQ(pragma("PRAGMA cache_size"), -1000000);
    }
    EXPECT_EQ(pragma("PRAGMA cache_size"), -1000000);
}

// Two pages open on one connection, closed in the order they were opened: the cache stays wide
// until the last goes, then the connection's own size is back.
TEST_F(WidePageCacheTest, TheLastToGoPutsBackTheOwnSize)
{
    auto first = std::make_unique<db::WidePageCache>(db(), 100);
    auto second = std::make_unique<db::WidePageCache>(db());
    EXPECT_EQ(pragma("PRAGMA cache_size"), -fileKiB());
    first.reset();
    EXPECT_EQ(pragma("PRAGMA cache_size"), -fileKiB());
    second.reset();
    EXPECT_EQ(pragma("PRAGMA cache_size"), 10);
}

// An import's small cache while a balance page holds the wide one, each going first in turn: the
// latest alive is in force, and the connection's own size comes back after the last.
TEST_F(WidePageCacheTest, AnImportsSmallCacheAndTheWideOneGoInEitherOrder)
{
    for (const bool wideGoesFirst : { true, false }) {
        SCOPED_TRACE(wideGoesFirst ? "the wide one goes first" : "the small one goes first");
        auto wide = std::make_unique<db::WidePageCache>(db());
        auto small = std::make_unique<db::PageCacheLimit>(db(), 64);
        EXPECT_EQ(pragma("PRAGMA cache_size"), -64);
        if (wideGoesFirst) {
            wide.reset();
            EXPECT_EQ(pragma("PRAGMA cache_size"), -64);
        } else {
            small.reset();
            EXPECT_EQ(pragma("PRAGMA cache_size"), -fileKiB());
        }
        wide.reset();
        small.reset();
        EXPECT_EQ(pragma("PRAGMA cache_size"), 10);
    }
}

} // namespace
