// The shared connection keeps its lock on the database file whatever else the program opens: a
// selection dialog, a history query on a backup, a backup, the compaction, a file dialog that
// looks into the data folder, a plain open and close of the database's files. On Linux, closing any
// descriptor of a file drops every lock the process holds on it; another program that then finds
// no lock takes itself for the file's last user, folds the write-ahead log into the file and
// deletes it while this program still writes into it, and what it writes next is lost on a crash.

#include "ProcessLocks.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "platform/db/Database.h"
#include "platform/db/DerivedKeys.h"
#include "platform/db/Maintenance.h"
#include "platform/db/SoleUse.h"
#include "platform/select/Pick.h"
#include "platform/select/SelectionDialog.h"
#include "shell/DatabaseMaintenance.h"
#include "shell/Startup.h"
#include "support/AppFixture.h"
#include "support/DialogScript.h"
#include "support/LoggedWarnings.h"
#include "support/PickScript.h"
#include "warehouse/WarehouseTestData.h"
#include "warehouse/windows/PickFilterValue.h"
#include "waybill/WaybillSources.h"
#include "waybill/carriers/CarrierDefinition.h"
#include "waybill/carriers/Carriers.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRegularExpression>
#include <QtGlobal>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using testsupport::AppFixture;

namespace {

// The lock another process meets on the file at `path`, as fcntl(F_GETLK) tells a child process
// that asks for a write lock on `length` bytes from `start` (0: to the end of the file, so the whole
// file by default): "none", or its kind and the holder's process.
std::string lockSeenFromAnotherProcess(const QString& path, off_t start = 0, off_t length = 0)
{
    const QByteArray name = QFile::encodeName(path);
    int answer[2];
    if (::pipe(answer) != 0)
        return "(no pipe)";
    const pid_t child = ::fork();
    if (child == 0) {
        // Only calls that are safe after fork in a process with threads.
        struct flock wanted = {};
        wanted.l_type = F_WRLCK;
        wanted.l_whence = SEEK_SET;
        wanted.l_start = start;
        wanted.l_len = length;
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        const bool asked = fd >= 0 && ::fcntl(fd, F_GETLK, &wanted) == 0;
        const long found[2] = { asked ? wanted.l_type : -1, asked ? long(wanted.l_pid) : 0L };
        const ssize_t written = ::write(answer[1], found, sizeof found);
        ::_exit(written == sizeof found ? 0 : 1);
    }
    ::close(answer[1]);
    long found[2] = { -1, 0 };
    const ssize_t read = ::read(answer[0], found, sizeof found);
    ::close(answer[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (read != sizeof found || found[0] < 0)
        return "(the child could not ask)";
    if (found[0] == F_UNLCK)
        return "none";
    // An open-file-description lock has no process: the system reports -1.
    const std::string holder = found[1] == ::getpid() ? "this process"
        : found[1] == -1                              ? "an open file description"
                                                      : std::to_string(found[1]);
    return (found[0] == F_RDLCK ? "shared lock of " : "write lock of ") + holder;
}

const std::string SharedLockOfThisProcess = "shared lock of this process";
const std::string SharedDescriptionLock = "shared lock of an open file description";

using testsupport::holdsPosixLock;

struct ConnectionOpener {
    const char* name;
    std::function<void(AppFixture&, testsupport::PickScript&, testsupport::DialogScript&)> open;
};
void PrintTo(const ConnectionOpener& opener, std::ostream* out) { *out << opener.name; }

void pickReceiverWithTheDialog(AppFixture&, testsupport::PickScript& picks, testsupport::DialogScript& dialogs)
{
    picks.openDialogs = true;
    dialogs.modal = [](QDialog& shown) {
        if (auto* dialog = qobject_cast<selection::SelectionDialog*>(&shown))
            dialog->OKButton->click();
        return shown.result();
    };
    const waybill::RowSource& receiver = *waybill::carriers::申通快递().receiverPicker;
    selection::pick(testsupport::session().connectionString(),
        { .sql = waybill::pickerStatement(receiver), .title = receiver.title });
}

void pickContentsRow(AppFixture&, testsupport::PickScript& picks, testsupport::DialogScript&)
{
    picks.chooseListRow(0);
    const waybill::RowSource& contents = *waybill::carriers::申通快递().contentsPicker;
    selection::pick(testsupport::session().connectionString(),
        { .sql = waybill::pickerStatement(contents), .title = contents.title, .form = selection::PickForm::Short });
}

void pickCounter(AppFixture&, testsupport::PickScript& picks, testsupport::DialogScript&)
{
    picks.chooseListRow(0);
    QLineEdit box;
    warehouse::PickFilterValue(testsupport::session().connectionString(), warehouse::FilterPicker::Counter, &box);
}

void queryHistoryOfABackup(AppFixture& fixture, testsupport::PickScript&, testsupport::DialogScript&)
{
    const QString backup = shell::backupDatabase(fixture.db());
    const auto history = db::openHistoryDatabase(QFileInfo(backup).fileName());
    db::scalar(*history, QStringLiteral("SELECT count(*) FROM 申通快递"));
}

void backUp(AppFixture& fixture, testsupport::PickScript&, testsupport::DialogScript&)
{
    shell::backupDatabase(fixture.db());
}

// As 数据备份's 确定 compacts: the shared connection closes, the file is compacted, it opens again.
void compact(AppFixture&, testsupport::PickScript&, testsupport::DialogScript&)
{
    shell::closeAppConnection(testsupport::session());
    shell::compactDatabaseFile(db::databasePath());
    shell::openAppConnection(testsupport::session());
}

void openSecondConnection(AppFixture&, testsupport::PickScript&, testsupport::DialogScript&)
{
    const auto second = db::openOtherConnection(db::databasePath());
    db::scalar(*second, QStringLiteral("SELECT count(*) FROM 申通快递"));
}

// The start stretches the key ahead; a second start in one run, or a test, does it with the file open.
void stretchKeyAhead(AppFixture&, testsupport::PickScript&, testsupport::DialogScript&)
{
    db::deriveKeyAhead(db::databasePath(), db::databaseKey());
}

// Not a connection, but what any library does that looks into a file.
void openAndCloseTheDatabaseFiles(AppFixture&, testsupport::PickScript&, testsupport::DialogScript&)
{
    for (const char* suffix : { "", "-wal", "-shm" }) {
        const int fd = ::open(QFile::encodeName(db::databasePath() + QLatin1String(suffix)).constData(), O_RDONLY);
        ASSERT_GE(fd, 0) << suffix;
        ::close(fd);
    }
}

// Qt's own file dialog, as the imports open it, on the data folder: it looks into the files it
// lists on a thread of its own, the database's too, though the filter hides them. It has when the
// engine's POSIX locks are gone.
void listTheDataFolderInAFileDialog(AppFixture&, testsupport::PickScript&, testsupport::DialogScript&)
{
    QFileDialog dialog(nullptr, QStringLiteral("打开"), QFileInfo(db::databasePath()).absolutePath(),
        QStringLiteral("Excel (*.xlsx *.xls)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    const QDeadlineTimer deadline(120000);
    while (holdsPosixLock(db::databasePath()) && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_FALSE(holdsPosixLock(db::databasePath())) << "the dialog never looked into the database";
    dialog.close();
}

const ConnectionOpener Openers[] = {
    { "ReceiverPickerDialog", pickReceiverWithTheDialog },
    { "ShortContentsPicker", pickContentsRow },
    { "WarehouseFilterPicker", pickCounter },
    { "HistoryQueryOnABackup", queryHistoryOfABackup },
    { "Backup", backUp },
    { "Compaction", compact },
    { "SecondReadWriteConnection", openSecondConnection },
    { "KeyStretchedAhead", stretchKeyAhead },
    { "PlainOpenAndCloseOfTheFiles", openAndCloseTheDatabaseFiles },
    { "FileDialogListingTheDataFolder", listTheDataFolderInAFileDialog },
};

class KeptLockTest : public AppFixture, public ::testing::WithParamInterface<ConnectionOpener> { };

TEST_P(KeptLockTest, TheSharedConnectionKeepsItsLockAfterAConnectionOpenedAndClosed)
{
    // The shared connection reads in write-ahead-log mode, and so holds its shared lock from now on.
    db::scalar(db(), QStringLiteral("SELECT count(*) FROM 申通快递"));
    ASSERT_THAT(lockSeenFromAnotherProcess(db::databasePath()),
        ::testing::AnyOf(SharedLockOfThisProcess, SharedDescriptionLock));

    GetParam().open(*this, picks, dialogs);
    db::scalar(db(), QStringLiteral("SELECT count(*) FROM 申通快递"));

    EXPECT_THAT(lockSeenFromAnotherProcess(db::databasePath()),
        ::testing::AnyOf(SharedLockOfThisProcess, SharedDescriptionLock));
    EXPECT_THAT(lockSeenFromAnotherProcess(db::databasePath() + QStringLiteral("-shm")),
        ::testing::AnyOf(SharedLockOfThisProcess, SharedDescriptionLock));
}

INSTANTIATE_TEST_SUITE_P(EveryWayAWindowOpensAConnection, KeptLockTest, ::testing::ValuesIn(Openers),
    [](const ::testing::TestParamInfo<ConnectionOpener>& opener) { return std::string(opener.param.name); });

// The locks kept for other programs never stand in the way of this program's own engine: the
// file's last connection still folds the log in and deletes it at its close, and a compaction
// leaves the log and comes back to it, the locks taken again on its new -shm.
class OwnEngineTest : public AppFixture { };

TEST_F(OwnEngineTest, TheLastConnectionFoldsTheLogInAndACompactionLeavesAndRetakesIt)
{
    const QString path = db::databasePath();
    warehousetest::addHandler(db(), QStringLiteral("H9"), QStringLiteral("赵六"), QStringLiteral("车间"));
    auto second = db::openOtherConnection(path);
    db::scalar(*second, QStringLiteral("SELECT count(*) FROM 经办人"));
    second.reset();
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal")));

    shell::closeAppConnection(testsupport::session());
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-shm")));

    shell::openAppConnection(testsupport::session());
    db::vacuum(db());
    db::scalar(db(), QStringLiteral("SELECT count(*) FROM 经办人"));
    openAndCloseTheDatabaseFiles(*this, picks, dialogs);
    EXPECT_EQ(lockSeenFromAnotherProcess(path), SharedDescriptionLock);
    EXPECT_EQ(lockSeenFromAnotherProcess(path + QStringLiteral("-shm")), SharedDescriptionLock);
}

// The bytes each kept lock lies on, as a second program's engine asks for them: the shared range of
// the database file (bytes 0x40000002 to 0x400001ff of its lock page) and the dead man switch of
// -shm (byte 128, after the log's eight lock bytes at 120). A lock a byte off would leave the
// switch free: a second program would take itself for the file's only user and reset -shm under
// this one's mapping.
struct LockedBytes {
    const char* name;
    const char* suffix;
    off_t start;
    off_t length;
    bool kept;
};
void PrintTo(const LockedBytes& bytes, std::ostream* out) { *out << bytes.name; }

const LockedBytes LockedByteCases[] = {
    { "SharedRange", "", 0x40000002, 510, true },
    { "PendingAndReservedBytes", "", 0x40000000, 2, false },
    { "AboveTheSharedRange", "", 0x40000200, 0, false },
    { "BelowTheLockPage", "", 0, 0x40000000, false },
    { "ShmDeadManSwitch", "-shm", 128, 1, true },
    { "ShmBelowTheSwitch", "-shm", 0, 128, false },
    { "ShmAboveTheSwitch", "-shm", 129, 0, false },
};

class KeptLockBytesTest : public AppFixture, public ::testing::WithParamInterface<LockedBytes> { };

TEST_P(KeptLockBytesTest, AnotherProcessMeetsTheKeptLocksOnTheEngineBytesAlone)
{
    db::scalar(db(), QStringLiteral("SELECT count(*) FROM 申通快递"));
    // The engine's own locks go, as a library's close of one of the files drops them.
    openAndCloseTheDatabaseFiles(*this, picks, dialogs);

    const LockedBytes& bytes = GetParam();
    EXPECT_EQ(lockSeenFromAnotherProcess(db::databasePath() + QLatin1String(bytes.suffix), bytes.start, bytes.length),
        bytes.kept ? SharedDescriptionLock : "none");
}

INSTANTIATE_TEST_SUITE_P(EachLockByte, KeptLockBytesTest, ::testing::ValuesIn(LockedByteCases),
    [](const ::testing::TestParamInfo<LockedBytes>& bytes) { return std::string(bytes.param.name); });

// A program the shop's starts (the .xls reader, LibreOffice, the sandbox) inherits none of the
// kept locks' descriptors: it would keep the folder marked in use after this program ends.
TEST_F(OwnEngineTest, AStartedProgramInheritsNoDescriptorOfTheDatabaseFiles)
{
    db::scalar(db(), QStringLiteral("SELECT count(*) FROM 申通快递"));
    ASSERT_THAT(lockSeenFromAnotherProcess(db::databasePath() + QStringLiteral("-shm"), 128, 1),
        ::testing::AnyOf(SharedLockOfThisProcess, SharedDescriptionLock));
    QProcess child;
    child.start(QStringLiteral("/bin/ls"), { QStringLiteral("-l"), QStringLiteral("/proc/self/fd/") });
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString descriptors = QString::fromLocal8Bit(child.readAllStandardOutput());
    EXPECT_THAT(descriptors.toStdString(), ::testing::HasSubstr("/proc/")) << "the child listed nothing";
    EXPECT_THAT(descriptors.toStdString(), ::testing::Not(::testing::HasSubstr("Vezaz.db")));
}

// A write lock that another process holds on a range of a file until release() or its end.
class LockOfAnotherProcess {
public:
    LockOfAnotherProcess(const QString& path, off_t start, off_t length)
    {
        const QByteArray name = QFile::encodeName(path);
        int held[2];
        if (::pipe(held) != 0 || ::pipe(m_release) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(held[0]);
            ::close(m_release[1]);
            struct flock lock = {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = start;
            lock.l_len = length;
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            const char answer = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
            if (::write(held[1], &answer, 1) != 1)
                ::_exit(1);
            char none;
            while (::read(m_release[0], &none, 1) > 0) { }
            ::_exit(0);
        }
        ::close(held[1]);
        ::close(m_release[0]);
        char answer = 'n';
        m_held = ::read(held[0], &answer, 1) == 1 && answer == 'y';
        ::close(held[0]);
    }
    ~LockOfAnotherProcess() { release(); }
    LockOfAnotherProcess(const LockOfAnotherProcess&) = delete;
    LockOfAnotherProcess& operator=(const LockOfAnotherProcess&) = delete;

    bool held() const { return m_held; }
    void release()
    {
        if (m_child <= 0)
            return;
        ::close(m_release[1]);
        ::waitpid(m_child, nullptr, 0);
        m_child = -1;
    }

private:
    int m_release[2] = { -1, -1 };
    pid_t m_child = -1;
    bool m_held = false;
};

// What keeps the kept locks from coming back at the end of a sole use (a compaction, the page
// size move): another program holds the switch byte a moment, so the lock is refused; or the
// connection, back in the log, cannot read at that moment to say so.
struct RetakeCase {
    const char* name;
    bool leaveTheLog;
};
void PrintTo(const RetakeCase& retake, std::ostream* out) { *out << retake.name; }

const RetakeCase RetakeCases[] = {
    { "TheRelockIsRefused", false },
    { "TheConnectionCannotReadItsMode", true },
};

class FailedRetakeTest : public AppFixture, public ::testing::WithParamInterface<RetakeCase> { };

TEST_P(FailedRetakeTest, IsLoggedAndTheLocksAreBackAtTheNextStatement)
{
    const QString path = db::databasePath();
    db::scalar(db(), QStringLiteral("SELECT count(*) FROM 申通快递"));
    const testsupport::LoggedWarnings logged;
    std::unique_ptr<LockOfAnotherProcess> other;
    {
        const db::SoleUse sole(db());
        if (GetParam().leaveTheLog) {
            db().execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
            db().execute(QStringLiteral("PRAGMA journal_mode=WAL"));
        } else {
            // As a file dialog drops the engine's own locks, leaving the switch byte free.
            openAndCloseTheDatabaseFiles(*this, picks, dialogs);
        }
        other = std::make_unique<LockOfAnotherProcess>(path + QStringLiteral("-shm"), 128, 1);
        ASSERT_TRUE(other->held());
    }
    std::vector<std::string> warnings;
    for (const QString& warning : testsupport::LoggedWarnings::warnings())
        warnings.push_back(warning.toStdString());
    EXPECT_THAT(warnings, ::testing::ElementsAre(::testing::HasSubstr(path.toStdString())));
    other->release();

    db::scalar(db(), QStringLiteral("SELECT count(*) FROM 申通快递"));
    openAndCloseTheDatabaseFiles(*this, picks, dialogs);
    EXPECT_EQ(lockSeenFromAnotherProcess(path), SharedDescriptionLock);
    EXPECT_EQ(lockSeenFromAnotherProcess(path + QStringLiteral("-shm"), 128, 1), SharedDescriptionLock);
}

INSTANTIATE_TEST_SUITE_P(EveryWayARetakeFails, FailedRetakeTest, ::testing::ValuesIn(RetakeCases),
    [](const ::testing::TestParamInfo<RetakeCase>& retake) { return std::string(retake.param.name); });

// The second program on the data folder: the program itself through its start and exit, or the
// sqlcipher shell reading the file.
enum class SecondProgram { Quorvella, SqlcipherShell };

// What the committing program does besides committing before the second program comes: nothing,
// a plain open and close of the database's files, or a file dialog that lists the data folder.
struct CrashCase {
    SecondProgram second;
    const char* meanwhile;
    const char* name;
};
void PrintTo(const CrashCase& crash, std::ostream* out) { *out << crash.name; }

const CrashCase CrashCases[] = {
    { SecondProgram::Quorvella, "", "Quorvella" },
    { SecondProgram::SqlcipherShell, "", "SqlcipherShell" },
    { SecondProgram::Quorvella, "touch", "QuorvellaAfterPlainOpenAndClose" },
    { SecondProgram::SqlcipherShell, "touch", "SqlcipherShellAfterPlainOpenAndClose" },
    { SecondProgram::Quorvella, "dialog", "QuorvellaAfterAFileDialog" },
    { SecondProgram::SqlcipherShell, "dialog", "SqlcipherShellAfterAFileDialog" },
};

class CrashAfterASecondProgramTest : public AppFixture, public ::testing::WithParamInterface<CrashCase> {
protected:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVELLA_HOME"), home());
        return environment;
    }

    // Sends one command to the committing program and returns its answer line.
    static std::string told(QProcess& program, const QByteArray& command)
    {
        program.write(command + '\n');
        while (!program.canReadLine()) {
            if (!program.waitForReadyRead(60000)) {
                program.waitForFinished(10000);
                return "(no answer: " + program.readAllStandardError().toStdString() + ')';
            }
        }
        return program.readLine().trimmed().toStdString();
    }

    void runSecondProgram(SecondProgram which) const
    {
        QProcess second;
        second.setProcessEnvironment(environment());
        if (which == SecondProgram::Quorvella) {
            second.start(QStringLiteral(QV_PROGRAM_FILE), { QStringLiteral("--quit-after-login-shown") });
        } else {
            second.start(QStringLiteral("/usr/bin/sqlcipher"), { db::databasePath() });
            second.write("PRAGMA key = '" + db::databaseKey() + "';\nPRAGMA cipher_page_size = "
                + QByteArray::number(db::PageSize) + ";\nSELECT count(*) FROM 申通快递;\n");
            second.closeWriteChannel();
        }
        ASSERT_TRUE(second.waitForStarted()) << second.errorString().toStdString();
        ASSERT_TRUE(second.waitForFinished(120000));
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    }

    // The files of the database that a process has open but that are gone from the folder.
    static std::vector<std::string> deletedDatabaseFiles(qint64 pid)
    {
        std::vector<std::string> deleted;
        const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString& fd : descriptors.entryList(QDir::Files | QDir::System)) {
            const QString target = QFileInfo(descriptors.filePath(fd)).symLinkTarget();
            if (target.contains(QLatin1String("Vezaz.db")) && target.endsWith(QLatin1String(" (deleted)")))
                deleted.push_back(target.toStdString());
        }
        return deleted;
    }
};

TEST_P(CrashAfterASecondProgramTest, BothCommitsSurviveAndTheLogIsNeverDeletedUnderTheWriter)
{
    warehousetest::addWarehouseRow(db(), 1, QStringLiteral("W1"));
    warehousetest::addNamedGoods(
        db(), QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("M3"), QStringLiteral("个"));
    warehousetest::addHandler(db(), QStringLiteral("H1"), QStringLiteral("张三"), QStringLiteral("车间"));
    warehousetest::addSupplier(db(), QStringLiteral("S1"), QStringLiteral("华东五金"));
    // Only the committing program and the second one hold the file from here on.
    shell::closeAppConnection(testsupport::session());

    QProcess writer;
    writer.setProcessEnvironment(environment());
    writer.start(QStringLiteral(QV_COMMITTING_PROGRAM), {});
    ASSERT_TRUE(writer.waitForStarted());
    ASSERT_TRUE(writer.waitForReadyRead(60000)) << writer.readAllStandardError().toStdString();
    ASSERT_EQ(QString::fromUtf8(writer.readLine()).trimmed(), QStringLiteral("ready"));

    EXPECT_EQ(told(writer, "waybill 第一次"), "waybill");
    EXPECT_THAT(told(writer, "stock"), ::testing::StartsWith("stock "));
    // The operator opens a selection dialog: a connection of its own opens and closes.
    EXPECT_EQ(told(writer, "pick"), "pick 1");
    if (const QByteArray meanwhile = GetParam().meanwhile; !meanwhile.isEmpty()) {
        ASSERT_EQ(told(writer, meanwhile), meanwhile.toStdString());
    }
    const QString log = db::databasePath() + QStringLiteral("-wal");
    struct stat before = {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &before), 0);

    runSecondProgram(GetParam().second);

    EXPECT_EQ(told(writer, "waybill 第二次"), "waybill");
    EXPECT_THAT(told(writer, "stock"), ::testing::StartsWith("stock "));
    EXPECT_EQ(deletedDatabaseFiles(writer.processId()), std::vector<std::string>());
    struct stat after = {};
    EXPECT_EQ(::stat(QFile::encodeName(log).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    ::kill(pid_t(writer.processId()), SIGKILL);
    writer.waitForFinished(60000);

    shell::openAppConnection(testsupport::session());
    const QString field = waybill::carriers::申通快递().storedFields().constFirst();
    db::Statement records
        = db().prepare(QStringLiteral("SELECT \"%1\" FROM 申通快递 ORDER BY jilutime, rowid").arg(field));
    std::vector<std::string> stored;
    while (records.step())
        stored.push_back(records.columnText(0).toStdString());
    EXPECT_EQ(stored, (std::vector<std::string> { "第一次", "第二次" }));
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT count(*) FROM 入库单"))->toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(SecondPrograms, CrashAfterASecondProgramTest, ::testing::ValuesIn(CrashCases),
    [](const ::testing::TestParamInfo<CrashCase>& crash) { return std::string(crash.param.name); });

} // namespace
