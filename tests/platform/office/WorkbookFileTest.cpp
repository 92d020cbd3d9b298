// The file an import reads is opened once: what stands at its name after that (another save put in
// its place, or nothing) changes nothing of what is read, whichever reader reads it.
#include "platform/office/WorkbookFile.h"
#include "platform/office/OfficeTestFiles.h"
#include "platform/office/Workbook.h"
#include "support/PlantedNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// A file of one reader's kind holding `text` in the first cell it reads.
using Maker = void (*)(const QString& path, const QByteArray& text);

void xlsx(const QString& path, const QByteArray& text)
{
    officetest::writeZip(
        path, officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + text + "</t></is></c></row>"));
}

void separated(const QString& path, const QByteArray& text) { officetest::writeBytes(path, text + ",x\n"); }

void webPage(const QString& path, const QByteArray& text)
{
    officetest::writeBytes(path, "<html><body><table><tr><td>" + text + "</td></tr></table></body></html>");
}

void spreadsheetXml(const QString& path, const QByteArray& text)
{
    officetest::writeBytes(path,
        R"(<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" )"
        R"(xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"><Worksheet ss:Name="Data"><Table><Row>)"
        R"(<Cell><Data ss:Type="String">)"
            + text + "</Data></Cell></Row></Table></Worksheet></Workbook>");
}

// The legacy .xls fixture, whose first cell is 收货人 at C3; its replacement is a text file.
void legacyXls(const QString& path, const QByteArray& text)
{
    if (text == "first")
        ASSERT_TRUE(QFile::copy(officetest::fixturePath(QStringLiteral("orders_fixture.xls")), path));
    else
        separated(path, text);
}

struct OpenedCase {
    const char* name;
    const char* fileName;
    Maker make;
    int row;
    int column;
    const char* first; // the first save's cell, as read
};
void PrintTo(const OpenedCase& c, std::ostream* out) { *out << c.name; }

const OpenedCase OpenedCases[] = {
    { "Xlsx", "订单.xlsx", xlsx, 1, 1, "first" },
    { "LegacyXls", "订单.xls", legacyXls, 3, 3, "收货人" },
    { "SeparatedText", "订单.csv", separated, 1, 1, "first" },
    { "WebPageNamedXls", "订单.xls", webPage, 1, 1, "first" },
    { "SpreadsheetXml", "订单.xml", spreadsheetXml, 1, 1, "first" },
};

class WorkbookFileTest : public ::testing::TestWithParam<OpenedCase> {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The first cell of the first sheet of `file` as read.
    static QString firstCell(const office::WorkbookFile& file, int row, int column)
    {
        const auto workbook = office::openWorkbook(file);
        return workbook->sheet(workbook->sheetNames().value(0))->cellText(row, column);
    }

    QTemporaryDir m_dir;
};

// Another save renamed over the name after the open, as a spreadsheet program saves.
TEST_P(WorkbookFileTest, AnotherSavePutAtTheNameAfterTheOpenIsNotRead)
{
    const OpenedCase& c = GetParam();
    const QString file = path(QString::fromUtf8(c.fileName));
    const QString second = path(QStringLiteral("second"));
    c.make(file, "first");
    c.make(second, "second");
    const office::WorkbookFile opened(file);
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(second, file));

    EXPECT_EQ(firstCell(opened, c.row, c.column), QString::fromUtf8(c.first));
    EXPECT_EQ(opened.path(), file);
}

// The name removed after the open: the file is still read.
TEST_P(WorkbookFileTest, TheNameRemovedAfterTheOpenStillReadsTheFile)
{
    const OpenedCase& c = GetParam();
    const QString file = path(QString::fromUtf8(c.fileName));
    c.make(file, "first");
    const office::WorkbookFile opened(file);
    ASSERT_TRUE(QFile::remove(file));

    EXPECT_EQ(firstCell(opened, c.row, c.column), QString::fromUtf8(c.first));
}

INSTANTIATE_TEST_SUITE_P(Readers, WorkbookFileTest, ::testing::ValuesIn(OpenedCases),
    [](const ::testing::TestParamInfo<OpenedCase>& c) { return std::string(c.param.name); });

// The copy is written as the files of the shop's folders are, with the mode the data folder gives
// them: a data folder of the test's own.
class WorkbookFileCopyTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("QUORVELLA_HOME", QFile::encodeName(m_data.path())); }
    void TearDown() override { qunsetenv("QUORVELLA_HOME"); }

    QTemporaryDir dir;

private:
    QTemporaryDir m_data;
};

// The copy a calculation is handed is the file as opened, byte for byte, whatever stands at the
// name meanwhile; an existing target is never written through.
TEST_F(WorkbookFileCopyTest, CopiesTheFileAsOpenedAndNeverOverAnExistingName)
{
    const QString file = dir.filePath(QStringLiteral("订单.xlsx"));
    officetest::writeBytes(file, QByteArray(200000, 'a'));
    const office::WorkbookFile opened(file);
    officetest::writeBytes(dir.filePath(QStringLiteral("second")), "second");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(dir.filePath(QStringLiteral("second")), file));

    const QString copy = dir.filePath(QStringLiteral("copy.xlsx"));
    ASSERT_TRUE(opened.copyTo(copy));
    EXPECT_EQ(officetest::readBytes(copy), QByteArray(200000, 'a'));
    EXPECT_FALSE(opened.copyTo(copy));
    EXPECT_EQ(officetest::readBytes(copy), QByteArray(200000, 'a'));
}

// What may stand at the copy's name, or for its folder, in the run's folder: a link, a pipe. Nothing
// is copied then, and the file or folder a link leads to is left as it was.
struct PlantedCopyCase {
    const char* name;
    testsupport::Planted planted;
    bool forTheFolder; // planted where the copy's folder is, the copy named inside it
};

class PlantedCopyTest : public WorkbookFileCopyTest, public ::testing::WithParamInterface<PlantedCopyCase> { };

TEST_P(PlantedCopyTest, NothingIsCopiedAndWhatALinkLeadsToIsLeftAlone)
{
    const PlantedCopyCase& row = GetParam();
    testsupport::OutsideFiles outside;
    const QString file = dir.filePath(QStringLiteral("订单.xlsx"));
    officetest::writeBytes(file, "the shop's orders");
    const office::WorkbookFile opened(file);
    const QString planted = dir.filePath(row.forTheFolder ? QStringLiteral("file") : QStringLiteral("copy.xlsx"));
    ASSERT_TRUE(outside.plant(row.planted, planted, QString()));
    const QString copy = row.forTheFolder ? planted + QStringLiteral("/copy.xlsx") : planted;

    EXPECT_FALSE(opened.copyTo(copy));
    EXPECT_TRUE(outside.unchanged());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList({ QFileInfo(planted).fileName(), QStringLiteral("订单.xlsx") }));
}

const PlantedCopyCase PlantedCopyCases[] = {
    { "ALinkToAnotherFileAtTheName", testsupport::Planted::LinkToFile, false },
    { "ALinkToAMissingFileAtTheName", testsupport::Planted::LinkToMissing, false },
    { "APipeAtTheName", testsupport::Planted::Pipe, false },
    // The run's folder holds the calculation's own folders: one swapped for a link would take the
    // copy to wherever it leads.
    { "ALinkForTheCopysFolder", testsupport::Planted::LinkToFolder, true },
};

INSTANTIATE_TEST_SUITE_P(Planted, PlantedCopyTest, ::testing::ValuesIn(PlantedCopyCases),
    [](const ::testing::TestParamInfo<PlantedCopyCase>& row) { return std::string(row.param.name); });

// A file opened for reading is no file the process holds: it opens again (a second import of the
// same file while the first one's calculation still ends), and is read both times.
TEST(WorkbookFileTwiceTest, AFileOpenedForReadingOpensAgain)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("订单.csv"));
    separated(file, "first");
    const office::WorkbookFile first(file);
    const office::WorkbookFile second(file);
    for (const office::WorkbookFile* opened : { &first, &second }) {
        const auto workbook = office::openWorkbook(*opened);
        EXPECT_EQ(workbook->sheet(workbook->sheetNames().value(0))->cellText(1, 1), QStringLiteral("first"));
    }
}

// What cannot be opened as a file to read is refused in the readers' words.
TEST(WorkbookFileRefusalTest, AMissingNameOrAFolderIsRefusedNamingIt)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.xlsx"));
    try {
        const office::WorkbookFile opened(missing);
        FAIL() << "a missing file was opened";
    } catch (const office::WorkbookError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("文件不存在：") + missing);
    }
    try {
        const office::WorkbookFile opened(dir.path());
        FAIL() << "a folder was opened";
    } catch (const office::WorkbookError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("不是可读取的Excel工作簿：") + dir.path());
    }
}

} // namespace
