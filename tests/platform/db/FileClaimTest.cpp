// Claims on the database's files: only a plain file of the folder is claimed, nothing at the name
// is followed or waited on, and one thread takes its claims in the lock order.
#include "platform/db/FileClaim.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using db::ClaimRank;
using db::FileClaim;

enum class AtTheName { PlainFile, Nothing, LinkToAFile, LinkToNothing, Pipe, Folder };

struct ClaimCase {
    const char* name;
    AtTheName atTheName;
    int flags;
    bool claimed;
};
void PrintTo(const ClaimCase& claimCase, std::ostream* out) { *out << claimCase.name; }

class FileClaimTest : public ::testing::TestWithParam<ClaimCase> {
protected:
    QString path(const char* name) const { return folder.filePath(QLatin1String(name)); }
    QByteArray name(const char* file) const { return QFile::encodeName(path(file)); }

    QTemporaryDir folder;
};

TEST_P(FileClaimTest, OnlyAPlainFileOfTheFolderIsClaimedAndNothingIsFollowedOrWaitedOn)
{
    const QByteArray privateBytes("kept as it is");
    {
        QFile file(path("private"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(privateBytes), privateBytes.size());
    }
    const QByteArray claimName = name("claim");
    switch (GetParam().atTheName) {
    case AtTheName::PlainFile:
        ASSERT_TRUE(QFile(path("claim")).open(QIODevice::WriteOnly));
        break;
    case AtTheName::Nothing:
        break;
    case AtTheName::LinkToAFile:
        ASSERT_EQ(::symlink(name("private").constData(), claimName.constData()), 0);
        break;
    case AtTheName::LinkToNothing:
        ASSERT_EQ(::symlink(name("made").constData(), claimName.constData()), 0);
        break;
    case AtTheName::Pipe:
        ASSERT_EQ(::mkfifo(claimName.constData(), 0600), 0);
        break;
    case AtTheName::Folder:
        ASSERT_EQ(::mkdir(claimName.constData(), 0700), 0);
        break;
    }

    // A pipe must not hold the claim: it is taken beside the test, which waits a bounded time.
    const int flags = GetParam().flags;
    const QString claimPath = path("claim");
    auto claiming = std::async(std::launch::async, [&] {
        const FileClaim claim(claimPath, flags, ClaimRank::PartialCopy);
        return std::make_pair(claim.opened(), claim.held());
    });
    if (claiming.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        const int writer = ::open(claimName.constData(), O_WRONLY | O_NONBLOCK);
        claiming.wait();
        ::close(writer);
        FAIL() << "the claim waited on a pipe";
    }
    const auto [opened, held] = claiming.get();
    EXPECT_EQ(opened, GetParam().claimed);
    EXPECT_EQ(held, GetParam().claimed);

    QFile file(path("private"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), privateBytes);
    EXPECT_FALSE(QFile::exists(path("made")));
}

const ClaimCase ClaimCases[] = {
    { "APlainFile", AtTheName::PlainFile, O_RDONLY, true },
    { "AMissingFileItMakes", AtTheName::Nothing, O_RDWR | O_CREAT, true },
    { "ALinkToAFile", AtTheName::LinkToAFile, O_RDWR | O_CREAT, false },
    { "ALinkToNothing", AtTheName::LinkToNothing, O_RDWR | O_CREAT, false },
    // Opened for reading only, as a backup looks at another program's partial copy.
    { "APipeReadOnly", AtTheName::Pipe, O_RDONLY, false },
    { "APipe", AtTheName::Pipe, O_RDWR | O_CREAT, false },
    { "AFolderReadOnly", AtTheName::Folder, O_RDONLY, false },
};

INSTANTIATE_TEST_SUITE_P(AtTheName, FileClaimTest, ::testing::ValuesIn(ClaimCases),
    [](const ::testing::TestParamInfo<ClaimCase>& claimCase) { return std::string(claimCase.param.name); });

struct OrderCase {
    const char* name;
    std::vector<ClaimRank> ranks; // taken one after another, each kept
    bool inOrder;
};
void PrintTo(const OrderCase& order, std::ostream* out) { *out << order.name; }

class ClaimOrderTest : public ::testing::TestWithParam<OrderCase> {
protected:
    QTemporaryDir folder;
};

TEST_P(ClaimOrderTest, AClaimTakenOutOfTheLockOrderIsRefusedBeforeItOpensAnything)
{
    std::vector<std::unique_ptr<FileClaim>> held;
    const std::vector<ClaimRank>& ranks = GetParam().ranks;
    for (size_t i = 0; i + 1 < ranks.size(); ++i) {
        held.push_back(
            std::make_unique<FileClaim>(folder.filePath(QStringLiteral("claim%1").arg(i)), O_RDWR | O_CREAT, ranks[i]));
        ASSERT_TRUE(held.back()->held());
    }
    const QString last = folder.filePath(QStringLiteral("last"));
    if (GetParam().inOrder) {
        EXPECT_TRUE(FileClaim(last, O_RDWR | O_CREAT, ranks.back()).held());
    } else {
        EXPECT_THROW(static_cast<void>(FileClaim(last, O_RDWR | O_CREAT, ranks.back())), std::logic_error);
        EXPECT_FALSE(QFile::exists(last));
    }
    // The claims gone, the thread may take any again.
    held.clear();
    EXPECT_TRUE(FileClaim(folder.filePath(QStringLiteral("after")), O_RDWR | O_CREAT, ClaimRank::DatabaseOpen).held());
}

const OrderCase OrderCases[] = {
    { "OpenThenBackupTurnThenPartialCopy", { ClaimRank::DatabaseOpen, ClaimRank::BackupTurn, ClaimRank::PartialCopy },
        true },
    { "BackupTurnThenPartialCopy", { ClaimRank::BackupTurn, ClaimRank::PartialCopy }, true },
    { "BackupTurnThenOpen", { ClaimRank::BackupTurn, ClaimRank::DatabaseOpen }, false },
    { "PartialCopyThenBackupTurn", { ClaimRank::PartialCopy, ClaimRank::BackupTurn }, false },
    // Two partial copies at once: a backup looks at others' copies one at a time.
    { "TwoPartialCopies", { ClaimRank::PartialCopy, ClaimRank::PartialCopy }, false },
    { "TwoOpens", { ClaimRank::DatabaseOpen, ClaimRank::DatabaseOpen }, false },
};

INSTANTIATE_TEST_SUITE_P(Orders, ClaimOrderTest, ::testing::ValuesIn(OrderCases),
    [](const ::testing::TestParamInfo<OrderCase>& order) { return std::string(order.param.name); });

// A claim held by another thread is no part of this thread's order.
TEST(ClaimOrderAcrossThreadsTest, EachThreadKeepsItsOwnOrder)
{
    QTemporaryDir folder;
    const FileClaim turn(folder.filePath(QStringLiteral("turn")), O_RDWR | O_CREAT, ClaimRank::BackupTurn);
    auto other = std::async(std::launch::async, [&] {
        return FileClaim(folder.filePath(QStringLiteral("open")), O_RDWR | O_CREAT, ClaimRank::DatabaseOpen).held();
    });
    EXPECT_TRUE(other.get());
}

} // namespace
