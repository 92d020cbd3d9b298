// The print library's save onto a name the operator chose that holds something else than a file:
// a link there is the name he chose and is replaced, never written through; a pipe or a folder is
// refused with a message naming it, never waited on.
#include "printdll/Quillon.h"

#include "printdll/QuillonFixture.h"
#include "support/CaseName.h"
#include "support/PlantedNames.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using testsupport::Planted;

struct SaveCase {
    const char* why;
    Planted planted;
    int result;
    mode_t afterwards; // what stands at the name after the save
};

class SaveToFileNameTest : public quillontest::QuillonFixture, public ::testing::WithParamInterface<SaveCase> { };

TEST_P(SaveToFileNameTest, NothingOutsideIsWrittenAndAPlantedNameIsNamed)
{
    const SaveCase& row = GetParam();
    testsupport::OutsideFiles outside;
    const QString name = path(QStringLiteral("表格.txt"));
    ASSERT_TRUE(outside.plant(row.planted, name, outside.privateFile()));
    quillon::AddPrintData("王芳");
    dialogs.fileName(name);

    int result = -1;
    const bool ended = testsupport::runBounded([&] { result = quillon::SaveToFile(); }, name);

    EXPECT_TRUE(ended) << "still waiting at " << name.toStdString();
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(testsupport::kindAt(name), row.afterwards);
    EXPECT_TRUE(outside.unchanged()) << outside.state().join(QLatin1Char(' ')).toStdString();
    if (row.result == 1) {
        EXPECT_EQ(testsupport::contentOf(name), QByteArray("王芳 \r\n"));
        EXPECT_TRUE(dialogs.messages.empty());
    } else {
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, testsupport::plantedRefusal(name, row.planted));
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Quillon"));
        EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    }
}

const SaveCase SaveCases[] = {
    { "a link to another file is replaced", Planted::LinkToFile, 1, S_IFREG },
    { "a link to a missing file is replaced", Planted::LinkToMissing, 1, S_IFREG },
    { "a link to a folder is replaced", Planted::LinkToFolder, 1, S_IFREG },
    { "a pipe is refused without waiting", Planted::Pipe, 0, S_IFIFO },
    { "a folder is refused", Planted::Folder, 0, S_IFDIR },
};

INSTANTIATE_TEST_SUITE_P(ChosenNames, SaveToFileNameTest, ::testing::ValuesIn(SaveCases),
    [](const ::testing::TestParamInfo<SaveCase>& row) { return testsupport::caseName(row.param.why); });

} // namespace
