// The user table's passwords: the upgrade hashing every text password, leaving none in the file's pages.
#include "platform/accounts/UserTable.h"
#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "platform/db/Database.h"
#include "platform/db/SoleUse.h"
#include "shell/SystemSchema.h"
#include "support/AppFixture.h"
#include "support/Passwords.h"
#include "support/StageOneDatabase.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <map>
#include <openssl/evp.h>

using accounts::StoredPassword;
using testsupport::StageOneUser;
using testsupport::UserFile;

namespace {

// Passwords no hash could hold by chance: each has a character outside base64.
const QString ZhangPassword = QStringLiteral("Abc1-口令");
const QString WangPassword = QStringLiteral("pw#2");

class UserTableTest : public testsupport::AppFixture {
protected:
    void TearDown() override
    {
        db::clearSchemaRegistry();
        shell::registerAllSchemas();
        accounts::setWorkFactor(testsupport::TestWorkFactor);
        AppFixture::TearDown();
    }

    // 用户密码 of every row by user name, as stored (a null QVariant for Null).
    static std::map<QString, QVariant> storedPasswords(db::Database& database)
    {
        std::map<QString, QVariant> stored;
        db::Statement query = database.prepare(QStringLiteral("SELECT 用户名, 用户密码 FROM 用户管理"));
        while (query.step())
            stored[query.columnText(0)] = query.columnValue(1);
        return stored;
    }

    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The whole file as the sqlcipher shell (an engine of its own, Debian package sqlcipher) dumps
    // it with the program's key: every row of every table, decrypted.
    static QString dumpedRows(const QString& path)
    {
        QProcess shell;
        shell.start(QStringLiteral("/usr/bin/sqlcipher"), { path });
        if (!shell.waitForStarted())
            return {};
        shell.write("PRAGMA key = '" + db::databaseKey()
            + "';\nPRAGMA cipher_page_size = " + QByteArray::number(db::PageSize) + ";\n.dump\n");
        shell.closeWriteChannel();
        shell.waitForFinished(60000);
        return QString::fromUtf8(shell.readAllStandardOutput());
    }

    // Every page of the file at `path` decrypted, free space and all, read as SQLCipher 3 writes
    // them (independently of the engine): the key stretched with PBKDF2-HMAC-SHA1 over the file's
    // first 16 bytes (64,000 rounds), each page AES-256-CBC with its own IV in the 48 bytes it
    // reserves at its end; page 1 begins with the salt, in the clear.
    static QByteArray decryptedPages(const QString& path, int pageSize)
    {
        const QByteArray file = fileBytes(path);
        constexpr int SaltBytes = 16, Reserve = 48;
        if (file.size() < pageSize || file.size() % pageSize != 0)
            return {};
        unsigned char key[32];
        const QByteArray password = db::databaseKey();
        if (PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                reinterpret_cast<const unsigned char*>(file.constData()), SaltBytes, 64000, sizeof key, key)
            != 1)
            return {};
        QByteArray pages;
        for (qsizetype at = 0; at < file.size(); at += pageSize) {
            const int skip = at == 0 ? SaltBytes : 0;
            const auto* page = reinterpret_cast<const unsigned char*>(file.constData() + at);
            const int length = pageSize - Reserve - skip;
            QByteArray plain(length, '\0');
            EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
            int written = 0;
            const bool ok = EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, page + pageSize - Reserve) == 1
                && EVP_CIPHER_CTX_set_padding(context, 0) == 1
                && EVP_DecryptUpdate(
                       context, reinterpret_cast<unsigned char*>(plain.data()), &written, page + skip, length)
                    == 1;
            EVP_CIPHER_CTX_free(context);
            if (!ok || written != length)
                return {};
            pages += plain;
        }
        return pages;
    }

    const std::vector<StageOneUser> firstReleaseUsers {
        { QStringLiteral("1"), QStringLiteral("zhang"), ZhangPassword, QStringLiteral("普通用户") },
        { QStringLiteral("2"), QStringLiteral("li"), QVariant(), QStringLiteral("普通用户") },
        { QStringLiteral("3"), QStringLiteral("wang"), WangPassword, QStringLiteral("高级用户") },
    };
};

TEST_F(UserTableTest, TheUpgradeHashesEveryTextPasswordAndLeavesHashesAndNullsAlone)
{
    // A row hashed already (a file the upgrade reached before, or a user added since) stays as it is.
    const QString hashed = StoredPassword::hash(QStringLiteral("hashed")).text();
    std::vector<StageOneUser> users = firstReleaseUsers;
    users.push_back({ QStringLiteral("4"), QStringLiteral("zhao"), hashed, QStringLiteral("普通用户") });
    testsupport::reopenAsUpgradedStageOneDatabase(users);

    EXPECT_EQ(db::scalar(db(), QStringLiteral("PRAGMA user_version"))->toInt(), db::schemaVersion());
    std::map<QString, QVariant> stored = storedPasswords(db());
    ASSERT_EQ(stored.size(), 5u);
    EXPECT_TRUE(stored[QStringLiteral("li")].isNull());
    EXPECT_EQ(stored[QStringLiteral("zhao")].toString(), hashed);
    const std::pair<const char*, QString> owners[]
        = { { "admin", QString() }, { "zhang", ZhangPassword }, { "wang", WangPassword } };
    for (const auto& [name, password] : owners) {
        SCOPED_TRACE(name);
        const QString text = stored[QString::fromUtf8(name)].toString();
        EXPECT_TRUE(accounts::isPasswordHash(text)) << text.toStdString();
        EXPECT_TRUE(accounts::passwordMatches(text, password));
    }
    EXPECT_TRUE(accounts::checkPassword(db(), QStringLiteral("zhao"), QStringLiteral("hashed")).matches);
    const accounts::PasswordCheck nullPassword = accounts::checkPassword(db(), QStringLiteral("li"), QString());
    EXPECT_TRUE(nullPassword.found);
    EXPECT_FALSE(nullPassword.matches);
}

class UserFileTest : public UserTableTest, public ::testing::WithParamInterface<UserFile> { };

// Searched for in the decrypted rows of the whole file, by a reader that is not ours.
TEST_P(UserFileTest, NoRowOfTheFileHoldsAPasswordAsText)
{
    if (GetParam() == UserFile::Upgraded) {
        testsupport::reopenAsUpgradedStageOneDatabase(firstReleaseUsers);
    } else {
        for (const StageOneUser& user : firstReleaseUsers) {
            if (!user.password.isNull())
                accounts::insertUser(
                    db(), user.id, user.name, StoredPassword::hash(user.password.toString()), user.rights);
        }
    }
    // Closed, so everything is in the file itself and nothing waits in its log.
    testsupport::session().closeConnection();
    const QString dump = dumpedRows(db::databasePath());
    ASSERT_TRUE(dump.contains(QStringLiteral("INSERT INTO \"用户管理\""))) << "sqlcipher shell: " << dump.toStdString();
    for (const QString& password : { ZhangPassword, WangPassword })
        EXPECT_FALSE(dump.contains(password)) << password.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("'admin','$argon2id$v=19$m=8,t=1,p=1$"))) << dump.toStdString();
    EXPECT_FALSE(dump.contains(QStringLiteral("'admin',''")));
}

INSTANTIATE_TEST_SUITE_P(Files, UserFileTest, ::testing::Values(UserFile::Fresh, UserFile::Upgraded),
    [](const ::testing::TestParamInfo<UserFile>& paramInfo) { return testsupport::userFileName(paramInfo.param); });

// An UPDATE frees the cell it replaces but leaves its bytes in the page: the upgrade has them
// overwritten, so the file's free space keeps no password either.
TEST_F(UserTableTest, TheUpgradeLeavesNoPasswordTextInTheFilesPages)
{
    testsupport::reopenAsUpgradedStageOneDatabase(firstReleaseUsers);
    testsupport::session().closeConnection();
    const QByteArray pages = decryptedPages(db::databasePath(), db::PageSize);
    ASSERT_TRUE(pages.contains("CREATE TABLE 用户管理")) << "the pages did not decrypt";
    ASSERT_TRUE(pages.contains("$argon2id$"));
    for (const QString& password : { ZhangPassword, WangPassword })
        EXPECT_FALSE(pages.contains(password.toUtf8())) << password.toStdString();
}

TEST_F(UserTableTest, ABackupMadeBeforeTheUpgradeKeepsItsTextAndOpensAsHistoryUnchanged)
{
    testsupport::session().closeConnection();
    const QString backup = platform::dataSubFolder(db::BackupFolderName) + QStringLiteral("/VezAZ2020010108.db");
    testsupport::makeStageOneDatabase(backup);
    {
        db::Database old(backup, db::databaseKey());
        testsupport::addUserRow(
            old, { QStringLiteral("1"), QStringLiteral("zhang"), ZhangPassword, QStringLiteral("普通用户") });
        // Leaving the log takes the file to itself, past the locks the process keeps for others.
        const db::SoleUse sole(old);
        old.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    const QByteArray before = fileBytes(backup);
    // The shop's own file is upgraded at start; the backup beside it is not touched.
    testsupport::reopenAsUpgradedStageOneDatabase(firstReleaseUsers);
    {
        auto history = db::openHistoryDatabase(QStringLiteral("VezAZ2020010108.db"));
        EXPECT_EQ(storedPasswords(*history)[QStringLiteral("zhang")].toString(), ZhangPassword);
        EXPECT_EQ(db::scalar(*history, QStringLiteral("PRAGMA user_version"))->toInt(), 0);
    }
    EXPECT_EQ(fileBytes(backup), before);
    EXPECT_FALSE(QFile::exists(backup + QStringLiteral("-wal")));
}

TEST_F(UserTableTest, AFailedUpgradeLeavesEveryPasswordAsItWas)
{
    testsupport::session().closeConnection();
    const QString path = db::databasePath();
    QFile::remove(path);
    testsupport::makeStageOneDatabase(path);
    {
        db::Database old(path, db::databaseKey());
        testsupport::addUserRow(
            old, { QStringLiteral("1"), QStringLiteral("zhang"), ZhangPassword, QStringLiteral("普通用户") });
    }
    db::registerSchema({ "failsLater", nullptr, nullptr, { { db::schemaVersion() + 1, [](db::Database& d) {
                                                                d.execute(
                                                                    QStringLiteral("SELECT * FROM no_such_table"));
                                                            } } } });
    EXPECT_THROW(db::openDatabase(path), db::DbError);
    auto old = db::openOtherConnection(path, db::Database::Mode::ReadOnly);
    EXPECT_EQ(storedPasswords(*old)[QStringLiteral("zhang")].toString(), ZhangPassword);
    EXPECT_EQ(storedPasswords(*old)[QStringLiteral("admin")].toString(), QString());
}

TEST_F(UserTableTest, AMatchingCheckStrengthensAWeakerHashUnlessTheRowChanged)
{
    accounts::insertUser(db(), QStringLiteral("1"), QStringLiteral("zhang"), StoredPassword::hash(ZhangPassword),
        QStringLiteral("普通用户"));
    const QString weak = storedPasswords(db())[QStringLiteral("zhang")].toString();
    accounts::setWorkFactor({ 2, 16 });

    // A wrong password changes nothing.
    const accounts::PasswordCheck wrong = accounts::checkPassword(db(), QStringLiteral("zhang"), QStringLiteral("x"));
    accounts::strengthenPassword(db(), wrong, QStringLiteral("x"));
    EXPECT_EQ(storedPasswords(db())[QStringLiteral("zhang")].toString(), weak);

    // A row changed since the check keeps its change.
    const accounts::PasswordCheck stale = accounts::checkPassword(db(), QStringLiteral("zhang"), ZhangPassword);
    ASSERT_TRUE(stale.matches);
    const QString changed = StoredPassword::hash(QStringLiteral("new")).text();
    db::exec(db(), QStringLiteral("UPDATE 用户管理 SET 用户密码 = ? WHERE 用户名 = 'zhang'"), { changed });
    accounts::strengthenPassword(db(), stale, ZhangPassword);
    EXPECT_EQ(storedPasswords(db())[QStringLiteral("zhang")].toString(), changed);

    db::exec(db(), QStringLiteral("UPDATE 用户管理 SET 用户密码 = ? WHERE 用户名 = 'zhang'"), { weak });
    const accounts::PasswordCheck right = accounts::checkPassword(db(), QStringLiteral("zhang"), ZhangPassword);
    accounts::strengthenPassword(db(), right, ZhangPassword);
    const QString strong = storedPasswords(db())[QStringLiteral("zhang")].toString();
    EXPECT_TRUE(strong.startsWith(QStringLiteral("$argon2id$v=19$m=16,t=2,p=1$"))) << strong.toStdString();
    EXPECT_TRUE(accounts::passwordMatches(strong, ZhangPassword));
    EXPECT_EQ(storedPasswords(db()).size(), 2u);
}

TEST_F(UserTableTest, AMissingUserIsNotFoundAndMatchesNothing)
{
    const accounts::PasswordCheck missing = accounts::checkPassword(db(), QStringLiteral("nobody"), QString());
    EXPECT_FALSE(missing.found);
    EXPECT_FALSE(missing.matches);
    // The name is found without regard to case, as the column compares it.
    const accounts::PasswordCheck admin = accounts::checkPassword(db(), QStringLiteral("ADMIN"), QString());
    EXPECT_TRUE(admin.found);
    EXPECT_TRUE(admin.matches);
    EXPECT_EQ(admin.userName.toString(), QStringLiteral("admin"));
    EXPECT_TRUE(admin.id.isNull());
    EXPECT_EQ(admin.rights.toString(), QStringLiteral("高级用户"));
}

} // namespace
