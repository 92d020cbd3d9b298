// A connection to an encrypted file: nothing readable on disk, a wrong key or a damaged file
// failing cleanly and leaving the file as good as it was.
#include "platform/db/Database.h"
#include "platform/Refusal.h"
#include "support/ScratchDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlcipher/sqlite3.h>
#include <unistd.h>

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

// A column's collation is what its table declares, the engine's BINARY where it declares none;
// a column or a table that is not there has none.
TEST_F(DatabaseTest, AColumnsCollationIsTheDeclaredOneAndNoneForWhatIsNotThere)
{
    db::Database& database = scratch.database();
    database.execute(QStringLiteral("CREATE TABLE 名单 (名称 TEXT COLLATE NOCASE, 编号 TEXT)"));
    EXPECT_EQ(database.columnCollation(QStringLiteral("名单"), QStringLiteral("名称")), QStringLiteral("NOCASE"));
    EXPECT_EQ(database.columnCollation(QStringLiteral("名单"), QStringLiteral("编号")), QStringLiteral("BINARY"));
    EXPECT_EQ(database.columnCollation(QStringLiteral("名单"), QStringLiteral("备注")), std::nullopt);
    EXPECT_EQ(database.columnCollation(QStringLiteral("别的"), QStringLiteral("名称")), std::nullopt);
}

TEST_F(DatabaseTest, WrongKeyFailsCleanly)
{
    scratch.database().execute(QStringLiteral("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (7)"));
    EXPECT_THROW(db::Database(scratch.path(), QByteArrayLiteral("wrong")), db::DbError);
    db::Database again(scratch.path(), ScratchDatabase::Key);
    EXPECT_EQ(db::scalar(again, QStringLiteral("SELECT x FROM t"))->toInt(), 7);
}

// A link put at the name of one of a database's files after the program looked at them (or by a
// caller that never looks): the engine itself opens none of its files through a link, so the
// database elsewhere is not opened in its place, the file elsewhere is neither written nor made,
// and the refusal names the link in the program's words, never the engine's "unable to open".
struct EngineLinkCase {
    const char* name;
    const char* suffix; // after the database's name
    bool toAFile; // a link to another database or file; else to a file that is not there
};

class EngineLinkTest : public ::testing::TestWithParam<EngineLinkCase> { };

TEST_P(EngineLinkTest, TheEngineRefusesItAndTheProgramNamesIt)
{
    const EngineLinkCase& row = GetParam();
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(folder.isValid() && elsewhere.isValid());
    const QString path = folder.filePath(QStringLiteral("Vezaz.db"));
    const QString other = elsewhere.filePath(QStringLiteral("other.db"));
    for (const QString& made : { path, other }) {
        db::Database database(made, testsupport::ScratchDatabase::Key);
        database.execute(QStringLiteral("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('%1')").arg(made));
    }
    const QString name = path + QLatin1String(row.suffix);
    const QString target = row.toAFile ? other : elsewhere.filePath(QStringLiteral("made"));
    if (row.suffix[0] == '\0') {
        ASSERT_TRUE(QFile::remove(path));
    }
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()), 0);
    QFile otherFile(other);
    ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
    const QByteArray otherBefore = otherFile.readAll();
    otherFile.close();

    QString refusal = QStringLiteral("<opened>");
    try {
        db::Database database(path, testsupport::ScratchDatabase::Key);
        database.execute(QStringLiteral("INSERT INTO t VALUES ('written')"));
    } catch (const platform::Refusal& refused) {
        refusal = refused.text();
    } catch (const db::DbError& error) {
        refusal = QString::number(error.code()) + QStringLiteral(" / ") + error.message();
    }
    EXPECT_EQ(refusal,
        QStringLiteral("%1 是一个链接，不是本软件自己的文件。本软件不会通过它读写或删除它指向的文件，请把它移走后再试。"
                       "在那之前，程序不会打开数据库。")
            .arg(QDir::toNativeSeparators(name)));
    ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(otherFile.readAll() == otherBefore) << "the database elsewhere was written";
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
        QStringList { QStringLiteral("other.db") })
        << "a file was made where the link leads";
}

const EngineLinkCase EngineLinkCases[] = {
    { "TheDatabaseALinkToAnotherDatabase", "", true },
    { "TheDatabaseALinkToNothing", "", false },
    { "ItsLogALinkToAnotherFile", "-wal", true },
    { "ItsLogALinkToNothing", "-wal", false },
    { "ItsSharedIndexALinkToAnotherFile", "-shm", true },
    { "ItsSharedIndexALinkToNothing", "-shm", false },
};

INSTANTIATE_TEST_SUITE_P(DatabaseFiles, EngineLinkTest, ::testing::ValuesIn(EngineLinkCases),
    [](const ::testing::TestParamInfo<EngineLinkCase>& row) { return std::string(row.param.name); });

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
