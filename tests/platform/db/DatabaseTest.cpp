// A connection to an encrypted file: nothing readable on disk, a wrong key or a damaged file
// failing cleanly and leaving the file as good as it was.
#include "platform/db/Database.h"
#include "support/ScratchDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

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

} // namespace
