// Start-up on data folders that earlier or later programs left, or without a database at all.
#include "platform/db/AppDatabase.h"
#include "shell/Startup.h"
#include "support/AppFixture.h"
#include "support/StageOneDatabase.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Start-up on data folders that earlier or later programs left behind.
class StartupDatabaseTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // A session as the program starts with: no connection yet, no file named.
        testsupport::session() = platform::Session {};
        QFile::remove(db::databasePath());
    }

    const QSize screen { 19200, 15360 };
};

TEST_F(StartupDatabaseTest, AFirstReleaseDataFolderStartsWithItsUsersOnTheNewPageSize)
{
    testsupport::makeStageOneDatabase(db::databasePath());
    {
        db::Database old(db::databasePath(), db::databaseKey());
        testsupport::addUserRow(
            old, { QStringLiteral("7"), QStringLiteral("zhang"), QStringLiteral("pw"), QStringLiteral("普通用户") });
    }
    const std::optional<QStringList> users = shell::runStartup(screen, testsupport::program());
    ASSERT_TRUE(users.has_value());
    EXPECT_EQ(*users, (QStringList { QStringLiteral("admin"), QStringLiteral("zhang") }));
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_TRUE(testsupport::session().connectionOpened());
    EXPECT_EQ(testsupport::session().database().pageSize(), db::PageSize);
    EXPECT_EQ(db::scalar(db(), QStringLiteral("PRAGMA user_version"))->toInt(), db::schemaVersion());
    EXPECT_EQ(testsupport::session().connectionString(), db::databasePath());
    EXPECT_TRUE(testsupport::session().connectionOpened());
}

TEST_F(StartupDatabaseTest, ADatabaseOfANewerProgramEndsTheStartWithAClearMessage)
{
    {
        auto database = db::openAppDatabase();
        database->execute(QStringLiteral("PRAGMA user_version=%1").arg(db::schemaVersion() + 1));
    }
    EXPECT_FALSE(shell::runStartup(screen, testsupport::program()).has_value());
    EXPECT_FALSE(testsupport::session().connectionOpened());
    EXPECT_TRUE(testsupport::session().connectionString().isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Critical);
    EXPECT_EQ(dialogs.messages[0].text,
        shell::startupFailureText(1,
            QStringLiteral("数据库 %1 是较新版本的本软件建立的，当前版本无法打开。请使用新版本的软件。")
                .arg(QDir::toNativeSeparators(db::databasePath()))));
}

// A link at the name of the database's log ends the start with the shop's words naming it, and
// no engine number before them.
TEST_F(StartupDatabaseTest, ALinkAtADatabaseFilesNameEndsTheStartNamingIt)
{
    const QString log = db::databasePath() + QStringLiteral("-wal");
    ASSERT_TRUE(QFile::link(home() + QStringLiteral("/elsewhere"), log));
    EXPECT_FALSE(shell::runStartup(screen, testsupport::program()).has_value());
    EXPECT_FALSE(testsupport::session().connectionOpened());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Critical);
    EXPECT_EQ(dialogs.messages[0].text,
        QStringLiteral("%1 是一个链接，不是本软件自己的文件。本软件不会通过它读写或删除它指向的文件，请把它移走后再试。"
                       "在那之前，程序不会打开数据库。")
            .arg(log));
    EXPECT_FALSE(QFile::exists(home() + QStringLiteral("/elsewhere")));
}

// A data folder without a database is a first start: a new database with its first user.
TEST_F(StartupDatabaseTest, AFolderWithoutADatabaseStartsWithANewOne)
{
    const std::optional<QStringList> users = shell::runStartup(screen, testsupport::program());
    ASSERT_TRUE(users.has_value());
    EXPECT_EQ(*users, QStringList { QStringLiteral("admin") });
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(testsupport::session().connectionOpened());
}

} // namespace
