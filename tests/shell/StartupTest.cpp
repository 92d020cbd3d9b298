// Start-up: small screens, settings rows into the globals, the user list, databases that do not open.
#include "shell/Startup.h"
#include "ShellWindowFixture.h"
#include "SiteTestServer.h"
#include "platform/DataFolder.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Settings.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/Application.h"
#include "shell/Frm_NewMain.h"
#include "shell/Frm_login.h"
#include "support/AppFixture.h"
#include "support/StageOneDatabase.h"
#include "waybill/ExpressPrintSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using db::SettingsTable;

namespace {

class StartupTest : public testsupport::AppFixture {
protected:
    void setSetting(SettingsTable table, const char* uid, const char* value)
    {
        db::replaceSetting(db(), table, QString::fromUtf8(uid), QString::fromUtf8(value));
    }

    // Closes the shared connection as a new run of the program finds it.
    void closeConnection() { testsupport::session().closeConnection(); }

    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

const QSize LargeScreen(19200, 15360);

struct ScreenCase {
    int width;
    int height;
    bool notice;
};

TEST_F(StartupTest, ScreenSmallerThan1024By768ShowsTheNoticeOnly)
{
    const ScreenCase cases[] = {
        { 15360, 11520, false }, // 1024 x 768 at 15 twips a pixel
        { 12288, 9216, true }, // the same at 12 twips a pixel
        { 15300, 11475, false }, // exactly the least size
        { 15299, 11520, true },
        { 15360, 11474, true },
    };
    for (const ScreenCase& c : cases) {
        dialogs.messages.clear();
        shell::checkScreenSize(QSize(c.width, c.height));
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.width).arg(c.height).toStdString());
        if (!c.notice) {
            EXPECT_TRUE(dialogs.messages.empty());
            continue;
        }
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text,
            QStringLiteral("软件需要 1024 * 768 的屏幕分辨率才能正常显示。否则运行界面可能和设计界面不相同。"));
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("屏幕尺寸较小"));
        EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
        EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
    }
}

TEST_F(StartupTest, SmallScreenStillStartsTheProgram)
{
    closeConnection();
    const std::optional<QStringList> users = shell::runStartup(QSize(12288, 9216), testsupport::program());
    ASSERT_TRUE(users.has_value());
    EXPECT_EQ(*users, QStringList { QStringLiteral("admin") });
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("屏幕尺寸较小"));
    EXPECT_TRUE(testsupport::session().connectionOpened());
}

TEST_F(StartupTest, MissingSettingsRowsGiveTheDefaults)
{
    shell::loadSettings(testsupport::program());
    EXPECT_EQ(testsupport::program().documentColour.value(), 16706535);
    EXPECT_TRUE(testsupport::session().versionCheckOnStart());
    EXPECT_EQ(waybill::readInputColor(db(), waybill::InputSide::Sender), 16706535);
    EXPECT_EQ(waybill::readInputColor(db(), waybill::InputSide::Receiver), 16706535);
}

struct SettingCase {
    const char* name;
    SettingsTable table;
    const char* uid;
    const char* value;
    qint64 docBack;
    bool versionCheck;
    qint64 sender;
    qint64 receiver;
};

TEST_F(StartupTest, StoredSettingsRowsLoadIntoTheGlobals)
{
    constexpr qint64 D = 16706535;
    const SettingCase cases[] = {
        { "doc colour 0 is the default", SettingsTable::Basic_beiyong, "999", "0", D, true, D, D },
        { "doc colour", SettingsTable::Basic_beiyong, "999", "255", 255, true, D, D },
        { "doc colour chosen in the warehouse settings", SettingsTable::Basic_User, "999", "65280", 65280, true, D, D },
        { "version check off", SettingsTable::Basic_beiyong, "97", "0", D, false, D, D },
        { "version check on", SettingsTable::Basic_beiyong, "97", "1", D, true, D, D },
        { "version check other number", SettingsTable::Basic_beiyong, "97", "7", D, true, D, D },
        { "reminder empty stays empty", SettingsTable::Basic_beiyong, "96", "", D, true, D, D },
        { "reminder as typed", SettingsTable::Basic_beiyong, "96", "8:30", D, true, D, D },
        { "sender colour 0 is the default", SettingsTable::Basic_Basic, "999", "0", D, true, D, D },
        { "sender colour", SettingsTable::Basic_Basic, "999", "12345", D, true, 12345, D },
        { "receiver colour 0 is the default", SettingsTable::Basic_Basic, "888", "0", D, true, D, D },
        { "receiver colour", SettingsTable::Basic_Basic, "888", "54321", D, true, D, 54321 },
    };
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : { "Basic_beiyong", "Basic_Basic", "Basic_User" })
            db().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        setSetting(c.table, c.uid, c.value);
        shell::loadSettings(testsupport::program());
        EXPECT_EQ(testsupport::program().documentColour.value(), c.docBack);
        EXPECT_EQ(testsupport::session().versionCheckOnStart(), c.versionCheck);
        EXPECT_EQ(waybill::readInputColor(db(), waybill::InputSide::Sender), c.sender);
        EXPECT_EQ(waybill::readInputColor(db(), waybill::InputSide::Receiver), c.receiver);
    }
}

TEST_F(StartupTest, UserListKeepsTheStoredOrder)
{
    for (const char* name : { "zhang", "Li", "wang" })
        testsupport::addUserRow(
            db(), { QStringLiteral(""), QString::fromUtf8(name), QStringLiteral(""), QStringLiteral("普通用户") });
    EXPECT_EQ(shell::loadUserList(db()),
        (QStringList {
            QStringLiteral("admin"), QStringLiteral("zhang"), QStringLiteral("Li"), QStringLiteral("wang") }));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(StartupTest, EmptyUserTableShowsTheNoticeOnceAndStartsWithAnEmptyList)
{
    db().execute(QStringLiteral("DELETE FROM 用户管理"));
    closeConnection();
    const std::optional<QStringList> users = shell::runStartup(LargeScreen, testsupport::program());
    ASSERT_TRUE(users.has_value());
    EXPECT_TRUE(users->isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("该用户编号不存在,或用户密码错误"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("操作失败报告"));
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
}

TEST_F(StartupTest, TheEmptyUserListNoticeComesBeforeAFailingLaterSetting)
{
    // The document colour chosen in the warehouse settings is read before the user list without
    // touching Basic_beiyong; the version check after it then fails.
    setSetting(SettingsTable::Basic_User, "999", "255");
    db().execute(QStringLiteral("DELETE FROM 用户管理"));
    db().execute(QStringLiteral("DROP TABLE Basic_beiyong"));
    EXPECT_FALSE(shell::runStartup(LargeScreen, testsupport::program()).has_value());
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("该用户编号不存在,或用户密码错误"));
    EXPECT_TRUE(dialogs.messages[1].text.contains(QStringLiteral("no such table: Basic_beiyong")));
    EXPECT_EQ(dialogs.messages[1].icon, ui::Icon::Critical);
}

TEST_F(StartupTest, StartupOnAWorkingDatabaseShowsNothing)
{
    setSetting(SettingsTable::Basic_beiyong, "97", "0");
    closeConnection();
    const std::optional<QStringList> users = shell::runStartup(LargeScreen, testsupport::program());
    ASSERT_TRUE(users.has_value());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(testsupport::session().connectionString(), db::databasePath());
    EXPECT_TRUE(shell::finishStartup(testsupport::session()));
}

// A database file that is there but does not open (empty, damaged, of another key) ends the start
// with a message naming it and the backups, and stays as it was: a new database over it, with admin
// and no password, would hide that the shop's data is gone.
TEST_F(StartupTest, ADatabaseThatDoesNotOpenEndsTheStartNamingItAndTheBackupsAndIsKept)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> spoil;
    };
    const Case cases[] = {
        { "empty file",
            [](const QString& path) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            } },
        { "damaged file",
            [](const QString& path) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(QByteArray(8192, 'x'));
            } },
        { "other key",
            [](const QString& path) {
                QFile::remove(path);
                db::Database other(path, QByteArrayLiteral("not-our-key"));
                other.execute(
                    QStringLiteral("CREATE TABLE 用户管理 (ID TEXT, 用户名 TEXT, 用户密码 TEXT, 用户权限 TEXT)"));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closeConnection();
        dialogs.messages.clear();
        const QString path = db::databasePath();
        c.spoil(path);
        const QByteArray before = fileBytes(path);

        EXPECT_FALSE(shell::runStartup(LargeScreen, testsupport::program()).has_value());
        EXPECT_FALSE(testsupport::session().connectionOpened());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Critical);
        EXPECT_EQ(dialogs.messages[0].text,
            shell::startupFailureText(26,
                QStringLiteral(
                    "数据库文件 %1 是空的或已损坏，无法打开。为免盖住店里的数据，程序不会在它的位置新建数据库。"
                    "请把备份文件夹 %2 中最近的备份复制为 %1 后再启动。")
                    .arg(QDir::toNativeSeparators(path),
                        QDir::toNativeSeparators(platform::dataPath(QStringLiteral("Backup"))))));
        EXPECT_EQ(fileBytes(path), before) << "the database file must stay as it was";
    }
}

// The connection opened while the login window is built is the one the start-up takes at its step
// of the connection; a failure of that open is reported there, after the screen's notice, as an open
// of its own would be.
TEST_F(StartupTest, TheConnectionOpenedAheadIsTakenAtItsStep)
{
    closeConnection();
    shell::openConnectionAhead(testsupport::program());
    EXPECT_FALSE(testsupport::session().connectionOpened());
    const std::optional<QStringList> users = shell::runStartup(LargeScreen, testsupport::program());
    ASSERT_TRUE(users.has_value());
    EXPECT_EQ(users->size(), 1);
    EXPECT_TRUE(testsupport::session().connectionOpened());
    EXPECT_FALSE(testsupport::program().connectionAhead.valid());
    EXPECT_TRUE(dialogs.messages.empty());

    closeConnection();
    QFile file(db::databasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(8192, 'x'));
    file.close();
    shell::openConnectionAhead(testsupport::program());
    EXPECT_FALSE(shell::runStartup(QSize(12288, 9216), testsupport::program()).has_value());
    EXPECT_FALSE(testsupport::session().connectionOpened());
    EXPECT_FALSE(testsupport::program().connectionAhead.valid());
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("屏幕尺寸较小"));
    EXPECT_EQ(dialogs.messages[1].icon, ui::Icon::Critical);
    EXPECT_TRUE(dialogs.messages[1].text.contains(QDir::toNativeSeparators(db::databasePath())));
}

TEST_F(StartupTest, AFailingSettingsStatementEndsTheStart)
{
    db().execute(QStringLiteral("DROP TABLE Basic_beiyong"));
    // The table would be made again on the next open, so the start runs on the open connection.
    EXPECT_FALSE(shell::runStartup(LargeScreen, testsupport::program()).has_value());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("no such table: Basic_beiyong")));
}

TEST_F(StartupTest, TheProgramStartsWithTheLoginWindowOrEndsOnADatabaseThatDoesNotOpen)
{
    setSetting(SettingsTable::Basic_beiyong, "97", "0");
    closeConnection();
    ASSERT_TRUE(shell::showLoginWindow(testsupport::program()));
    shell::Frm_login* login = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<shell::Frm_login*>(window); found && found->isVisible())
            login = found;
    }
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->Combo1->count(), 1);
    login->setAttribute(Qt::WA_DeleteOnClose, false);
    delete login;

    closeConnection();
    QFile file(db::databasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(8192, 'x'));
    file.close();
    EXPECT_FALSE(shell::showLoginWindow(testsupport::program()));
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<shell::Frm_login*>(window), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Critical);
}

class FreshStartTest : public shelltest::ShellWindowFixture {
protected:
    void SetUp() override
    {
        ShellWindowFixture::SetUp();
        m_oldSite = qgetenv("QUORVELLA_SITE");
        // The version check of a fresh folder runs; nothing answers on this port.
        qputenv("QUORVELLA_SITE", "http://127.0.0.1:1");
    }
    void TearDown() override
    {
        // The version check of the fresh folder ends against this test's site first.
        ShellWindowFixture::TearDown();
        qputenv("QUORVELLA_SITE", m_oldSite);
    }

private:
    QByteArray m_oldSite;
};

TEST_F(FreshStartTest, AFreshDataFolderShowsTheLoginWhereAdminLogsInWithoutAPassword)
{
    testsupport::session().closeConnection();
    ASSERT_TRUE(QFile::remove(db::databasePath()));

    ASSERT_TRUE(shell::showLoginWindow(testsupport::program()));
    EXPECT_TRUE(testsupport::session().versionCheckOnStart());
    EXPECT_EQ(testsupport::program().documentColour.value(), 16706535);
    shell::Frm_login* login = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<shell::Frm_login*>(window); found && found->isVisible())
            login = found;
    }
    ASSERT_NE(login, nullptr);
    ASSERT_EQ(login->Combo1->count(), 1);
    EXPECT_EQ(login->Combo1->itemText(0), QStringLiteral("admin"));

    login->Combo1->setCurrentIndex(0);
    login->txtPassword->clear();
    login->XPBut_XTDengLu->click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(testsupport::session().userName(), QStringLiteral("admin"));
    EXPECT_EQ(testsupport::session().userRights(), QStringLiteral("高级用户"));
    auto* menu = ui::openedWindow<shell::Frm_NewMain>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(endCalls, 0);
}

class SiteAtStartTest : public shelltest::ShellWindowFixture {
protected:
    void SetUp() override
    {
        ShellWindowFixture::SetUp();
        ASSERT_TRUE(site.listening());
        qputenv("QUORVELLA_SITE", site.baseUrl().toUtf8());
        db::replaceSetting(db(), SettingsTable::Basic_beiyong, QStringLiteral("97"), QStringLiteral("1"));
        closeForNewRun();
    }
    void TearDown() override
    {
        shell::setDownloadTimeout(std::chrono::seconds(10));
        qunsetenv("QUORVELLA_SITE");
        ShellWindowFixture::TearDown();
    }

    static void closeForNewRun() { testsupport::session().closeConnection(); }

    static shell::Frm_login* visibleLogin()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<shell::Frm_login*>(window); found && found->isVisible())
                return found;
        }
        return nullptr;
    }

    testsupport::SiteTestServer site;
};

TEST_F(SiteAtStartTest, TheLoginShowsAtOnceWhileTheSiteKeepsSilent)
{
    site.setSilent(true);
    shell::setDownloadTimeout(std::chrono::milliseconds(300));

    ASSERT_TRUE(shell::showLoginWindow(testsupport::program()));

    EXPECT_NE(visibleLogin(), nullptr);
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_TRUE(shelltest::waitFor([&] { return !site.requests.isEmpty(); }));
    // Once the download is over, past its deadline, the check has given up without a word.
    ASSERT_TRUE(shelltest::waitFor([] { return shell::downloadsUnderway() == 0; }, 30000));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_NE(visibleLogin(), nullptr);
}

// The window a user waits for comes before any network set-up: the version file is fetched once
// the login window has been painted.
TEST_F(SiteAtStartTest, TheVersionFileIsFetchedOnlyAfterTheLoginWindowsFirstPaint)
{
    site.serve(QStringLiteral("/Zorq_Ver.txt"), 200, "Rwk-Zorq_Ver 8.5\r\n");

    ASSERT_TRUE(shell::showLoginWindow(testsupport::program()));

    shell::Frm_login* login = visibleLogin();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(shell::downloadsUnderway(), 0);
    ASSERT_TRUE(shelltest::waitFor([&] { return !site.requests.isEmpty(); }));
    ASSERT_TRUE(shelltest::waitFor([] { return shell::downloadsUnderway() == 0; }, 30000));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SiteAtStartTest, ANewerVersionIsAnnouncedOverTheLoginWhenTheFileArrives)
{
    site.serve(QStringLiteral("/Zorq_Ver.txt"), 200, "Rwk-Zorq_Ver 9.0\r\n");

    ASSERT_TRUE(shell::showLoginWindow(testsupport::program()));

    EXPECT_NE(visibleLogin(), nullptr);
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_TRUE(shelltest::waitFor([&] { return !dialogs.messages.empty(); }));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("Rwk-Zorq_Ver 9.0")));
}

} // namespace
