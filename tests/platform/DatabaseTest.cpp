// The database layer: encrypted on disk, a wrong key failing cleanly, bound values, transactions.
#include "platform/db/Database.h"
#include "platform/Nz.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Settings.h"
#include "support/AppFixture.h"
#include "support/Passwords.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::AppFixture;

// Tests the database layer on the fixture's freshly created database, from the raw file through
// opening, binding and transactions up to the settings built on them. Expected counts include the
// one admin row a new database starts with, so inserting a single user gives 2. Failures are
// expected as DbError, and the Nz conversions at the end need no database.
class DatabaseTest : public AppFixture { };

TEST_F(DatabaseTest, FileOnDiskIsEncrypted)
{
    QFile file(db::databasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An unencrypted SQLite file starts with this text plus a zero byte, 16 bytes in all, which is
    // why 16 are read.
    EXPECT_FALSE(file.read(16).startsWith("SQLite format 3"));
}

TEST_F(DatabaseTest, WrongKeyFailsCleanly)
{
    EXPECT_THROW(db::Database(db::databasePath(), QByteArrayLiteral("wrong")), db::DbError);
    // The same file opens through the application's own route, so the failure above comes from the
    // key and not from the file.
    EXPECT_NO_THROW(db::openOtherConnection(db::databasePath()));
}

TEST_F(DatabaseTest, DamagedFileFailsWithEngineMessage)
{
    const QString path = home() + QStringLiteral("/damaged.db");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    // Closing writes out the buffered bytes, so the open below meets the full 4096 bytes of damage
    // and not an empty file.
    file.close();
    try {
        db::openOtherConnection(path);
        FAIL() << "a damaged file opened";
    } catch (const db::DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST_F(DatabaseTest, FreshDatabaseHoldsAdminUser)
{
    auto st = appDb().prepare(QStringLiteral("SELECT 用户名, 用户密码, 用户权限 FROM 用户管理"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnText(0), QStringLiteral("admin"));
    EXPECT_TRUE(testsupport::storesPassword(appDb(), QStringLiteral("admin"), QString()));
    EXPECT_EQ(st.columnText(2), QStringLiteral("高级用户"));
    // No second row: admin is the only user in a new database.
    EXPECT_FALSE(st.step());
}

TEST_F(DatabaseTest, BoundTextIsNeverSql)
{
    // Pasted between quotes, this would turn the condition into 用户名 = '' or ''='', which is true
    // for every row. Bound, it is just an odd name that is stored and found again unchanged.
    const QString name = QStringLiteral("' or ''='");
    db::exec(appDb(), QStringLiteral("INSERT INTO 用户管理 (用户名) VALUES (?)"), { name });
    EXPECT_EQ(db::scalar(appDb(), QStringLiteral("SELECT count(*) FROM 用户管理"))->toInt(), 2);
    EXPECT_EQ(db::scalar(appDb(), QStringLiteral("SELECT 用户名 FROM 用户管理 WHERE 用户名 = ?"), { name })->toString(),
        name);
}

TEST_F(DatabaseTest, BoundTextIsStoredAsUtf8WhateverItsLength)
{
    struct Case {
        QString bound;
        QByteArray stored; // the bytes the engine keeps
    };
    // A null string has to arrive as empty text, not as SQL NULL. The emoji is two UTF-16 units
    // but four bytes, and the runs of 256 and 257 characters, 768 and 771 bytes, check that no
    // text is cut or altered on either side of that length.
    const Case cases[] = {
        { QString(), QByteArray() },
        { QStringLiteral(""), QByteArray() },
        { QStringLiteral("收货人 abc"), QStringLiteral("收货人 abc").toUtf8() },
        { QString::fromUtf8("😀"), QByteArray("\xF0\x9F\x98\x80") },
        { QString(256, QChar(u'地')), QString(256, QChar(u'地')).toUtf8() },
        { QString(257, QChar(u'地')), QString(257, QChar(u'地')).toUtf8() },
        // A lone surrogate is no character: it is kept as "?".
        { QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), QByteArray("a?b") },
    };
    for (const Case& c : cases) {
        // ?1 appears twice but is bound once. typeof shows the type the engine received, and the
        // cast to BLOB gives its bytes without decoding them back into a QString.
        db::Statement statement = appDb().prepare(QStringLiteral("SELECT typeof(?1), CAST(?1 AS BLOB)"));
        statement.bind(1, c.bound);
        ASSERT_TRUE(statement.step());
        EXPECT_EQ(statement.columnText(0), QStringLiteral("text")) << c.bound.size();
        EXPECT_EQ(statement.columnBlob(1), c.stored) << c.bound.size();
    }
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted)
{
    {
        // Leaves the block without commit(), so its destructor undoes the delete and the admin row
        // is back.
        db::Transaction tx(appDb());
        db::exec(appDb(), QStringLiteral("DELETE FROM 用户管理"));
    }
    EXPECT_EQ(db::scalar(appDb(), QStringLiteral("SELECT count(*) FROM 用户管理"))->toInt(), 1);
}

TEST_F(DatabaseTest, NestedTransactionRollsBackOnlyItsOwnPart)
{
    db::Transaction outer(appDb());
    db::exec(appDb(), QStringLiteral("INSERT INTO 用户管理 (用户名) VALUES ('a')"));
    {
        // Ends uncommitted inside the open outer transaction. Only 'b' is undone; 'a' stays and is
        // committed with the outer one, which gives admin and 'a', a count of 2.
        db::Transaction inner(appDb());
        db::exec(appDb(), QStringLiteral("INSERT INTO 用户管理 (用户名) VALUES ('b')"));
    }
    outer.commit();
    EXPECT_EQ(db::scalar(appDb(), QStringLiteral("SELECT count(*) FROM 用户管理"))->toInt(), 2);
}

TEST_F(DatabaseTest, SettingIsReplacedNotDuplicated)
{
    using db::SettingsTable;
    // A setting never written reads as no value, so callers must test the result before
    // dereferencing it.
    EXPECT_FALSE(db::readSetting(appDb(), SettingsTable::Basic_beiyong, QStringLiteral("97")));
    db::replaceSetting(appDb(), SettingsTable::Basic_beiyong, QStringLiteral("97"), QStringLiteral("0"));
    db::replaceSetting(appDb(), SettingsTable::Basic_beiyong, QStringLiteral("97"), QStringLiteral("1"));
    EXPECT_EQ(*db::readSetting(appDb(), SettingsTable::Basic_beiyong, QStringLiteral("97")), QStringLiteral("1"));
    // Two writes under the same key leave one row holding the later value; a plain insert would
    // have left two.
    EXPECT_EQ(db::scalar(appDb(), QStringLiteral("SELECT count(*) FROM Basic_beiyong"))->toInt(), 1);
    db::replaceSetting(appDb(), SettingsTable::Basic_Basic, QStringLiteral("888"), QStringLiteral("255"));
    // The last argument, 1, differs from the stored 255, so a result of 255 can only come from the
    // stored text.
    EXPECT_EQ(db::readColorSetting(appDb(), SettingsTable::Basic_Basic, QStringLiteral("888"), 1), 255);
}

TEST(Nz, NullAndNumbers)
{
    // The two differ on null: NzStr gives empty text, NzNumStr gives "0". A whole double such as
    // 12.0 comes out as "12", without a decimal part.
    EXPECT_EQ(NzStr(QVariant()), QString());
    EXPECT_EQ(NzNumStr(QVariant()), QStringLiteral("0"));
    EXPECT_EQ(NzStr(QVariant(12)), QStringLiteral("12"));
    EXPECT_EQ(NzNumStr(QVariant(12.0)), QStringLiteral("12"));
    EXPECT_EQ(NzStr(QVariant(QStringLiteral("x"))), QStringLiteral("x"));
}
