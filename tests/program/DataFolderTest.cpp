// What the shop keeps is its own: the data folder the program makes, and everything the program
// writes there, is for the account that runs it alone; the default folder is tightened where an
// older start left it open; a folder the shop named and shares keeps the modes it was given.

#include "platform/DataFolder.h"
#include "db/ProcessLocks.h"
#include "orders/OrderExport.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "platform/db/Database.h"
#include "report/FlexGridModel.h"
#include "shell/DatabaseMaintenance.h"
#include "shell/Startup.h"
#include "support/AppFixture.h"
#include "support/ProgramAnswer.h"
#include "warehouse/stock/GridExport.h"
#include "waybill/WaybillTemplate.h"
#include "waybill/carriers/Carriers.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

// Every folder and file under `folder` (the folder too) with its mode, as "path 0700".
QStringList modesUnder(const QString& folder)
{
    QStringList modes { QStringLiteral("%1 %2").arg(folder).arg(modeOf(folder), 4, 8, QLatin1Char('0')) };
    QDirIterator entries(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        modes << QStringLiteral("%1 %2").arg(path).arg(modeOf(path), 4, 8, QLatin1Char('0'));
    }
    return modes;
}

QStringList expectedModes(const QStringList& modes, const char* folderMode, const char* fileMode)
{
    QStringList expected;
    for (const QString& line : modes) {
        const QString path = line.section(QLatin1Char(' '), 0, -2);
        expected << path + QLatin1Char(' ') + QLatin1String(QFileInfo(path).isDir() ? folderMode : fileMode);
    }
    return expected;
}

// Whether another account (nobody) reading `path` is refused: a child process takes that account
// and tries. -1 when this process cannot switch accounts.
int readRefusedForNobody(const QString& path)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        return -1;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const QByteArray name = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(3);
        const int fd = ::open(name.constData(), O_RDONLY);
        ::_exit(fd < 0 && errno == EACCES ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 3)
        return -1;
    return WEXITSTATUS(status) == 0 ? 1 : 0;
}

class DataFolderTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The fixture's own folder is private already; the shop's is made below a folder anyone
        // may pass through, as a home folder is.
        m_program = shell::RunningProgram {};
        ASSERT_EQ(::chmod(QFile::encodeName(home()).constData(), 0755), 0);
        shop = home() + QStringLiteral("/shop");
    }

    // The program on the folder `folder`: its database opened, a commit made.
    void startOn(const QString& folder)
    {
        qputenv("QUORVELLA_HOME", folder.toUtf8());
        shell::openAppConnection(session());
        db().execute(QStringLiteral("CREATE TABLE 记录(值 TEXT)"));
        db().prepare(QStringLiteral("INSERT INTO 记录 VALUES(?)")).bind(1, QStringLiteral("王芳 13800000000")).exec();
    }

    // What the program writes in its folder: the database with its log and shared memory, a
    // backup, a report file in OutPut, the order export's template and working copy, a waybill
    // template copy.
    void writeEverything()
    {
        shell::backupDatabase(db(), QDateTime(QDate(2026, 12, 14), QTime(2, 0)));
        warehouse::writeExportFile(
            warehouse::exportFilePath(QStringLiteral("库存"), QDate(2026, 12, 14)), QByteArrayLiteral("a,b\r\n"));
        report::FlexGridModel grid;
        grid.setCols(3);
        grid.setRows(2);
        grid.setTextMatrix(1, 1, QStringLiteral("王芳"));
        orders::exportOrderGrid(grid);
        waybill::ensureWaybillTemplate(*waybill::carriers::allCarriers().front());
    }

    QString shop;
};

TEST_F(DataFolderTest, TheFolderTheProgramMakesAndEveryFileItWritesThereAreTheOwnersAlone)
{
    startOn(shop);
    writeEverything();
    const QString database = db::databasePath();
    for (const QString& file : { database, database + QStringLiteral("-wal"), database + QStringLiteral("-shm") })
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    ASSERT_EQ(QDir(shop + QStringLiteral("/Backup")).entryList(QDir::Files).size(), 1);
    ASSERT_EQ(QDir(shop + QStringLiteral("/OutPut")).entryList(QDir::Files).size(), 1);

    const QStringList modes = modesUnder(shop);
    EXPECT_EQ(modes, expectedModes(modes, "0700", "0600"));
}

TEST_F(DataFolderTest, AnotherAccountCannotReadWhatTheShopKeeps)
{
    startOn(shop);
    writeEverything();
    const QString database = db::databasePath();
    const QStringList kept { database, database + QStringLiteral("-wal"), database + QStringLiteral("-shm"),
        QDir(shop + QStringLiteral("/Backup")).entryInfoList(QDir::Files).value(0).filePath(),
        QDir(shop + QStringLiteral("/OutPut")).entryInfoList(QDir::Files).value(0).filePath() };
    for (const QString& file : kept) {
        const int refused = readRefusedForNobody(file);
        if (refused < 0)
            GTEST_SKIP() << "this test runs a child process as the account nobody, which needs root";
        EXPECT_EQ(refused, 1) << file.toStdString();
    }
}

// The default folder an older start left readable is the owner's alone once the program starts,
// with what it holds.
TEST_F(DataFolderTest, TheDefaultFolderIsTightenedAtStart)
{
    const QString data = home() + QStringLiteral("/xdg");
    const QString folder = data + QStringLiteral("/quorvella");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Backup")));
    for (const QString& name : { QStringLiteral("/Vezaz.db"), QStringLiteral("/Backup/VezAZ2026121301.db") }) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (const char* name : { "", "/Backup" })
        ASSERT_EQ(::chmod(QFile::encodeName(folder + QLatin1String(name)).constData(), 0755), 0);
    for (const char* name : { "/Vezaz.db", "/Backup/VezAZ2026121301.db" })
        ASSERT_EQ(::chmod(QFile::encodeName(folder + QLatin1String(name)).constData(), 0644), 0);
    qunsetenv("QUORVELLA_HOME");
    const QByteArray xdgBefore = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.toUtf8());

    EXPECT_EQ(platform::dataFolder(), folder);
    const QStringList modes = modesUnder(folder);
    EXPECT_EQ(modes, expectedModes(modes, "0700", "0600"));

    if (xdgBefore.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdgBefore);
}

// The tightening goes no further than the folder: a Backup that links to a folder elsewhere (a
// synced one) keeps its link, and what it leads to keeps its modes.
TEST_F(DataFolderTest, TheDefaultFoldersTighteningLeavesWhatALinkLeadsToAsItWas)
{
    const QString data = home() + QStringLiteral("/xdg");
    const QString folder = data + QStringLiteral("/quorvella");
    const QString synced = home() + QStringLiteral("/synced");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(synced));
    ASSERT_EQ(::symlink(QFile::encodeName(synced).constData(), QFile::encodeName(folder + "/Backup").constData()), 0);
    {
        QFile file(synced + QStringLiteral("/VezAZ2026121301.db"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(synced).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(synced + "/VezAZ2026121301.db").constData(), 0644), 0);
    const QStringList before = modesUnder(synced);
    qunsetenv("QUORVELLA_HOME");
    const QByteArray xdgBefore = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.toUtf8());

    EXPECT_EQ(platform::dataFolder(), folder);
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/Backup")).isSymLink());
    EXPECT_EQ(modesUnder(synced), before);

    if (xdgBefore.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdgBefore);
}

// The first start with no mask at all makes the folders above the default folder that are missing
// (~/.local, ~/.local/share) as a desktop account's base folders are made: the owner's alone.
TEST_F(DataFolderTest, TheFoldersTheFirstStartMakesAboveTheDefaultFolderAreTheOwnersAlone)
{
    const QString account = home() + QStringLiteral("/account");
    ASSERT_EQ(::mkdir(QFile::encodeName(account).constData(), 0755), 0);
    const QByteArray homeBefore = qgetenv("HOME");
    const QByteArray xdgBefore = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(account));
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("QUORVELLA_HOME");

    const mode_t maskBefore = ::umask(0);
    const QString folder = platform::dataFolder();
    ::umask(maskBefore);
    qputenv("HOME", homeBefore);
    if (!xdgBefore.isNull())
        qputenv("XDG_DATA_HOME", xdgBefore);

    ASSERT_TRUE(folder.startsWith(account + QLatin1Char('/'))) << folder.toStdString();
    // Every folder from the account's home down to the data folder.
    QStringList made;
    for (QString path = folder; path != account; path = QFileInfo(path).absolutePath())
        made.prepend(path);
    ASSERT_GE(made.size(), 2);
    QStringList modes;
    for (const QString& path : made)
        modes << QStringLiteral("%1 %2").arg(path).arg(modeOf(path), 4, 8, QLatin1Char('0'));
    EXPECT_EQ(modes, expectedModes(modes, "0700", "0600"));
}

// A folder the shop named and shares between accounts on purpose keeps its modes and those of
// what is in it; what the program writes there gives no one more than the folder does.
TEST_F(DataFolderTest, AnExistingFolderNamedByTheShopKeepsItsModes)
{
    ASSERT_TRUE(QDir().mkpath(shop));
    ASSERT_EQ(::chmod(QFile::encodeName(shop).constData(), 0750), 0);
    const QString shared = shop + QStringLiteral("/shared.txt");
    {
        QFile file(shared);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0664), 0);

    startOn(shop);
    EXPECT_EQ(modeOf(shop), 0750u);
    EXPECT_EQ(modeOf(shared), 0664u);
    EXPECT_EQ(modeOf(db::databasePath()) & S_IRWXO, 0u);
    EXPECT_EQ(modeOf(db::databasePath()) & S_IRUSR, unsigned(S_IRUSR));
}

// A group made up for the test, the shop's: no account has it but the second one the test starts.
constexpr gid_t ShopGroup = 47119;

struct GroupFolderCase {
    const char* name;
    mode_t folderMode;
    // The folder's mode when the second account starts.
    mode_t laterFolderMode;
    // The shop's group as the second account's main group, or as one of its others.
    bool mainGroup;
    // Whether the second account opens the shop and commits; else the file it lacks the rights to.
    bool opens;
    const char* lacking = "";
};
void PrintTo(const GroupFolderCase& groupCase, std::ostream* out) { *out << groupCase.name; }

class GroupFolderTest : public DataFolderTest, public ::testing::WithParamInterface<GroupFolderCase> {
protected:
    // The committing program under the account nobody, in the shop's group.
    std::unique_ptr<QProcess> startSecondAccount(uid_t uid, gid_t ownGroup)
    {
        auto program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVELLA_HOME"), shop);
        environment.insert(QStringLiteral("HOME"), home() + QStringLiteral("/nobody"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program->setProcessEnvironment(environment);
        const bool mainGroup = GetParam().mainGroup;
        program->setChildProcessModifier([uid, ownGroup, mainGroup] {
            const gid_t groups[] = { ShopGroup };
            if (::setgroups(1, groups) != 0 || ::setgid(mainGroup ? ShopGroup : ownGroup) != 0 || ::setuid(uid) != 0)
                ::_exit(3);
        });
        program->start(QStringLiteral(QV_COMMITTING_PROGRAM), {});
        EXPECT_TRUE(program->waitForStarted());
        return program;
    }

    static std::string answer(QProcess& program) { return testsupport::programAnswer(program); }
};

TEST_P(GroupFolderTest, ASecondAccountOfTheGroupOpensTheShopOrIsToldItLacksTheRights)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "the second account is a child process under the account nobody, which needs root";
    const uid_t nobodyUid = nobody->pw_uid;
    const gid_t nobodyGroup = nobody->pw_gid;
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/nobody")));
    ASSERT_EQ(::chmod(QFile::encodeName(home() + QStringLiteral("/nobody")).constData(), 0777), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(shop).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(shop).constData(), uid_t(-1), ShopGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shop).constData(), GetParam().folderMode), 0);

    // The shop's first account starts, works and backs up; it stays open meanwhile.
    startOn(shop);
    const QString backup = shell::backupDatabase(db(), QDateTime(QDate(2026, 12, 14), QTime(1, 0)));
    const QString database = db::databasePath();
    const QStringList files { database, database + QStringLiteral("-wal"), database + QStringLiteral("-shm"),
        database + QStringLiteral(".lock"), backup };
    // The rights were given without opening the files: the engine's locks on them are still held.
    EXPECT_TRUE(testsupport::holdsPosixLock(database));
    EXPECT_TRUE(testsupport::holdsPosixLock(database + QStringLiteral("-shm")));
    if (GetParam().opens) {
        // Each gives the group the rights the folder gives it, whatever mask the account has.
        for (const QString& file : files)
            EXPECT_EQ(modeOf(file), 0660u) << file.toStdString();
        EXPECT_EQ(modeOf(db::backupFolderPath()) & S_IRWXG, unsigned(S_IRWXG));
    }

    ASSERT_EQ(::chmod(QFile::encodeName(shop).constData(), GetParam().laterFolderMode), 0);
    auto second = startSecondAccount(nobodyUid, nobodyGroup);
    if (GetParam().opens) {
        ASSERT_EQ(answer(*second), "ready") << second->readAllStandardError().toStdString();
        second->write("waybill 第二个帐户\nbackup 2026121402\n");
        EXPECT_EQ(answer(*second), "waybill");
        const QString secondBackup = db::backupFolderPath() + QStringLiteral("/VezAZ2026121402.db");
        EXPECT_EQ(answer(*second), "backup " + secondBackup.toStdString());
        second->closeWriteChannel();
        ASSERT_TRUE(second->waitForFinished(60000));
        EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
        // What the second account stored is the first one's to read, its backup too.
        EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT count(*) FROM 申通快递"))->toInt(), 1);
        EXPECT_EQ(modeOf(secondBackup), 0660u);
        struct stat made = {};
        ASSERT_EQ(::stat(QFile::encodeName(secondBackup).constData(), &made), 0);
        EXPECT_EQ(made.st_gid, ShopGroup);
    } else {
        ASSERT_TRUE(second->waitForFinished(60000));
        EXPECT_EQ(second->exitCode(), 1);
        const QStringList said = QString::fromUtf8(second->readAllStandardError()).trimmed().split(QLatin1Char('\n'));
        EXPECT_EQ(said.last(),
            QStringLiteral("当前帐户没有读写 %1 的权限，无法打开店里的数据。请让数据文件夹的主人给本组读写数据文件夹"
                           "及其中文件的权限（例如把文件夹设为 2770），再用那个帐户启动一次本软件。")
                .arg(shop + QLatin1String(GetParam().lacking)));
    }
}

const GroupFolderCase GroupFolderCases[] = {
    // The folder hands its group to what is made in it: any account of the group works in it.
    { "SetGroupFolderWithTheGroupAsAnOtherGroup", 02770, 02770, false, true },
    { "SetGroupFolderWithTheGroupAsTheMainGroup", 02770, 02770, true, true },
    // The group may read but not write: the second account learns why it cannot open the shop.
    { "FolderTheGroupMayOnlyRead", 02750, 02750, false, false, "/Vezaz.db" },
    // The files are the group's, but the folder no more: the log and index could not be made anew.
    { "FolderTheGroupMayNoLongerWriteIn", 02770, 02750, false, false, "" },
};

INSTANTIATE_TEST_SUITE_P(GroupFolders, GroupFolderTest, ::testing::ValuesIn(GroupFolderCases),
    [](const ::testing::TestParamInfo<GroupFolderCase>& groupCase) { return std::string(groupCase.param.name); });

} // namespace
