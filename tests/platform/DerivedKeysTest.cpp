// The database key stretched once per run: later connections open without stretching, read and
// write what the first wrote, a wrong passphrase is refused as before, and the files stay what the
// sqlcipher shell reads with the passphrase.

#include "platform/db/DerivedKeys.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"
#include "support/AppFixture.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using testsupport::AppFixture;

namespace {

// What the sqlcipher shell (an engine of its own, Debian package sqlcipher) prints for `script`
// run on the file at `path` after "PRAGMA key" with `passphrase` and nothing else about the key:
// the stretching it does is its own default, the format's.
QString shellOutput(const QString& path, const QByteArray& passphrase, const QByteArray& script)
{
    QProcess shell;
    shell.start(QStringLiteral("/usr/bin/sqlcipher"), { path });
    if (!shell.waitForStarted())
        return QStringLiteral("(the sqlcipher shell is missing: apt-get install sqlcipher)");
    shell.write("PRAGMA key = '" + passphrase + "';\n" + script);
    shell.closeWriteChannel();
    shell.waitForFinished(60000);
    return QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError()).trimmed();
}

// Opens the file and closes it again at once: what the tests count is the key work of an open.
void openAndClose(const QString& path, const QByteArray& key, db::Database::Mode mode = db::Database::Mode::ReadWrite)
{
    const db::Database opened(path, key, mode);
}

QByteArray firstBytes(const QString& path, int count)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
}

} // namespace

class DerivedKeysTest : public AppFixture {
protected:
    QString path(const char* name) const { return home() + QLatin1Char('/') + QLatin1String(name); }
};

TEST_F(DerivedKeysTest, SecondConnectionOpensWithoutStretchingAndSharesTheData)
{
    const int stretched = db::keyDerivations();
    const auto second = db::openOtherConnection(db::databasePath());
    EXPECT_EQ(db::keyDerivations(), stretched);

    db::exec(db(), QStringLiteral("CREATE TABLE 记录 (内容 TEXT)"));
    db::exec(db(), QStringLiteral("INSERT INTO 记录 VALUES (?)"), { QStringLiteral("第一个连接写的") });
    EXPECT_EQ(
        db::scalar(*second, QStringLiteral("SELECT 内容 FROM 记录"))->toString(), QStringLiteral("第一个连接写的"));
    db::exec(*second, QStringLiteral("UPDATE 记录 SET 内容 = ?"), { QStringLiteral("第二个连接改的") });
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT 内容 FROM 记录"))->toString(), QStringLiteral("第二个连接改的"));

    const auto reader = db::openOtherConnection(db::databasePath(), db::Database::Mode::ReadOnly);
    EXPECT_EQ(db::keyDerivations(), stretched);
}

TEST_F(DerivedKeysTest, EachFileIsStretchedOnceUntilTheKeysAreForgotten)
{
    const int stretched = db::keyDerivations();
    db::Database(path("one.db"), db::databaseKey()).execute(QStringLiteral("CREATE TABLE t (a)"));
    EXPECT_EQ(db::keyDerivations(), stretched + 1);
    openAndClose(path("one.db"), db::databaseKey());
    openAndClose(path("one.db"), db::databaseKey(), db::Database::Mode::Snapshot);
    EXPECT_EQ(db::keyDerivations(), stretched + 1);

    // Another file has a salt of its own, so a key of its own.
    db::Database(path("two.db"), db::databaseKey()).execute(QStringLiteral("CREATE TABLE t (a)"));
    EXPECT_EQ(db::keyDerivations(), stretched + 2);

    db::forgetDerivedKeys();
    openAndClose(path("one.db"), db::databaseKey());
    EXPECT_EQ(db::keyDerivations(), stretched + 3);
}

TEST_F(DerivedKeysTest, WrongPassphraseIsRefusedWithTheEngineMessageBeforeAndAfterTheRightOne)
{
    const QString file = db::databasePath();
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            openAndClose(file, QByteArrayLiteral("wrong"));
            FAIL() << "a wrong passphrase opened the database";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.code(), 26); // SQLITE_NOTADB
            EXPECT_EQ(e.message(), QStringLiteral("file is encrypted or is not a database"));
        }
    }
    EXPECT_NO_THROW(db::openOtherConnection(file));
}

TEST_F(DerivedKeysTest, KeyStretchedAheadIsTheOneTheFirstConnectionUses)
{
    db::Database(path("ahead.db"), db::databaseKey()).execute(QStringLiteral("CREATE TABLE t (a)"));
    db::forgetDerivedKeys();
    const int stretched = db::keyDerivations();
    db::deriveKeyAhead(path("ahead.db"), db::databaseKey());
    openAndClose(path("ahead.db"), db::databaseKey());
    EXPECT_EQ(db::keyDerivations(), stretched + 1);

    // A file that is not there yet gets its salt at its first open: nothing to stretch ahead.
    db::deriveKeyAhead(path("missing.db"), db::databaseKey());
    EXPECT_FALSE(QFile::exists(path("missing.db")));
}

TEST_F(DerivedKeysTest, FileWrittenWithTheKeptKeyOpensWithThePassphraseInTheSqlcipherShell)
{
    const QString file = path("written-now.db");
    {
        db::Database first(file, db::databaseKey());
        first.execute(QStringLiteral("CREATE TABLE t (a TEXT)"));
    }
    const QByteArray salt = firstBytes(file, 16);
    {
        db::Database later(file, db::databaseKey());
        db::exec(later, QStringLiteral("INSERT INTO t VALUES (?)"), { QStringLiteral("第二次打开写的") });
    }
    EXPECT_EQ(firstBytes(file, 16), salt) << "the salt stays the file's";
    EXPECT_EQ(shellOutput(file, db::databaseKey(),
                  "PRAGMA cipher_page_size = " + QByteArray::number(db::PageSize) + ";\nSELECT a FROM t;\n"),
        QStringLiteral("第二次打开写的"));
    EXPECT_TRUE(shellOutput(file, "wrong", "PRAGMA cipher_page_size = 4096;\nSELECT a FROM t;\n")
                    .contains(QStringLiteral("file is encrypted or is not a database")));
}

// Files the shell keys with the passphrase, as the program did before and as the first program
// did with the engine's own page size, open with the kept key, the first of them stretching it.
TEST_F(DerivedKeysTest, FileTheSqlcipherShellWroteWithThePassphraseOpens)
{
    struct Case {
        const char* name;
        int pageSize;
    };
    for (const Case& c : { Case { "shell-4096.db", db::PageSize }, Case { "shell-1024.db", db::LegacyPageSize } }) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        ASSERT_EQ(shellOutput(file, db::databaseKey(),
                      "PRAGMA cipher_page_size = " + QByteArray::number(c.pageSize)
                          + ";\nPRAGMA page_size = " + QByteArray::number(c.pageSize) + ";\nCREATE TABLE t (a TEXT);\n"
                          + "INSERT INTO t VALUES ('外面写的');\n"),
            QString());
        const int stretched = db::keyDerivations();
        for (int open = 0; open < 2; ++open) {
            db::Database database(file, db::databaseKey());
            EXPECT_EQ(database.pageSize(), c.pageSize);
            EXPECT_EQ(db::scalar(database, QStringLiteral("SELECT a FROM t"))->toString(), QStringLiteral("外面写的"));
        }
        EXPECT_EQ(db::keyDerivations(), stretched + 1);
    }
}

// The stretching at the edges of the HMAC's key block: a passphrase longer than the block (65
// bytes and more) is hashed first, one of the block's length is not. The shell stretches with the
// engine's own PBKDF2, so the file it reads proves the key.
class StretchedPassphraseTest : public DerivedKeysTest, public ::testing::WithParamInterface<int> { };

TEST_P(StretchedPassphraseTest, FileWrittenWithItOpensInTheSqlcipherShell)
{
    QByteArray passphrase;
    for (int i = 0; i < GetParam(); ++i)
        passphrase += char('a' + i % 26);
    const QString file = path("passphrase.db");
    {
        db::Database database(file, passphrase);
        database.execute(QStringLiteral("CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('ok')"));
    }
    EXPECT_EQ(
        shellOutput(file, passphrase, "PRAGMA cipher_page_size = 4096;\nSELECT a FROM t;\n"), QStringLiteral("ok"));
}

INSTANTIATE_TEST_SUITE_P(Lengths, StretchedPassphraseTest, ::testing::Values(1, 6, 63, 64, 65, 200));
