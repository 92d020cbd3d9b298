// The sockets LibreOffice leaves in /tmp for the pipes of the kept engine: those of this account's
// runs that are gone are removed at the next start; nothing else is.
#include "platform/libreoffice/OfficePipe.h"
#include "platform/RunFolder.h"
#include "platform/libreoffice/OfficeSockets.h"
#include "support/EndedProcess.h"
#include "support/UnixSockets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::endedProcess;
using testsupport::makeSocket;

enum class Left { Socket, SocketOfAnotherAccount, Link, File };

struct LeftCase {
    const char* name;
    // The name after OSL_PIPE_: %u stands for this account's user id, %p for a process.
    const char* pattern;
    bool runningProcess;
    Left left;
    bool removed;
};

class LeftOfficePipeTest : public ::testing::TestWithParam<LeftCase> { };

TEST_P(LeftOfficePipeTest, OnlyThisAccountsSocketsOfEndedRunsAreRemoved)
{
    const LeftCase& row = GetParam();
    if (row.left == Left::SocketOfAnotherAccount && ::geteuid() != 0)
        GTEST_SKIP() << "only root can make a socket another account owns";
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(folder.isValid() && elsewhere.isValid());
    const pid_t pid = row.runningProcess ? ::getppid() : endedProcess();
    const QString name = QStringLiteral("OSL_PIPE_")
        + QString::fromLatin1(row.pattern)
              .replace(QStringLiteral("%u"), QString::number(::getuid()))
              .replace(QStringLiteral("%o"), QString::number(::getuid() + 1))
              .replace(QStringLiteral("%p"), QString::number(pid));
    const QString path = folder.filePath(name);
    const QString target = elsewhere.filePath(QStringLiteral("socket"));
    switch (row.left) {
    case Left::Socket:
        ASSERT_TRUE(makeSocket(path));
        break;
    case Left::SocketOfAnotherAccount:
        ASSERT_TRUE(makeSocket(path));
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        break;
    case Left::Link:
        ASSERT_TRUE(makeSocket(target));
        ASSERT_TRUE(QFile::link(target, path));
        break;
    case Left::File: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        break;
    }
    }

    process::removeLeftOfficePipes(folder.path());

    struct stat there = {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &there) != 0, row.removed) << name.toStdString();
    if (row.left == Left::Link) {
        EXPECT_TRUE(QFileInfo::exists(target)) << "the socket the link leads to was removed";
    }
}

const LeftCase LeftCases[] = {
    { "ASocketOfAnEndedRunGoes", "%u_quorvella_%p_1", false, Left::Socket, true },
    { "ASocketOfARunningProgramStays", "%u_quorvella_%p_1", true, Left::Socket, false },
    { "AnotherProgramsSocketStays", "%u_SingleOfficeIPC_%p", false, Left::Socket, false },
    { "ASocketNamedForAnotherAccountStays", "%o_quorvella_%p_1", false, Left::Socket, false },
    { "ASocketAnotherAccountOwnsStays", "%u_quorvella_%p_1", false, Left::SocketOfAnotherAccount, false },
    { "ALinkSoNamedStaysAndWhatItLeadsTo", "%u_quorvella_%p_1", false, Left::Link, false },
    { "AFileSoNamedStays", "%u_quorvella_%p_1", false, Left::File, false },
    { "ANameWithMoreAfterItStays", "%u_quorvella_%p_1_x", false, Left::Socket, false },
};

INSTANTIATE_TEST_SUITE_P(OfficePipes, LeftOfficePipeTest, ::testing::ValuesIn(LeftCases),
    [](const ::testing::TestParamInfo<LeftCase>& row) { return std::string(row.param.name); });

// The start's clearing removes what a killed run's LibreOffice left in /tmp: the sockets the run
// listed in its run folder, and the kept LibreOffice's pipes, with the run folder itself.
TEST(KilledRunsOfficeTest, TheStartsClearingRemovesTheSocketsItListedAndItsPipes)
{
    const pid_t killed = endedProcess();
    const QString listed
        = QStringLiteral("/tmp/OSL_PIPE_%1_SingleOfficeIPC_ListedByKilledRun%2").arg(::getuid()).arg(killed);
    const QString pipe = QStringLiteral("/tmp/OSL_PIPE_%1_quorvella_%2_1").arg(::getuid()).arg(killed);
    ASSERT_TRUE(makeSocket(listed));
    ASSERT_TRUE(makeSocket(pipe));
    const QString left = platform::makeRunFolder(platform::runFolderParent(), killed);
    QFile list(left + QLatin1Char('/') + QLatin1String(process::OfficeSocketsListName));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(QFile::encodeName(listed) + '\n');
    list.close();

    process::removeWhatKilledRunsAndTheirOfficesLeft();

    EXPECT_FALSE(QFileInfo::exists(left));
    struct stat there = {};
    EXPECT_NE(::lstat(QFile::encodeName(listed).constData(), &there), 0) << "the listed socket stayed";
    EXPECT_NE(::lstat(QFile::encodeName(pipe).constData(), &there), 0) << "the pipe stayed";
    ::unlink(QFile::encodeName(listed).constData());
    ::unlink(QFile::encodeName(pipe).constData());
}

} // namespace
