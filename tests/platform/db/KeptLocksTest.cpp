// The locks kept on a database's files for other programs are taken only through the files
// themselves: what someone put at the name of the shared index (a link, a pipe, a folder) is
// neither followed, nor waited on, nor locked.
#include "platform/db/KeptLocks.h"

#include "support/PlantedNames.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <system_error>

namespace {

using testsupport::Planted;

class KeptLocksPlantedTest : public ::testing::TestWithParam<Planted> {
protected:
    static void writeFile(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("pages"), 5);
    }

    QTemporaryDir folder;
    testsupport::OutsideFiles outside;
};

TEST_P(KeptLocksPlantedTest, AreNotTakenThroughWhatStandsAtTheIndexsName)
{
    const QString database = folder.filePath(QStringLiteral("Vezaz.db"));
    const QString index = database + QStringLiteral("-shm");
    writeFile(database);
    ASSERT_TRUE(outside.plant(GetParam(), index, database));
    const mode_t plantedKind = testsupport::kindAt(index);

    int error = 0;
    const bool ended = testsupport::runBounded(
        [&] {
            try {
                const db::KeptLocks locks(database, true);
            } catch (const std::system_error& refused) {
                error = refused.code().value();
            }
        },
        index);

    EXPECT_TRUE(ended) << "still waiting at " << index.toStdString();
    EXPECT_EQ(error, ENOTSUP);
    EXPECT_EQ(testsupport::kindAt(index), plantedKind);
    EXPECT_TRUE(outside.unchanged()) << outside.state().join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Names, KeptLocksPlantedTest, ::testing::ValuesIn(testsupport::AllPlanted),
    [](const ::testing::TestParamInfo<Planted>& row) { return std::string(testsupport::plantedName(row.param)); });

// The files themselves are locked: the index made beside a database that has none yet is there to
// be locked once the engine made it.
TEST(KeptLocksTest, ThePlainFilesAreLocked)
{
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("Vezaz.db"));
    for (const QString& path : { database, database + QStringLiteral("-shm") }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_NO_THROW(db::KeptLocks(database, true));
}

} // namespace
