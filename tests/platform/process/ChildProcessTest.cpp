// The programs the program starts: LibreOffice found on PATH, and what each child is handed.
#include "platform/process/ChildProcess.h"
#include "support/ChildReport.h"
#include "support/OfficeStandIn.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A wrapper soffice of the user's first on PATH (a script in ~/bin) leads to the office program of
// the launcher it names, by its path or by name further along PATH; one that names none is the
// program itself, as a stand-in is. Its own folder is never taken for LibreOffice's.
TEST(OfficeProgramTest, AWrapperOfTheUsersLeadsToTheProgramOfTheLauncherItNames)
{
    testsupport::OfficeStandIn office;
    office.install("exit 0\n");
    QFile binary(office.folder() + QStringLiteral("/soffice.bin"));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    binary.close();
    binary.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const struct {
        const char* name;
        QByteArray body;
        bool leads;
    } wrappers[] = {
        { "ByPath", "exec env SAL_USE_VCLPLUGIN=gen '" + QFile::encodeName(office.program()) + "' \"$@\"\n", true },
        { "ByName", "PATH=/usr/bin:/bin exec soffice \"$@\"\n", true },
        { "NamingNone", "exec true\n", false },
    };
    const QByteArray path = qgetenv("PATH");
    for (const auto& w : wrappers) {
        SCOPED_TRACE(w.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString wrapper = home.filePath(QStringLiteral("soffice"));
        QFile script(wrapper);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + w.body);
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(home.path()) + ':' + QFile::encodeName(office.folder()));
        EXPECT_EQ(process::officeProgram(), wrapper);
        EXPECT_EQ(process::officeBinary(), w.leads ? binary.fileName() : wrapper);
        EXPECT_EQ(process::officeInstallation(process::officeBinary()), w.leads ? binary.fileName() : wrapper)
            << "a folder named program is the only one taken whole";
    }
    qputenv("PATH", path);
}

// A child started each way the program starts one, running `program` with `arguments`: false when
// it could not start. A child waited for ends before the call returns.
struct ChildStart {
    const char* name;
    bool (*start)(const QString& program, const QStringList& arguments);
};

void PrintTo(const ChildStart& c, std::ostream* out) { *out << c.name; }

bool startWaited(QProcess& child, const QString& program, const QStringList& arguments)
{
    child.start(program, arguments);
    return child.waitForFinished(120000) && child.exitCode() == 0;
}

const ChildStart ChildStarts[] = {
    { "Waited",
        [](const QString& program, const QStringList& arguments) {
            QProcess child;
            process::setUpChild(child);
            return startWaited(child, program, arguments);
        } },
    { "OfficeGroup",
        [](const QString& program, const QStringList& arguments) {
            QProcess child;
            process::setUpOfficeChild(child);
            return startWaited(child, program, arguments);
        } },
    { "Detached", &process::startDetachedChild },
    { "WithStreams",
        [](const QString& program, const QStringList& arguments) {
            QByteArrayList words;
            for (const QString& argument : arguments)
                words << argument.toLocal8Bit();
            const pid_t child = process::startChildWithStreams(program, words, -1, STDOUT_FILENO);
            int status = 0;
            return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        } },
};

class ChildStartTest : public ::testing::TestWithParam<ChildStart> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_inherited.isOpen());
        // The program's own mask lets the group write, as a shop's shared data folder asks.
        m_savedMask = ::umask(002);
    }
    void TearDown() override { ::umask(m_savedMask); }

    QTemporaryDir m_dir;
    testsupport::InheritedDescriptor m_inherited;
    mode_t m_savedMask = 022;
};

// A descriptor the program holds without close-on-exec (one it was started with) is open in no
// child, and every child makes its files and sockets for the account alone, whatever the program's
// own mask.
TEST_P(ChildStartTest, HoldsNoDescriptorOfTheProgramsAndMakesPrivateFiles)
{
    const QString program = m_dir.filePath(QStringLiteral("child"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    const QString report = m_dir.filePath(QStringLiteral("report"));
    script.write("#!/bin/sh\n" + testsupport::childReportCommand(report));
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ASSERT_TRUE(GetParam().start(program, {}));

    const QByteArray said = testsupport::waitForChildReport(report);
    ASSERT_FALSE(said.isEmpty()) << "the child reported nothing";
    EXPECT_FALSE(said.contains(QFile::encodeName(m_inherited.path()))) << said.constData();
    EXPECT_TRUE(said.contains("umask 0077")) << said.constData();
}

INSTANTIATE_TEST_SUITE_P(Child, ChildStartTest, ::testing::ValuesIn(ChildStarts),
    [](const ::testing::TestParamInfo<ChildStart>& paramInfo) { return std::string(paramInfo.param.name); });

// A child started with streams of its caller's reads the descriptor it is given, writes to the
// other, and says nothing on the program's own error stream; a program that is not there is not
// started at all, with the system's reason.
TEST(ChildWithStreamsTest, ReadsAndWritesTheGivenDescriptorsAndFailsToStartAMissingProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile input(dir.filePath(QStringLiteral("input")));
    ASSERT_TRUE(input.open(QIODevice::WriteOnly));
    input.write("given\n");
    input.close();
    const int in = ::open(QFile::encodeName(input.fileName()).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);

    const pid_t child = process::startChildWithStreams(
        QStringLiteral("/bin/sh"), { "-c", "read line; echo \"read $line\"; echo unseen >&2" }, in, out[1]);
    ::close(in);
    ::close(out[1]);
    ASSERT_GT(child, 0);
    QByteArray said;
    char buffer[256];
    for (ssize_t got = 0; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, got);
    ::close(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(said, QByteArray("read given\n"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    errno = 0;
    EXPECT_EQ(process::startChildWithStreams(dir.filePath(QStringLiteral("missing")), {}, -1, STDOUT_FILENO), -1);
    EXPECT_EQ(errno, ENOENT);
}

// LibreOffice is the soffice on PATH; the office program itself is the one beside that launcher
// (the launcher would stay between its caller and LibreOffice), the launcher where there is none.
TEST(OfficeProgramTest, TheOfficeProgramIsTheLauncherOnThePathAndTheProgramBesideIt)
{
    testsupport::OfficeStandIn office;
    office.install("exit 0\n");
    EXPECT_EQ(process::officeProgram(), office.program());
    EXPECT_EQ(process::officeBinary(), office.program());

    QFile binary(office.folder() + QStringLiteral("/soffice.bin"));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    binary.close();
    binary.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(process::officeBinary(), binary.fileName());

    // Through a link to the launcher, as Debian installs it.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    ASSERT_TRUE(QFile::link(office.program(), bin.filePath(QStringLiteral("soffice"))));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8());
    EXPECT_EQ(process::officeProgram(), bin.filePath(QStringLiteral("soffice")));
    EXPECT_EQ(process::officeBinary(), binary.fileName());

    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    qputenv("PATH", empty.path().toUtf8());
    EXPECT_TRUE(process::officeProgram().isEmpty());
    EXPECT_TRUE(process::officeBinary().isEmpty());
    qputenv("PATH", path);
}

} // namespace
