// The LibreOffice the program keeps running: started ahead of its first job, with a profile that
// remembers the version that ran in it, and ended so that it stores that profile.

#include "platform/libreoffice/OfficeEngine.h"
#include "platform/DataFolder.h"
#include "platform/RunFolder.h"
#include "platform/libreoffice/OfficeSockets.h"
#include "platform/office/OfficeTestFiles.h"
#include "platform/ui/Desktop.h"
#include "support/ChildReport.h"
#include "support/EndedProcess.h"
#include "support/OfficeStandIn.h"
#include "support/ThisTestAgain.h"
#include "support/UnixSockets.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <ostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

class OfficeEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            GTEST_SKIP() << "soffice is not installed";
        ASSERT_TRUE(m_home.isValid());
        qputenv("QUORVELLA_HOME", m_home.path().toUtf8());
    }
    void TearDown() override
    {
        ui::OfficeEngine::instance().stop();
        qunsetenv("QUORVELLA_HOME");
    }

    QString profileFile(const QString& name) const
    {
        return platform::accountPath(QStringLiteral("OfficeProfile/user/") + name);
    }

    // Starts the engine and turns the event loop until it says it is ready.
    void startAndWait()
    {
        bool ready = false;
        ASSERT_TRUE(ui::startOfficeEngine(&m_context, [&ready] { ready = true; }));
        ASSERT_TRUE(QTest::qWaitFor([&ready] { return ready; }, 200000));
        ASSERT_GT(ui::officeEngineProcessId(), 0);
    }

    QTemporaryDir m_home;
    QObject m_context;
};

// The version as LibreOffice itself says it ("LibreOffice 7.4.7.2 …" gives 7.4).
QString officeVersion()
{
    QProcess soffice;
    soffice.start(QStringLiteral("soffice"), { QStringLiteral("--version") });
    soffice.waitForFinished(120000);
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral(R"(LibreOffice (\d+\.\d+))"))
                                              .match(QString::fromUtf8(soffice.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1) : QString();
}

QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool processExists(qint64 pid) { return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH; }

// The kept profile of the data folder `home`: in the account folder of that data folder.
QString keptProfileOf(const QTemporaryDir& home)
{
    const QByteArray before = qgetenv("QUORVELLA_HOME");
    qputenv("QUORVELLA_HOME", home.path().toUtf8());
    const QString profile = platform::accountPath(QStringLiteral("OfficeProfile"));
    if (before.isEmpty())
        qunsetenv("QUORVELLA_HOME");
    else
        qputenv("QUORVELLA_HOME", before);
    return profile;
}

// A start that is not taken for the first after an upgrade never runs LibreOffice's graphics
// self-test, which rewrites GraphicsRenderTests.log in the profile each time it runs.
TEST_F(OfficeEngineTest, LibreOfficeStartsAheadRemembersItsVersionAndEndsLeavingNothingRunning)
{
    const QString version = officeVersion();
    ASSERT_FALSE(version.isEmpty());

    startAndWait();
    const qint64 first = ui::officeEngineProcessId();
    // Running already: nothing to wait for.
    EXPECT_FALSE(ui::startOfficeEngine(&m_context, [] { ADD_FAILURE() << "no second start"; }));

    ui::OfficeEngine::instance().stop(ui::OfficeEngine::Stop::Graceful);
    EXPECT_FALSE(processExists(first));
    const QString settings = fileText(profileFile(QStringLiteral("registrymodifications.xcu")));
    EXPECT_TRUE(settings.contains(
        QStringLiteral(R"(<prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>%1</value>)").arg(version)))
        << settings.toStdString();
    const QFileInfo selfTest(profileFile(QStringLiteral("GraphicsRenderTests.log")));
    const QDateTime selfTestRan = selfTest.exists() ? selfTest.lastModified() : QDateTime();

    // A print asked for while LibreOffice starts waits for the start and goes through.
    const QString note = m_home.filePath(QStringLiteral("note.txt"));
    QFile file(note);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Quorvella\n");
    file.close();
    bool ready = false;
    ASSERT_TRUE(ui::startOfficeEngine(&m_context, [&ready] { ready = true; }));
    bool converted = false;
    QString failure;
    ui::startOfficeJob(
        { note, QString(), m_home.path(), QString() }, 200s, &m_context, [&](bool ok, const QString& why) {
            EXPECT_TRUE(ready) << "the job follows the start";
            converted = ok;
            failure = why;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return converted || !failure.isEmpty(); }, 200000));
    EXPECT_TRUE(converted) << failure.toStdString();
    EXPECT_TRUE(QFileInfo::exists(m_home.filePath(QStringLiteral("note.pdf"))));
    const qint64 second = ui::officeEngineProcessId();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);

    const QFileInfo selfTestAgain(profileFile(QStringLiteral("GraphicsRenderTests.log")));
    EXPECT_EQ(selfTestAgain.exists() ? selfTestAgain.lastModified() : QDateTime(), selfTestRan)
        << "the second start ran the graphics self-test again";

    ui::OfficeEngine::instance().stop(ui::OfficeEngine::Stop::Graceful);
    EXPECT_FALSE(processExists(second));
}

// LibreOffice looks on its search path for GnuPG (gpgconf, gpg, gpgsm) to check each document it
// opens for signatures, and for paperconf: it is given a search path of its own folder alone, so
// neither the quarter of a second those programs take nor a program of those names planted on the
// user's path runs while it converts a .docx. Each planted program notes that it ran.
TEST_F(OfficeEngineTest, LibreOfficeRunsNoProgramOfTheUsersSearchPathWhileItConverts)
{
    QTemporaryDir planted;
    ASSERT_TRUE(planted.isValid());
    const QString ran = planted.filePath(QStringLiteral("ran"));
    for (const char* name : { "gpgconf", "gpg", "gpg2", "gpgsm", "paperconf" }) {
        QFile program(planted.filePath(QLatin1String(name)));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\necho \"$0\" >> \"" + QFile::encodeName(ran) + "\"\nexit 1\n");
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(planted.path()) + ":" + savedPath);

    const QString document = m_home.filePath(QStringLiteral("note.docx"));
    officetest::writeZip(document, officetest::minimalDocx("<w:p><w:r><w:t>Quorvella</w:t></w:r></w:p>"));
    bool converted = false;
    QString failure;
    ui::startOfficeJob(
        { document, QString(), m_home.path(), QString() }, 200s, &m_context, [&](bool ok, const QString& why) {
            converted = ok;
            failure = why;
        });
    const bool answered = QTest::qWaitFor([&] { return converted || !failure.isEmpty(); }, 200000);
    qputenv("PATH", savedPath);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(converted) << failure.toStdString();
    EXPECT_TRUE(QFileInfo::exists(m_home.filePath(QStringLiteral("note.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(ran)) << fileText(ran).toStdString();
}

// A program whose data folder changes (every test does) stops the LibreOffice kept in the old
// folder's profile when the next job comes, and starts that job in the new folder's profile. The
// stand-in answers each start with the profile it was given and ends, so each job fails with the
// profile it ran in, and no LibreOffice is needed.
TEST(OfficeEngineProfileTest, AJobAfterTheDataFolderChangedRunsInTheNewFoldersProfile)
{
    testsupport::OfficeStandIn office;
    office.install("echo \"$1\"\nexit 1\n");
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    QObject context;

    const auto runIn = [&context](const QTemporaryDir& home) {
        qputenv("QUORVELLA_HOME", home.path().toUtf8());
        std::optional<QString> failure;
        ui::OfficeEngine::instance().submit({ home.filePath(QStringLiteral("note.txt")), QString(), home.path(), {} },
            60s, &context, [&failure](bool, const QString& why) { failure = why; });
        EXPECT_TRUE(QTest::qWaitFor([&failure] { return failure.has_value(); }, 60000));
        return failure.value_or(QString());
    };
    const auto profileOf = [](const QTemporaryDir& home) {
        return QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(keptProfileOf(home)).toString();
    };

    EXPECT_EQ(runIn(first), profileOf(first));
    EXPECT_EQ(runIn(second), profileOf(second));
    // Back again: the helper of the second folder is stopped in turn.
    EXPECT_EQ(runIn(first), profileOf(first));

    ui::OfficeEngine::instance().stop();
    qunsetenv("QUORVELLA_HOME");
}

// The kept LibreOffice and the helper that leads it hold no descriptor of the program's (one it
// was started with, here a file the test holds open without close-on-exec), and make their files
// and sockets for the account alone, whatever the program's own mask. The stand-in reports its
// parent, the helper, and ends.
TEST(OfficeEngineChildTest, TheHelperHoldsNoDescriptorOfTheProgramsAndMakesPrivateFiles)
{
    testsupport::OfficeStandIn office;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString report = home.filePath(QStringLiteral("report"));
    office.install(testsupport::childReportCommand(report, "$PPID") + "exit 1\n");
    qputenv("QUORVELLA_HOME", home.path().toUtf8());
    const testsupport::InheritedDescriptor inherited;
    ASSERT_TRUE(inherited.isOpen());
    // A data folder the shop shares with its group.
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 02770), 0);
    const mode_t savedMask = ::umask(002);
    QObject context;
    std::optional<QString> failure;
    ui::OfficeEngine::instance().submit({ home.filePath(QStringLiteral("note.txt")), QString(), home.path(), {} }, 60s,
        &context, [&failure](bool, const QString& why) { failure = why; });
    const QByteArray said = testsupport::waitForChildReport(report);
    EXPECT_TRUE(QTest::qWaitFor([&failure] { return failure.has_value(); }, 60000));
    ::umask(savedMask);
    ui::OfficeEngine::instance().stop();
    qunsetenv("QUORVELLA_HOME");

    ASSERT_FALSE(said.isEmpty()) << "the stand-in reported nothing";
    EXPECT_FALSE(said.contains(QFile::encodeName(inherited.path()))) << said.constData();
    EXPECT_TRUE(said.contains("umask 0077")) << said.constData();
}

// Where the office program is a launcher script (an installation without soffice.bin beside it,
// here a stand-in that needs the system's dirname), it runs on the system's folders: started on
// its own folder alone, its first line of script would find nothing.
TEST(OfficeEngineChildTest, ALauncherScriptFindsTheSystemsPrograms)
{
    QTemporaryDir bin;
    QTemporaryDir home;
    ASSERT_TRUE(bin.isValid() && home.isValid());
    const QString report = home.filePath(QStringLiteral("report"));
    QFile launcher(bin.filePath(QStringLiteral("soffice")));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    launcher.write("#!/bin/sh\ndirname \"$0\" > '" + QFile::encodeName(report) + "'\nexit 1\n");
    launcher.close();
    launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + savedPath);
    qputenv("QUORVELLA_HOME", home.path().toUtf8());
    QObject context;
    std::optional<QString> failure;
    ui::OfficeEngine::instance().submit({ home.filePath(QStringLiteral("note.txt")), QString(), home.path(), {} }, 60s,
        &context, [&failure](bool, const QString& why) { failure = why; });
    EXPECT_TRUE(QTest::qWaitFor([&failure] { return failure.has_value(); }, 60000));
    ui::OfficeEngine::instance().stop();
    qputenv("PATH", savedPath);
    qunsetenv("QUORVELLA_HOME");

    EXPECT_EQ(fileText(report).trimmed(), bin.path());
}

// The pipe the kept LibreOffice listens on is the account's alone, even where the shop shares its
// data folder with a group (2770) and the program runs under a mask that lets the group write: a
// member of the group who reached it could have LibreOffice read and write the account's files.
TEST_F(OfficeEngineTest, LibreOfficesPipeIsTheAccountsAloneInAGroupFolder)
{
    ASSERT_EQ(::chmod(QFile::encodeName(m_home.path()).constData(), 02770), 0);
    const mode_t savedMask = ::umask(002);
    startAndWait();
    ::umask(savedMask);

    // In LibreOffice's own /tmp.
    const QString prefix = QStringLiteral("OSL_PIPE_%1_quorvella_%2_").arg(::getuid()).arg(::getpid());
    const QFileInfoList pipes
        = QDir(QStringLiteral("/proc/%1/root/tmp").arg(ui::officeEngineProcessId()))
              .entryInfoList({ prefix + QLatin1Char('*') }, QDir::System | QDir::Files | QDir::Hidden, QDir::Time);
    ASSERT_FALSE(pipes.isEmpty()) << "no pipe named " << prefix.toStdString();
    struct stat status { };
    ASSERT_EQ(::lstat(QFile::encodeName(pipes.front().filePath()).constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 077, 0u) << std::oct << (status.st_mode & 07777);
}

// The names of `names` that are in the machine's /tmp.
QStringList inMachinesTmp(const QStringList& names)
{
    QStringList there;
    for (const QString& name : names) {
        if (QFileInfo::exists(QStringLiteral("/tmp/") + name) || QFileInfo(QStringLiteral("/tmp/") + name).isSymLink())
            there.append(name);
    }
    return there;
}

// A session of the kept LibreOffice leaves nothing of its own in /tmp: its scratch folders (lu*.tmp)
// are made in the run's private folder, which goes with the run (or, after a kill, at the next
// start), and its sockets, which LibreOffice always makes in /tmp, are made in a /tmp of its own,
// never the machine's, and go with it however it ended.
TEST_F(OfficeEngineTest, ASessionLeavesNoScratchFolderOrSocketInTmp)
{
    const QString prefix = QStringLiteral("OSL_PIPE_%1_quorvella_%2_").arg(::getuid()).arg(::getpid());
    const auto sockets = [&prefix] {
        return QDir(QStringLiteral("/tmp")).entryList({ prefix + QLatin1Char('*') }, QDir::AllEntries | QDir::System);
    };
    for (const auto how : { ui::OfficeEngine::Stop::Graceful, ui::OfficeEngine::Stop::Kill }) {
        SCOPED_TRACE(how == ui::OfficeEngine::Stop::Graceful ? "ended by itself" : "killed");
        const QStringList socketsBefore = sockets();
        startAndWait();
        const qint64 office = ui::officeEngineProcessId();
        QFile environment(QStringLiteral("/proc/%1/environ").arg(office));
        ASSERT_TRUE(environment.open(QIODevice::ReadOnly));
        const QList<QByteArray> variables = environment.readAll().split('\0');
        EXPECT_TRUE(variables.contains("TMPDIR=" + QFile::encodeName(platform::runFolder())))
            << "LibreOffice's TMPDIR is not the run's folder";
        const QStringList scratch = QDir(platform::runFolder()).entryList({ QStringLiteral("lu*.tmp") }, QDir::Dirs);
        EXPECT_FALSE(scratch.isEmpty()) << "no scratch folder of LibreOffice's in the run's folder";
        const QStringList session = testsupport::socketsBoundBy(office, QStringLiteral("/tmp"));
        EXPECT_TRUE(session.filter(QStringLiteral("_SingleOfficeIPC_")).size() > 0)
            << "no single-instance socket of LibreOffice's";
        EXPECT_TRUE(session.filter(prefix).size() > 0) << "no pipe named " << prefix.toStdString();
        EXPECT_EQ(sockets(), socketsBefore) << "LibreOffice's pipe is in the machine's /tmp";
        EXPECT_EQ(inMachinesTmp(session), QStringList()) << "LibreOffice's sockets are in the machine's /tmp";

        ui::OfficeEngine::instance().stop(how);
        EXPECT_TRUE(QTest::qWaitFor([office] { return !processExists(office); }, 60000));
        EXPECT_EQ(sockets(), socketsBefore);
        EXPECT_EQ(inMachinesTmp(session), QStringList());
    }
}

// A killed LibreOffice leaves its sockets behind, its own single-instance one among them: in its own
// /tmp, which goes with it, never in the machine's.
TEST_F(OfficeEngineTest, AKilledLibreOfficeLeavesNoSocketInTheMachinesTmp)
{
    startAndWait();
    const qint64 office = ui::officeEngineProcessId();
    const QStringList session = testsupport::socketsBoundBy(office, QStringLiteral("/tmp"));
    ASSERT_FALSE(session.filter(QStringLiteral("_SingleOfficeIPC_")).isEmpty())
        << "no single-instance socket of LibreOffice's";

    ASSERT_EQ(::kill(pid_t(office), SIGKILL), 0);
    // Ended, though its parent, the helper, may not have taken its end yet.
    const auto ended = [office] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(office));
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().split(')').value(1).trimmed().startsWith('Z');
    };
    ASSERT_TRUE(QTest::qWaitFor(ended, 60000));
    EXPECT_EQ(inMachinesTmp(session), QStringList());
}

// The name LibreOffice gives its single-instance socket for the profile at `profileUrl`: the MD5 of
// the URL's UTF-16 code units, each byte in hexadecimal without a leading zero.
QString singleInstanceSocket(const QString& profileUrl)
{
    QByteArray units;
    for (const QChar unit : profileUrl) {
        units.append(char(unit.unicode() & 0xff));
        units.append(char(unit.unicode() >> 8));
    }
    QString hash;
    for (const char byte : QCryptographicHash::hash(units, QCryptographicHash::Md5))
        hash += QString::number(quint8(byte), 16);
    return QStringLiteral("OSL_PIPE_%1_SingleOfficeIPC_").arg(::getuid()) + hash;
}

// Another account that listens, before the account's LibreOffice starts, at every name in /tmp and
// /var/tmp that LibreOffice or the program could give its sockets (names anyone can compute: the
// single-instance socket from the profile's place, the program's pipes from its process id) changes
// nothing: the template is converted, and nothing ever knocks at the listeners.
TEST_F(OfficeEngineTest, ListenersAtEveryNameItsSocketsCouldHaveChangeNothing)
{
    const QString profileUrl = QUrl::fromLocalFile(platform::accountPath(QStringLiteral("OfficeProfile"))).toString();
    QStringList names { singleInstanceSocket(profileUrl) };
    for (int pipe = 1; pipe <= 256; ++pipe)
        names.append(QStringLiteral("OSL_PIPE_%1_quorvella_%2_%3").arg(::getuid()).arg(::getpid()).arg(pipe));
    std::vector<std::pair<QString, int>> listeners;
    const auto closeAll = [&listeners] {
        for (const auto& [path, fd] : listeners) {
            ::close(fd);
            QFile::remove(path);
        }
    };
    for (const char* folder : { "/tmp/", "/var/tmp/" }) {
        for (const QString& name : names) {
            const QString path = QLatin1String(folder) + name;
            const int fd = testsupport::listeningSocket(path);
            if (fd < 0) {
                closeAll();
                FAIL() << "no listener could be made at " << path.toStdString();
            }
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
            listeners.emplace_back(path, fd);
        }
    }

    const QString document = m_home.filePath(QStringLiteral("note.docx"));
    officetest::writeZip(document, officetest::minimalDocx("<w:p><w:r><w:t>Quorvella</w:t></w:r></w:p>"));
    std::optional<std::pair<bool, QString>> answer;
    ui::startOfficeJob({ document, QString(), m_home.path(), QString() }, 100s, &m_context,
        [&answer](bool ok, const QString& why) { answer.emplace(ok, why); });
    const bool answered = QTest::qWaitFor([&answer] { return answer.has_value(); }, 200000);
    const QStringList bound = testsupport::socketsBoundBy(ui::officeEngineProcessId(), QStringLiteral("/tmp"));
    QStringList knocked;
    for (const auto& [path, fd] : listeners) {
        const int caller = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (caller >= 0) {
            knocked.append(path);
            ::close(caller);
        }
    }
    closeAll();

    ASSERT_TRUE(answered);
    EXPECT_EQ(*answer, std::make_pair(true, QString()));
    EXPECT_TRUE(QFileInfo::exists(m_home.filePath(QStringLiteral("note.pdf"))));
    EXPECT_EQ(knocked, QStringList());
    // The names listened at are those LibreOffice and the program gave their sockets.
    EXPECT_TRUE(bound.contains(names.front())) << bound.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(bound.filter(QStringLiteral("_quorvella_")).isEmpty()) << bound.join(QLatin1Char(' ')).toStdString();
    for (const QString& name : bound.filter(QStringLiteral("_quorvella_")))
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
}

// Without bubblewrap LibreOffice would make its sockets in the machine's /tmp: nothing is started,
// and the shop is told what to install, at once.
TEST(OfficeEngineSandboxTest, WithoutBubblewrapNothingStartsAndTheShopIsToldWhatToInstall)
{
    testsupport::OfficeStandIn office;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString ran = home.filePath(QStringLiteral("ran"));
    office.install("touch '" + QFile::encodeName(ran) + "'\nexit 1\n");
    // Its search path holds LibreOffice (the stand-in) and no bubblewrap.
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(office.folder()));
    qputenv("QUORVELLA_HOME", home.path().toUtf8());
    QObject context;
    std::optional<QString> failure;
    ui::OfficeEngine::instance().submit({ home.filePath(QStringLiteral("note.txt")), QString(), home.path(), {} }, 60s,
        &context, [&failure](bool, const QString& why) { failure = why; });
    EXPECT_TRUE(QTest::qWaitFor([&failure] { return failure.has_value(); }, 5000));
    ui::OfficeEngine::instance().stop();
    qputenv("PATH", savedPath);
    qunsetenv("QUORVELLA_HOME");

    EXPECT_EQ(failure.value_or(QString()),
        QStringLiteral("没有找到隔离运行 LibreOffice 所需的 bubblewrap（bwrap），为安全起见不启动 LibreOffice。"
                       "请安装软件包 bubblewrap"));
    EXPECT_FALSE(QFileInfo::exists(ran)) << "LibreOffice was started";
}

// The print of a run that is killed (a child that runs this test's print alone, killed with its
// LibreOffice running): its LibreOffice goes with it, and once the next start has cleared what killed
// runs left, nothing of it is in /tmp: no socket of its LibreOffice's, no run folder.
TEST_F(OfficeEngineTest, AProgramKilledDuringAPrintLeavesNothingInTmpAfterTheNextStart)
{
    if (qEnvironmentVariableIsSet("QV_PRINT_UNTIL_KILLED")) {
        // The child: starts LibreOffice with the template laid out, says so, and waits to be killed.
        const QString document = m_home.filePath(QStringLiteral("note.docx"));
        officetest::writeZip(document, officetest::minimalDocx("<w:p><w:r><w:t>Quorvella</w:t></w:r></w:p>"));
        startAndWait();
        ui::startOfficeJob(
            { document, QString(), m_home.path(), QString() }, 200s, &m_context, [](bool, const QString&) {});
        QFile said(qEnvironmentVariable("QV_PRINT_UNTIL_KILLED"));
        ASSERT_TRUE(said.open(QIODevice::WriteOnly));
        said.write(QByteArray::number(ui::officeEngineProcessId()) + ' '
            + QFile::encodeName(platform::accountPath(QStringLiteral("OfficeProfile"))) + '\n');
        said.close();
        QTest::qWait(600000);
        return;
    }
    const QString said = m_home.filePath(QStringLiteral("said"));
    QProcess child;
    testsupport::startThisTestAgain(
        child, QStringLiteral("QV_PRINT_UNTIL_KILLED"), said, QProcess::ForwardedErrorChannel);
    ASSERT_TRUE(child.waitForStarted());
    const qint64 program = child.processId();
    const bool printing
        = QTest::qWaitFor([&] { return QFileInfo(said).size() > 0 || child.state() == QProcess::NotRunning; }, 200000);
    QFile saidFile(said);
    ASSERT_TRUE(printing && saidFile.open(QIODevice::ReadOnly)) << "the child did not start its print";
    const QByteArray line = saidFile.readAll().trimmed();
    const qint64 office = line.left(line.indexOf(' ')).toLongLong();
    const QString profile = QFile::decodeName(line.mid(line.indexOf(' ') + 1));
    ASSERT_GT(office, 0);

    ::kill(pid_t(program), SIGKILL);
    child.waitForFinished();
    ASSERT_TRUE(QTest::qWaitFor([office] { return !processExists(office); }, 60000)) << "its LibreOffice outlived it";
    // The next start's clearing.
    process::removeWhatKilledRunsAndTheirOfficesLeft();

    const QStringList left = QDir(QStringLiteral("/tmp"))
                                 .entryList({ QStringLiteral("OSL_PIPE_%1_quorvella_%2_*").arg(::getuid()).arg(program),
                                                singleInstanceSocket(QUrl::fromLocalFile(profile).toString()),
                                                QLatin1String(platform::RunFolderPrefix) + QString::number(program)
                                                    + QStringLiteral("-*") },
                                     QDir::AllEntries | QDir::System | QDir::Hidden);
    EXPECT_EQ(left, QStringList());
    EXPECT_EQ(
        QDir(platform::runFolderParent())
            .entryList({ QLatin1String(platform::RunFolderPrefix) + QString::number(program) + QStringLiteral("-*") },
                QDir::AllEntries | QDir::System | QDir::Hidden),
        QStringList());
}

// A job that is running when the engine is stopped (a job past its time, the program's end) is
// answered, as failed, and the job after it is taken up: a caller waiting for its print never
// waits for ever. The stand-in never answers, so the job runs until the stop.
TEST(OfficeEngineStopTest, TheJobRunningWhenTheEngineStopsIsAnsweredAsFailedAndTheNextRuns)
{
    testsupport::OfficeStandIn office;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Where the stand-in can write: the folder the job's result goes to.
    const QString started = home.filePath(QStringLiteral("started"));
    office.install("touch '" + QFile::encodeName(started) + "'\nsleep 120\n");
    qputenv("QUORVELLA_HOME", home.path().toUtf8());
    QObject context;
    std::vector<std::pair<bool, QString>> answers;
    const auto submit = [&] {
        ui::OfficeEngine::instance().submit({ home.filePath(QStringLiteral("note.txt")), QString(), home.path(), {} },
            120s, &context, [&answers](bool ok, const QString& why) { answers.emplace_back(ok, why); });
    };
    submit();
    submit();
    // Running: the helper has started LibreOffice (the stand-in), which holds the first job.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(started); }, 60000));
    EXPECT_TRUE(answers.empty());

    ui::OfficeEngine::instance().stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.empty(); }, 60000)) << "the stopped job went unanswered";
    EXPECT_EQ(answers.front(), std::make_pair(false, QStringLiteral("LibreOffice 意外中止")));
    // The second job starts a LibreOffice of its own, and is answered when that one is stopped.
    ASSERT_TRUE(QFile::remove(started));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(started); }, 60000));
    ui::OfficeEngine::instance().stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, 60000));
    EXPECT_FALSE(answers.back().first);
    qunsetenv("QUORVELLA_HOME");
}

// The kept LibreOffice runs with the settings the sandboxed calculation runs with (macros never run,
// links never updated), written over whatever its profile held for them before each start; what
// else LibreOffice stored in the profile stays. The stand-in ends at once: the helper prepares the
// profile before it starts LibreOffice, so no LibreOffice is needed.
TEST(OfficeEngineProfileTest, ItsProfileGetsTheProgramsSettingsOverItsOwn)
{
    testsupport::OfficeStandIn office;
    office.install("exit 1\n");
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("QUORVELLA_HOME", home.path().toUtf8());
    const QString xcu = keptProfileOf(home) + QStringLiteral("/user/registrymodifications.xcu");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(xcu).absolutePath()));
    const QString kept
        = QStringLiteral(R"(<item oor:path="/org.openoffice.Office.Writer/Print"><prop )"
                         R"(oor:name="PrintPageBackground" oor:op="fuse"><value>false</value></prop></item>)");
    QFile own(xcu);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(QStringLiteral(
        R"(<?xml version="1.0" encoding="UTF-8"?><oor:items xmlns:oor="http://openoffice.org/2001/registry">)"
        R"(<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" )"
        R"(oor:op="fuse"><value>0</value></prop></item>)"
        R"(<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop )"
        R"(oor:name="DisableMacrosExecution" oor:op="fuse"><value>false</value></prop></item>%1)"
        R"(<item oor:path="/org.openoffice.Office.Calc/Content/Update"><prop oor:name="Link" oor:op="fuse">)"
        R"(<value>0</value></prop></item></oor:items>)")
                  .arg(kept)
                  .toUtf8());
    own.close();
    QObject context;
    bool answered = false;
    ui::OfficeEngine::instance().submit({ home.filePath(QStringLiteral("note.txt")), QString(), home.path(), {} }, 60s,
        &context, [&answered](bool, const QString&) { answered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&answered] { return answered; }, 60000));
    ui::OfficeEngine::instance().stop();
    qunsetenv("QUORVELLA_HOME");

    const QString written = fileText(xcu);
    for (const char* setting : { R"(<prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value>)",
             R"(<prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value>)",
             R"(<prop oor:name="Link" oor:op="fuse"><value>1</value>)" })
        EXPECT_TRUE(written.contains(QLatin1String(setting))) << setting << "\n" << written.toStdString();
    // One value a setting: the profile's own are gone.
    for (const char* name : { "MacroSecurityLevel", "DisableMacrosExecution", "\"Link\"" })
        EXPECT_EQ(written.count(QLatin1String(name)), 1) << name << "\n" << written.toStdString();
    EXPECT_TRUE(written.contains(kept)) << written.toStdString();
}

// What the fontconfig tool `program` says for `arguments` under the font setting `setting`, the
// one in force when it is empty.
QString fontconfigSays(const QString& program, const QStringList& arguments, const QString& setting)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!setting.isEmpty())
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), setting);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    tool.waitForFinished(60000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The faces fontconfig lists ("file|index|families" each) under the font setting `setting`.
QStringList fontFaces(const QString& setting)
{
    QStringList faces = fontconfigSays(QStringLiteral("fc-list"),
        { QStringLiteral("--format"), QStringLiteral("%{file}|%{index}|%{family}\\n") }, setting)
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    faces.sort();
    return faces;
}

// The font a Chinese text asking for 宋体 gets under the setting `setting`.
QString chineseFont(const QString& setting)
{
    return fontconfigSays(QStringLiteral("fc-match"),
        { QStringLiteral("--format"), QStringLiteral("%{file}|%{index}"), QStringLiteral("宋体:lang=zh-cn") }, setting);
}

// What a stand-in for LibreOffice running `body` says when the engine starts it in the data folder
// `home`.
QString whatTheStandInSays(const QTemporaryDir& home, const QByteArray& body)
{
    testsupport::OfficeStandIn office;
    office.install(body);
    qputenv("QUORVELLA_HOME", home.path().toUtf8());
    QObject context;
    std::optional<QString> said;
    ui::OfficeEngine::instance().submit({ home.filePath(QStringLiteral("note.txt")), QString(), home.path(), {} }, 60s,
        &context, [&said](bool, const QString& why) { said = why; });
    EXPECT_TRUE(QTest::qWaitFor([&said] { return said.has_value(); }, 60000));
    ui::OfficeEngine::instance().stop();
    qunsetenv("QUORVELLA_HOME");
    return said.value_or(QString());
}

// The font files of the faces `faces` (as fontFaces() gives them), each once.
QStringList fileNames(const QStringList& faces)
{
    QStringList result;
    for (const QString& face : faces)
        result.append(face.section(QLatin1Char('|'), 0, 0));
    result.removeDuplicates();
    return result;
}

bool simplifiedChinese(const QString& face)
{
    static const QRegularExpression family(QStringLiteral(" (SC|CN)(,|$)"));
    return family.match(face.section(QLatin1Char('|'), 2)).hasMatch();
}

} // namespace

// LibreOffice reads every face of a font collection again for each face it is shown, which costs
// its start a second and more with the CJK collections. It is shown every font file of the system,
// but of a collection with a simplified-Chinese face (Noto CJK, AR PL UKai) only those faces, and a
// Chinese text gets the font it gets from the system. The stand-in says the setting it was given.
TEST(OfficeEngineFontTest, LibreOfficeSeesEveryFontFileButOnlyTheSimplifiedChineseFacesOfACollection)
{
    if (QStandardPaths::findExecutable(QStringLiteral("fc-list")).isEmpty())
        GTEST_SKIP() << "fontconfig's fc-list is not installed";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString setting = whatTheStandInSays(home, "echo \"$FONTCONFIG_FILE\"\nexit 1\n");
    ASSERT_TRUE(setting.startsWith(keptProfileOf(home) + QLatin1Char('/')) && QFileInfo::exists(setting))
        << setting.toStdString();

    const QStringList system = fontFaces(QString());
    const QStringList seen = fontFaces(setting);
    ASSERT_FALSE(system.isEmpty());
    const auto facesOf = [](const QStringList& faces, const QString& file) {
        return faces.filter(
            QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(file + QLatin1Char('|'))));
    };
    EXPECT_EQ(fileNames(seen), fileNames(system));
    for (const QString& file : fileNames(system)) {
        const QStringList all = facesOf(system, file);
        QStringList simplified;
        std::copy_if(all.begin(), all.end(), std::back_inserter(simplified), simplifiedChinese);
        EXPECT_EQ(facesOf(seen, file), simplified.isEmpty() ? all : simplified) << file.toStdString();
    }
    EXPECT_EQ(chineseFont(setting), chineseFont(QString()));
}

// LibreOffice checks every document it opens for signatures, with a certificate store it would
// otherwise make anew at every start in a temporary folder, or take from the user's browser: it
// keeps one of its own in the profile.
TEST(OfficeEngineProfileTest, LibreOfficeKeepsItsCertificateStoreInTheProfile)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString store = whatTheStandInSays(home, "echo \"$MOZILLA_CERTIFICATE_FOLDER\"\nexit 1\n");
    EXPECT_EQ(store, keptProfileOf(home) + QStringLiteral("/certificates"));
    EXPECT_TRUE(QFileInfo(store).isDir()) << store.toStdString();
}

// Whether `path` and every folder above it up to the root can be changed by no account but this
// one: each is this account's own or the system's, not a link, and writable by no one else unless
// sticky. Says what is not.
std::string whoElseCanChange(const QString& path)
{
    for (QString step = path;; step = QFileInfo(step).absolutePath()) {
        struct stat info = {};
        if (::lstat(QFile::encodeName(step).constData(), &info) != 0)
            return step.toStdString() + " is missing";
        if (S_ISLNK(info.st_mode))
            return step.toStdString() + " is a link";
        if (info.st_uid != ::geteuid() && info.st_uid != 0)
            return step.toStdString() + " is another account's";
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0)
            return step.toStdString() + " is writable by others";
        if (QFileInfo(step).isRoot())
            return {};
    }
}

// A colleague of a shared data folder plants a profile there whose certificate store names a module
// of his: the certificate library would load it into this account's LibreOffice. The kept profile
// and its store are the account's own, where no one else can plant or swap a thing: the planted
// store is never handed over, and the account's folder is 0700 and its own.
TEST(OfficeEngineProfileTest, ACertificateStorePlantedInTheSharedFolderIsNeverHandedToLibreOffice)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 02770), 0);
    const QString planted = home.filePath(QStringLiteral("OfficeProfile/certificates"));
    ASSERT_TRUE(QDir().mkpath(planted));
    QFile modules(planted + QStringLiteral("/pkcs11.txt"));
    ASSERT_TRUE(modules.open(QIODevice::WriteOnly));
    modules.write("library=/nonexistent/libcolleague.so\nname=colleague\n");
    modules.close();

    const QString said = whatTheStandInSays(home, "echo \"$MOZILLA_CERTIFICATE_FOLDER|$FONTCONFIG_FILE|$1\"\nexit 1\n");
    const QStringList parts = said.split(QLatin1Char('|'));
    ASSERT_EQ(parts.size(), 3) << said.toStdString();
    for (const QString& handed : parts)
        EXPECT_FALSE(handed.contains(home.path())) << handed.toStdString();
    const QString profile = keptProfileOf(home);
    EXPECT_EQ(parts.at(0), profile + QStringLiteral("/certificates"));
    EXPECT_EQ(parts.at(2), QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString());
    EXPECT_EQ(whoElseCanChange(parts.at(0)), "");
    struct stat account = {};
    ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(profile).absolutePath()).constData(), &account), 0);
    EXPECT_EQ(account.st_mode & 07777, 0700u);
    EXPECT_EQ(account.st_uid, ::geteuid());
    EXPECT_TRUE(QFileInfo::exists(planted + QStringLiteral("/pkcs11.txt")));
}

// A certificate module a colleague names in a store they can write never loads into the account's
// LibreOffice: a library that leaves a mark when loaded, named in a pkcs11.txt in the old profile's
// certificate store in the group's data folder, in that profile's own folders and in the data
// folder itself; a real template print then leaves no mark.
TEST_F(OfficeEngineTest, AModuleNamedInAStoreAColleagueCanWriteNeverLoads)
{
    ASSERT_EQ(::chmod(QFile::encodeName(m_home.path()).constData(), 02770), 0);
    const QString mark = m_home.filePath(QStringLiteral("loaded"));
    qputenv("QV_MODULE_MARK", QFile::encodeName(mark));
    for (const char* store : { "OfficeProfile/certificates", "OfficeProfile/user", "OfficeProfile", "" }) {
        const QString folder = m_home.filePath(QLatin1String(store));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile modules(folder + QStringLiteral("/pkcs11.txt"));
        ASSERT_TRUE(modules.open(QIODevice::WriteOnly));
        modules.write("library=" QV_MARKING_MODULE "\nname=colleague\n");
    }

    const QString document = m_home.filePath(QStringLiteral("note.docx"));
    officetest::writeZip(document, officetest::minimalDocx("<w:p><w:r><w:t>Quorvella</w:t></w:r></w:p>"));
    std::optional<std::pair<bool, QString>> answer;
    ui::startOfficeJob({ document, QString(), m_home.path(), QString() }, 200s, &m_context,
        [&answer](bool ok, const QString& why) { answer.emplace(ok, why); });
    const bool answered = QTest::qWaitFor([&answer] { return answer.has_value(); }, 200000);
    ui::OfficeEngine::instance().stop(ui::OfficeEngine::Stop::Graceful);
    qunsetenv("QV_MODULE_MARK");

    ASSERT_TRUE(answered);
    EXPECT_EQ(*answer, std::make_pair(true, QString()));
    EXPECT_FALSE(QFileInfo::exists(mark)) << "the colleague's module was loaded";
}

// The kept LibreOffice runs under the calculation sandbox's system call filter (the account's
// keyrings, tracing, new namespaces refused) and makes no namespace of its own. The stand-in says
// what the kernel says of its filter, and whether it could make a user namespace.
TEST(OfficeEngineSandboxTest, LibreOfficeRunsUnderTheSystemCallFilterAndMakesNoNamespace)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString said = whatTheStandInSays(home,
        "grep '^Seccomp:' /proc/self/status | tr -d '\\t'\n"
        "unshare -U true 2>/dev/null && echo 'a namespace of its own'\nexit 1\n");
    EXPECT_EQ(said, QStringLiteral("Seccomp:2"));
}

// The fonts LibreOffice is shown start from the setting fontconfig reads for the program, a user's
// own included; a collection whose file name no setting can hold (a control character in it) is
// shown whole rather than spoil the setting, so LibreOffice still sees every font file.
TEST(OfficeEngineFontTest, AUsersOwnFontSettingAndACollectionWithAnOddNameStillShowEveryFontFile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("fc-list")).isEmpty())
        GTEST_SKIP() << "fontconfig's fc-list is not installed";
    const QStringList system = fontFaces(QString());
    const auto collection = std::find_if(system.begin(), system.end(), [](const QString& face) {
        return simplifiedChinese(face) && face.section(QLatin1Char('|'), 0, 0).endsWith(QLatin1String(".ttc"));
    });
    if (collection == system.end())
        GTEST_SKIP() << "no font collection with a simplified-Chinese face is installed";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString fonts = home.filePath(QStringLiteral("fonts"));
    ASSERT_TRUE(QDir().mkpath(fonts));
    const QString odd = fonts + QStringLiteral("/a&<b>\x01.ttc");
    ASSERT_TRUE(QFile::copy(collection->section(QLatin1Char('|'), 0, 0), odd));
    const QString own = home.filePath(QStringLiteral("own-fonts.conf"));
    QFile setting(own);
    ASSERT_TRUE(setting.open(QIODevice::WriteOnly));
    setting.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n"
                                 "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
                                 "<dir>%1</dir>\n<cachedir>%2</cachedir>\n</fontconfig>\n")
                      .arg(fonts, home.filePath(QStringLiteral("cache")))
                      .toUtf8());
    setting.close();
    const QByteArray saved = qgetenv("FONTCONFIG_FILE");
    qputenv("FONTCONFIG_FILE", QFile::encodeName(own));
    const QString shown = whatTheStandInSays(home, "echo \"$FONTCONFIG_FILE\"\nexit 1\n");
    const QStringList users = fontFaces(QString());
    const QStringList seen = fontFaces(shown);
    if (saved.isNull())
        qunsetenv("FONTCONFIG_FILE");
    else
        qputenv("FONTCONFIG_FILE", saved);

    ASSERT_NE(shown, own);
    EXPECT_EQ(fileNames(seen), fileNames(users));
    EXPECT_TRUE(fileNames(seen).contains(odd));
    EXPECT_EQ(seen.filter(odd).size(), users.filter(odd).size()) << "the odd collection is shown whole";
}

namespace {

using Bind = ui::OfficeEngineView::Bind;

// The kept LibreOffice's command line from its view alone: each row a view, the runs of arguments
// it must hold (each a run side by side), the runs that come in that order, and those it must not
// hold.
struct ViewCase {
    const char* name;
    ui::OfficeEngineView view;
    std::vector<QStringList> held;
    std::vector<std::pair<QStringList, QStringList>> before;
    std::vector<QStringList> notHeld;
};

void PrintTo(const ViewCase& c, std::ostream* out) { *out << c.name; }

const QString Profile = QStringLiteral("/home/a/.cache/quorvella/shop/OfficeProfile");
const QString Run = QStringLiteral("/run/user/1000/quorvella-run-7-abc");
const QString Templates = QStringLiteral("/srv/shop/Templates");

ui::OfficeEngineView view(std::vector<Bind> binds)
{
    ui::OfficeEngineView view;
    view.rootNames = { { QStringLiteral("lib"), true }, { QStringLiteral("bin"), true } };
    view.binds = std::move(binds);
    view.session = QStringLiteral("/run/user/1000");
    return view;
}

ui::OfficeEngineView printing()
{
    return view({ { QStringLiteral("/usr/lib/libreoffice/program"), false },
        { QStringLiteral("/opt/quorvella/resources/office"), false }, { Profile, true }, { Run, true },
        { Templates, false }, { QStringLiteral("/home/a/Documents/pdf"), true } });
}

ui::OfficeEngineView bounded()
{
    ui::OfficeEngineView bounded = printing();
    bounded.disablesUserNamespaces = true;
    bounded.seccomp = 9;
    return bounded;
}

ui::OfficeEngineView unmergedUsrWithoutSession()
{
    ui::OfficeEngineView unmerged = printing();
    unmerged.rootNames = { { QStringLiteral("lib"), false }, { QStringLiteral("lib64"), false } };
    unmerged.session.clear();
    return unmerged;
}

// The folders out of order: a result's folder below the template's, the run folder in the session's.
ui::OfficeEngineView nested()
{
    return view({ { QStringLiteral("/tmp/job/out"), true }, { Run, true }, { QStringLiteral("/tmp/job"), false } });
}

// Names no view ever shows whole: the machine's root, its homes and shared data, the rest of /etc.
const std::vector<QStringList> NeverWhole { { "--ro-bind", "/", "/" }, { "--bind", "/", "/" }, { "/home" }, { "/root" },
    { "/var" }, { "/srv" }, { "/etc" }, { "/run" }, { "/home/a" }, { "/home/a/.cache" }, { "/srv/shop" } };

const ViewCase ViewCases[] = {
    // The system read-only, a /tmp, devices and processes of its own, the session's folder empty;
    // then the installation, the helper and the template read-only, the profile, the run folder
    // and the result's folder writable, and no other folder of the account's or the shop's.
    { "APrintSeesTheSystemAndWhatThePrintNeedsAlone", printing(),
        { { "--ro-bind", "/usr", "/usr", "--symlink", "usr/lib", "/lib", "--symlink", "usr/bin", "/bin" },
            { "--ro-bind-try", "/etc/fonts", "/etc/fonts" },
            { "--ro-bind-try", "/etc/ld.so.cache", "/etc/ld.so.cache" },
            { "--ro-bind-try", "/var/cache/fontconfig", "/var/cache/fontconfig" },
            { "--ro-bind-try", "/etc/cups/client.conf", "/etc/cups/client.conf" },
            { "--unshare-pid", "--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp" }, { "--tmpfs", "/run/user/1000" },
            { "--ro-bind-try", "/usr/lib/libreoffice/program", "/usr/lib/libreoffice/program" },
            { "--ro-bind-try", "/opt/quorvella/resources/office", "/opt/quorvella/resources/office" },
            { "--bind-try", Profile, Profile }, { "--bind-try", Run, Run }, { "--ro-bind-try", Templates, Templates },
            { "--bind-try", "/home/a/Documents/pdf", "/home/a/Documents/pdf" }, { "--die-with-parent", "--" } },
        { { { "--tmpfs", "/run/user/1000" }, { "--bind-try", Run, Run } } },
        { { "--disable-userns" }, { "--seccomp" } } },
    // Ended with the program, no user namespace made inside, the system call filter: the last
    // arguments before the program's.
    { "ItEndsWithTheProgramMakesNoNamespaceAndRunsUnderTheFilter", bounded(),
        { { "--die-with-parent", "--unshare-user", "--disable-userns", "--seccomp", "9", "--" } }, {}, {} },
    // A machine whose /lib is a folder of its own: bound read-only as it is.
    { "AnUnmergedRootIsBoundAsItIs", unmergedUsrWithoutSession(),
        { { "--ro-bind", "/usr", "/usr", "--ro-bind", "/lib", "/lib", "--ro-bind", "/lib64", "/lib64" } }, {},
        { { "--symlink" }, { "--tmpfs", "" } } },
    // A bind above never covers one below it: the template's folder before the result's folder in
    // it, each /tmp and session folder before what is bound in it.
    { "AFolderIsBoundBeforeWhatLiesInIt", nested(),
        { { "--ro-bind-try", "/tmp/job", "/tmp/job", "--bind-try", "/tmp/job/out", "/tmp/job/out" } },
        { { { "--tmpfs", "/tmp" }, { "--ro-bind-try", "/tmp/job" } },
            { { "--tmpfs", "/run/user/1000" }, { "--bind-try", Run } } },
        {} },
};

// Where the run `run` starts in `arguments`; -1 when it is not there.
qsizetype runAt(const QStringList& arguments, const QStringList& run)
{
    for (qsizetype at = 0; at + run.size() <= arguments.size(); ++at) {
        if (arguments.mid(at, run.size()) == run)
            return at;
    }
    return -1;
}

class OfficeEngineViewTest : public ::testing::TestWithParam<ViewCase> { };

TEST_P(OfficeEngineViewTest, ArgumentsHoldWhatTheViewNeedsAndNothingElse)
{
    const ViewCase& c = GetParam();
    const QStringList arguments = ui::officeEngineSandboxArguments(c.view);
    const std::string all = arguments.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(arguments.value(arguments.size() - 1), QStringLiteral("--")) << all;
    for (const QStringList& run : c.held)
        EXPECT_GE(runAt(arguments, run), 0) << run.join(QLatin1Char(' ')).toStdString() << "\n in " << all;
    for (const auto& [first, then] : c.before)
        EXPECT_LT(runAt(arguments, first), runAt(arguments, then))
            << first.join(QLatin1Char(' ')).toStdString() << " before " << then.join(QLatin1Char(' ')).toStdString()
            << "\n in " << all;
    for (const std::vector<QStringList>& list : { c.notHeld, NeverWhole }) {
        for (const QStringList& run : list)
            EXPECT_LT(runAt(arguments, run), 0) << run.join(QLatin1Char(' ')).toStdString() << "\n in " << all;
    }
}

INSTANTIATE_TEST_SUITE_P(Views, OfficeEngineViewTest, ::testing::ValuesIn(ViewCases),
    [](const ::testing::TestParamInfo<ViewCase>& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace

// What the kept LibreOffice can reach of the machine is what a print needs: a stand-in for it,
// started by the engine as LibreOffice is, looks for the template it prints (in the shop's
// templates folder) and for a file at each place it must never reach: the shop's data folder
// beside that folder, the account's home beyond its own profile, the machine's homes and shared
// folders, and through the processes it can see the roots they see; and whether it can signal the
// program. It sees the template alone, and no process but its own.
TEST(OfficeEngineSandboxTest, LibreOfficeSeesTheTemplateAndNothingOfTheShopsOrTheAccountsBesides)
{
    // On the disk, as a shop's and an account's folders are, not in the machine's /tmp.
    QTemporaryDir shop(QCoreApplication::applicationDirPath() + QStringLiteral("/shop-XXXXXX"));
    QTemporaryDir account(QCoreApplication::applicationDirPath() + QStringLiteral("/account-XXXXXX"));
    ASSERT_TRUE(shop.isValid() && account.isValid());
    const QString templates = shop.filePath(QStringLiteral("Templates"));
    ASSERT_TRUE(QDir().mkpath(templates));
    const QString document = templates + QStringLiteral("/waybill.txt");
    const QStringList canaries { shop.filePath(QStringLiteral("canary")), account.filePath(QStringLiteral("canary")),
        account.filePath(QStringLiteral(".cache/canary")) };
    const QStringList written = QStringList(canaries) << document;
    for (const QString& path : written) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Quorvella\n");
    }
    QByteArray looked = "for f in '" + QFile::encodeName(document) + "'";
    for (const QString& path : canaries)
        looked += " '" + QFile::encodeName(path) + "' /proc/*/root'" + QFile::encodeName(path) + "'";
    looked += " /home /root /srv /etc/shadow /etc/ssh /var/lib; do [ -e \"$f\" ] && seen=\"$seen $f\"; done\n"
              // The program's own process, which it could signal were it among the machine's.
              "kill -0 "
        + QByteArray::number(::getpid()) + " 2>/dev/null && seen=\"$seen the program\"\necho \"seen:$seen\"\nexit 1\n";

    testsupport::OfficeStandIn office;
    office.install(looked);
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("HOME", QFile::encodeName(account.path()));
    qunsetenv("XDG_CACHE_HOME");
    qputenv("QUORVELLA_HOME", QFile::encodeName(shop.path()));
    QObject context;
    std::optional<QString> said;
    ui::OfficeEngine::instance().submit(
        { document, QString(), templates, {} }, 60s, &context, [&said](bool, const QString& why) { said = why; });
    const bool answered = QTest::qWaitFor([&said] { return said.has_value(); }, 60000);
    ui::OfficeEngine::instance().stop();
    qunsetenv("QUORVELLA_HOME");
    qputenv("HOME", savedHome);
    if (savedCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", savedCache);

    ASSERT_TRUE(answered);
    EXPECT_EQ(said.value_or(QString()), QStringLiteral("seen: ") + document);
}
