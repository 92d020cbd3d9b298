// Workbooks that spreadsheet programs open, though written against the letter of their format by
// some writer, each made as small as it shows that: every one is read as LibreOffice reads it, or
// refused for a reason that is true. The rows say what LibreOffice (and xlrd, for .xls) show.

#include "OfficeTestFiles.h"
#include "XlsTestFiles.h"
#include "platform/office/Workbook.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

using office::CellKind;
using office::Workbook;
using office::WorkbookError;

namespace {

using namespace officetest::biff;

struct ReadableCase {
    const char* name;
    const char* fileName;
    std::function<void(const QString& path)> write;
    const char* sheet;
    std::vector<officetest::ExpectedCell> cells; // as read; none when refused
    const char* refusal; // the message, %1 the file's path; null when read
};

void PrintTo(const ReadableCase& c, std::ostream* out) { *out << c.name; }

void writeXlsx(const QString& path, const QByteArray& sheetData)
{
    officetest::writeZip(path, officetest::minimalXlsx(sheetData));
}

// A workbook stream of one sheet "S" with these records after its BOF, in a compound file.
void writeXls(const QString& path, const QByteArray& globals, const QByteArray& sheet)
{
    officetest::writeBytes(path, compoundFile(workbookStream(globals, { { QStringLiteral("S"), 0, sheet } })));
}

const QByteArray XmlWorkbook = R"(<?xml version="1.0" encoding="UTF-8"?>
<?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">
<Worksheet ss:Name="订单"><Table><Row><Cell><Data ss:Type="String">T001</Data></Cell>
<Cell><Data ss:Type="Number">12</Data></Cell></Row></Table></Worksheet></Workbook>
)";

class ReadableWorkbooksTest : public ::testing::TestWithParam<ReadableCase> {
protected:
    QTemporaryDir m_dir;
};

TEST_P(ReadableWorkbooksTest, ReadAsLibreOfficeReadsThemOrRefusedForATrueReason)
{
    const ReadableCase& c = GetParam();
    const QString file = m_dir.filePath(QString::fromUtf8(c.fileName));
    c.write(file);
    if (c.refusal) {
        EXPECT_EQ(officetest::refusal(file), QString::fromUtf8(c.refusal).arg(file));
        return;
    }
    std::unique_ptr<Workbook> workbook;
    try {
        workbook = Workbook::open(file);
    } catch (const WorkbookError& error) {
        FAIL() << "refused: " << error.message().toStdString();
    }
    const office::Sheet* sheet = workbook->sheet(QString::fromUtf8(c.sheet));
    ASSERT_NE(sheet, nullptr);
    for (const officetest::ExpectedCell& cell : c.cells) {
        SCOPED_TRACE(office::columnLetters(cell.column).toStdString() + std::to_string(cell.row));
        EXPECT_EQ(sheet->cellText(cell.row, cell.column), QString::fromUtf8(cell.text));
        EXPECT_EQ(sheet->cellKind(cell.row, cell.column), cell.kind);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReadableWorkbooksTest,
    ::testing::Values(
        // A report generator that writes row 1 twice, each with cells of its own: a spreadsheet
        // program repairs the sheet into one row holding both (LibreOffice reads A1, B1 and A2).
        ReadableCase { "XlsxRowWrittenTwice", "report.xlsx",
            [](const QString& path) {
                writeXlsx(path,
                    R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="1"><c r="B1"><v>2</v></c></row>)"
                    R"(<row r="2"><c r="A2"><v>3</v></c></row>)");
            },
            "Data",
            { { 1, 1, "1", CellKind::Number }, { 1, 2, "2", CellKind::Number }, { 2, 1, "3", CellKind::Number } },
            nullptr },
        // The spreadsheet program saves an XML workbook as .xml: its content decides.
        ReadableCase { "XmlWorkbookNamedXml", "orders.xml",
            [](const QString& path) { officetest::writeBytes(path, XmlWorkbook); }, "订单",
            { { 1, 1, "T001", CellKind::Text }, { 1, 2, "12", CellKind::Number } }, nullptr },
        // Any other XML is no workbook, and the refusal says what it is not.
        ReadableCase { "OtherXmlNamedXml", "feed.xml",
            [](const QString& path) { officetest::writeBytes(path, R"(<?xml version="1.0"?><rss><channel/></rss>)"); },
            "Sheet1", {}, "不是可读取的Excel工作簿：%1（这个XML文件不是Excel的XML工作簿（XML电子表格2003））" },
        // A text cell of no characters whose option byte the writer left out, as Excel opens it
        // (xlrd and LibreOffice read the other cells).
        ReadableCase { "XlsEmptyTextWithoutItsOptionByte", "empty-label.xls",
            [](const QString& path) {
                writeXls(path, {}, record(0x0204, cellHead(0, 0) + u16(0)) + label(0, 1, QStringLiteral("AAA")));
            },
            "S", { { 1, 1, "", CellKind::Empty }, { 1, 2, "AAA", CellKind::Text } }, nullptr },
        // A shared text of no characters at the end of the table's record, its option byte left
        // out; the next text in a CONTINUE record.
        ReadableCase { "XlsEmptySharedTextAtARecordsEnd", "sst-empty.xls",
            [](const QString& path) {
                const QByteArray sst = record(0x00FC, u32(3) + u32(3) + u16(2) + '\0' + "ab" + u16(0))
                    + record(0x003C, u16(3) + '\0' + "xyz");
                const auto shared
                    = [](int column, quint32 index) { return record(0x00FD, cellHead(0, column) + u32(index)); };
                writeXls(path, sst, shared(0, 0) + shared(1, 1) + shared(2, 2));
            },
            "S", { { 1, 1, "ab", CellKind::Text }, { 1, 2, "", CellKind::Empty }, { 1, 3, "xyz", CellKind::Text } },
            nullptr },
        // Half a wide character left at the end of the table's record: the text goes on whole in
        // the next record, after its option byte, as xlrd reads it.
        ReadableCase { "XlsSharedTextWithAByteLeftOver", "sst-leftover.xls",
            [](const QString& path) {
                const QByteArray sst
                    = record(0x00FC, u32(1) + u32(1) + u16(3) + '\x01' + wide(QStringLiteral("订")) + 'x')
                    + record(0x003C, QByteArray(1, '\x01') + wide(QStringLiteral("单号")));
                writeXls(path, sst, record(0x00FD, cellHead(0, 0) + u32(0)));
            },
            "S", { { 1, 1, "订单号", CellKind::Text } }, nullptr },
        // A back-end that filled a field from a C string with a NUL in it: the file is text all
        // the same, read as LibreOffice reads it, field by field.
        ReadableCase { "CsvWithANulInAField", "orders.csv",
            [](const QString& path) { officetest::writeBytes(path, QByteArray("name,code,qty\nT001,A\0B,12\n", 26)); },
            "orders",
            { { 1, 1, "name", CellKind::Text }, { 2, 1, "T001", CellKind::Text }, { 2, 3, "12", CellKind::Text } },
            nullptr },
        // Excel 2.x to 4.0 kept a sheet's records without a compound file: refused as what it is,
        // with what to do.
        ReadableCase { "Biff4Workbook", "biff4.xls",
            [](const QString& path) {
                officetest::writeBytes(path,
                    record(0x0409, u16(0) + u16(0x0010) + u16(0)) + record(0x0203, cellHead(0, 0) + f64(1))
                        + record(0x000A, {}));
            },
            "Sheet1", {},
            "无法读取旧版Excel（Excel 2.x–4.0）的文件：%1"
            "（请用Excel、WPS表格或LibreOffice打开它，另存为.xlsx工作簿后再读取）" }),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A workbook that lists a sheet whose part is not in the file (MiniExcel wrote one): that sheet
// alone is refused, naming the part; the other is read, as LibreOffice reads it.
TEST(MissingSheetPartTest, RefusesThatSheetAloneAndReadsTheOthers)
{
    QTemporaryDir dir;
    officetest::Parts parts = officetest::minimalXlsx(
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>T001</t></is></c><c r="B1"><v>12</v></c></row>)");
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    for (auto& [part, data] : parts) {
        if (part == QLatin1String("xl/workbook.xml"))
            data.replace("</sheets>", R"(<sheet name="缺少" sheetId="2" r:id="rIdMissing"/></sheets>)");
        if (part == QLatin1String("xl/_rels/workbook.xml.rels"))
            data.replace("</Relationships>",
                R"(<Relationship Id="rIdMissing" Type=")" + rel
                    + R"(/worksheet" Target="worksheets/sheet2.xml"/></Relationships>)");
    }
    const QString file = dir.filePath(QStringLiteral("two.xlsx"));
    officetest::writeZip(file, parts);
    const auto workbook = Workbook::open(file);
    EXPECT_EQ(workbook->sheetNames(), QStringList { QStringLiteral("Data") });
    EXPECT_EQ(workbook->listedSheetNames(), QStringList({ QStringLiteral("Data"), QStringLiteral("缺少") }));
    officetest::expectCells(*workbook->sheet(QStringLiteral("Data")),
        { { 1, 1, "T001", CellKind::Text }, { 1, 2, "12", CellKind::Number } });
    EXPECT_EQ(workbook->sheet(QStringLiteral("缺少")), nullptr);
    EXPECT_EQ(workbook->sheetRefusal(QStringLiteral("缺少")),
        QStringLiteral("文件已损坏，无法读取：%1（工作表“缺少”（xl/worksheets/sheet2.xml）：文件中没有这一部分）")
            .arg(file));
    EXPECT_EQ(workbook->sheetRefusal(QStringLiteral("Data")), QString());
    EXPECT_EQ(workbook->sheetRefusal(QStringLiteral("其他")), QString());
}

// An .xlsx whose calculation id names an engine older than the version of the spreadsheet
// program that saved it was never calculated in full by that version: a newer one calculates it
// again on loading, and its stored results are counted to be calculated. The same engine as the
// saving version, or a file another program saved, keeps its results.
TEST(XlsxStaleResultsTest, AnEngineOlderThanTheSavingVersionIsCalculatedAgain)
{
    const struct {
        const char* name;
        const char* application;
        const char* appVersion;
        const char* calcId;
        bool stale;
    } cases[] = {
        { "calculated by the version that saved it", "Microsoft Excel", "14.0300", "145621", false },
        { "an older engine than the version that saved it", "Microsoft Excel", "14.0300", "124519", true },
        { "a newer engine", "Microsoft Excel", "16.0300", "191029", false },
        { "another program", "SomeWriter", "16.0300", "124519", false },
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        officetest::Parts parts
            = officetest::minimalXlsx(R"(<row r="1"><c r="A1"><v>3</v></c><c r="B1"><f>A1+1</f><v>4</v></c></row>)", {},
                {}, QByteArray("<calcPr calcId=\"") + c.calcId + "\"/>");
        for (auto& [part, data] : parts) {
            if (part == QLatin1String("_rels/.rels"))
                data.replace("</Relationships>",
                    R"(<Relationship Id="rIdApp" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/></Relationships>)");
        }
        parts.emplace_back("docProps/app.xml",
            QByteArray(
                R"(<?xml version="1.0" encoding="UTF-8"?><Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"><Application>)")
                + c.application + "</Application><AppVersion>" + c.appVersion + "</AppVersion></Properties>");
        const QString file = dir.filePath(QStringLiteral("saved.xlsx"));
        officetest::writeZip(file, parts);
        const auto workbook = Workbook::open(file);
        EXPECT_EQ(workbook->sheet(QStringLiteral("Data"))->cellText(1, 2), QStringLiteral("4"));
        const office::UncalculatedFormulas& formulas = workbook->uncalculatedFormulas(QStringLiteral("Data"));
        EXPECT_EQ(formulas.cells, c.stale ? QStringList { QStringLiteral("Data!B1") } : QStringList());
        EXPECT_TRUE(formulas.placeholders.empty());
    }
}

// A questionnaire a spreadsheet program for the Mac saved (published with Apache POI's tests): its
// BOF says nothing of where it was saved, but its formulas hold the results the program worked
// out, the empty texts among them, and those of its links to other files. Read as stored, as
// LibreOffice shows it, with nothing to calculate.
TEST(RealWorkbookTest, AMacQuestionnaireWithLinksReadsItsStoredResults)
{
    // Kept beside the checkout, in the folder the project's checkouts share.
    QString file;
    for (QDir dir(QStringLiteral(QV_SOURCE_DIR)); file.isEmpty() && dir.cdUp();) {
        if (dir.exists(QStringLiteral("shared/real-files/60460.xls")))
            file = dir.filePath(QStringLiteral("shared/real-files/60460.xls"));
    }
    ASSERT_FALSE(file.isEmpty()) << "shared/real-files/60460.xls not found beside the checkout";
    const auto workbook = Workbook::open(file);
    EXPECT_EQ(workbook->sheetNames(), QStringList({ QStringLiteral("Questionnaire"), QStringLiteral("Analysis") }));
    for (const QString& name : workbook->sheetNames())
        EXPECT_TRUE(workbook->uncalculatedFormulas(name).isEmpty()) << name.toStdString();
    const office::Sheet& sheet = *workbook->sheet(QStringLiteral("Questionnaire"));
    EXPECT_EQ(sheet.cellKind(7, 13), CellKind::Empty); // M7: an empty text
    EXPECT_EQ(sheet.cellText(7, 5), QStringLiteral("1")); // E7: a link's result, as LibreOffice shows it
}

} // namespace
