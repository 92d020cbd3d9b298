// The calculated copy taken out of the sandbox's out/ into the calculation's folder in the run's
// folder: written there as every file of the program's folders is, so a link at the copy's name
// or at its folder's is refused and nothing is written through it; a copy stopped by the cancel
// or the time limit leaves nothing at the name.
#include "platform/libreoffice/ResultCopy.h"

#include "platform/FolderFiles.h"
#include "platform/office/OfficeTestFiles.h"
#include "support/SandboxSettings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <ostream>

using namespace std::chrono_literals;
using office::sandbox::Taken;

namespace office::sandbox {
// Shown by name where a test compares them.
void PrintTo(Taken taken, std::ostream* out)
{
    static const char* const Names[]
        = { "Copied", "Missing", "Unsafe", "TooLarge", "Sparse", "Cancelled", "TimedOut", "Failed" };
    *out << Names[int(taken)];
}
} // namespace office::sandbox

namespace {

const QByteArray Canary = "the account's own file, never written by the result's copy";

class ResultCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("work/out"))));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("elsewhere/folder"))));
        // More than one piece of the copy.
        result = QByteArray(200000, 'r') + "end";
        officetest::writeBytes(path(QStringLiteral("work/out/orders.xlsx")), result);
        officetest::writeBytes(path(QStringLiteral("elsewhere/calculated.xlsx")), Canary);
    }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    QString calculated() const { return path(QStringLiteral("calculated")); }
    QString target() const { return calculated() + QStringLiteral("/calculated.xlsx"); }

    Taken take(QString& failure, const QDeadlineTimer& deadline = QDeadlineTimer(60s), bool cancel = false) const
    {
        const std::atomic_bool cancelled = cancel;
        return office::sandbox::takeResult(
            path(QStringLiteral("work")), {}, QStringLiteral("orders.xlsx"), target(), deadline, cancelled, failure);
    }

    QTemporaryDir m_dir;
    QByteArray result;
};

TEST_F(ResultCopyTest, TheResultIsCopiedWhole)
{
    ASSERT_TRUE(QDir().mkdir(calculated()));
    QString failure;
    EXPECT_EQ(take(failure), Taken::Copied) << failure.toStdString();
    EXPECT_EQ(officetest::readBytes(target()), result);
    EXPECT_EQ(QDir(calculated()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("calculated.xlsx") });
}

struct PlantedLink {
    const char* name;
    const char* at; // the link's name, leading to a file or a folder in the test's elsewhere/
    const char* to;
    const char* refused; // the name the refusal names
};

void PrintTo(const PlantedLink& link, std::ostream* out) { *out << link.name; }

class PlantedAtTheCopyTest : public ResultCopyTest, public ::testing::WithParamInterface<PlantedLink> { };

const PlantedLink PlantedLinks[] = {
    { "AtTheCopysName", "calculated/calculated.xlsx", "elsewhere/calculated.xlsx", "calculated/calculated.xlsx" },
    { "AtItsFoldersName", "calculated", "elsewhere/folder", "calculated" },
};

TEST_P(PlantedAtTheCopyTest, IsRefusedAndNothingWrittenThroughIt)
{
    const PlantedLink& link = GetParam();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path(QLatin1String(link.at))).absolutePath()));
    ASSERT_TRUE(QFile::link(path(QLatin1String(link.to)), path(QLatin1String(link.at))));

    QString failure;
    EXPECT_EQ(take(failure), Taken::Failed);
    EXPECT_EQ(failure, platform::plantedText(path(QLatin1String(link.refused)), platform::PlantedKind::Link));
    EXPECT_TRUE(QFileInfo(path(QLatin1String(link.at))).isSymLink());
    EXPECT_EQ(QDir(path(QStringLiteral("elsewhere"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({ QStringLiteral("calculated.xlsx"), QStringLiteral("folder") }));
    EXPECT_TRUE(
        QDir(path(QStringLiteral("elsewhere/folder"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        << "the copy was written into the folder the link leads to";
    EXPECT_EQ(officetest::readBytes(path(QStringLiteral("elsewhere/calculated.xlsx"))), Canary);
}

INSTANTIATE_TEST_SUITE_P(ResultCopy, PlantedAtTheCopyTest, ::testing::ValuesIn(PlantedLinks),
    [](const ::testing::TestParamInfo<PlantedLink>& row) { return std::string(row.param.name); });

// The cancel and the time limit stop the copy with their own outcome, and nothing of it is left.
TEST_F(ResultCopyTest, ACopyStoppedLeavesNothing)
{
    ASSERT_TRUE(QDir().mkdir(calculated()));
    QString failure;
    EXPECT_EQ(take(failure, QDeadlineTimer(60s), true), Taken::Cancelled);
    {
        const testsupport::ResultCopyClockAhead late(2min);
        EXPECT_EQ(take(failure), Taken::TimedOut);
    }
    EXPECT_TRUE(QDir(calculated()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

} // namespace
