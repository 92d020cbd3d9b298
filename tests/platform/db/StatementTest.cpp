// Prepared statements: a bound value is only ever a value, and text is stored as its UTF-8 bytes.
#include "platform/db/Database.h"
#include "support/ScratchDatabase.h"

#include <gtest/gtest.h>

using testsupport::ScratchDatabase;

namespace {

// Runs prepared statements on a ScratchDatabase built anew for each test, as GoogleTest makes a
// new fixture object every time. One test binds text shaped like SQL, the other compares stored
// bytes with the expected UTF-8.
class StatementTest : public ::testing::Test {
protected:
    ScratchDatabase scratch;
    db::Database& database = scratch.database();
};

TEST_F(StatementTest, BoundTextIsNeverSql)
{
    database.execute(QStringLiteral("CREATE TABLE people (name TEXT); INSERT INTO people VALUES ('admin')"));
    // Spliced between quotes this would read name = '' or ''='', true for every row; bound, it
    // matches only the row holding this exact text.
    const QString name = QStringLiteral("' or ''='");
    db::exec(database, QStringLiteral("INSERT INTO people (name) VALUES (?)"), { name });
    EXPECT_EQ(db::scalar(database, QStringLiteral("SELECT count(*) FROM people"))->toInt(), 2);
    EXPECT_EQ(
        db::scalar(database, QStringLiteral("SELECT name FROM people WHERE name = ?"), { name })->toString(), name);
}

TEST_F(StatementTest, BoundTextIsStoredAsUtf8WhateverItsLength)
{
    struct Case {
        QString bound;
        QByteArray stored; // the bytes the engine keeps
    };
    // 地 takes three bytes, so the long cases expect 768 and 771 bytes; the emoji is two QChars but
    // four bytes.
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
        // One bind fills both uses of ?1. typeof tells text from NULL, which the empty bytes of
        // the first two cases could not.
        db::Statement statement = database.prepare(QStringLiteral("SELECT typeof(?1), CAST(?1 AS BLOB)"));
        statement.bind(1, c.bound);
        ASSERT_TRUE(statement.step());
        EXPECT_EQ(statement.columnText(0), QStringLiteral("text")) << c.bound.size();
        EXPECT_EQ(statement.columnBlob(1), c.stored) << c.bound.size();
    }
}

} // namespace
