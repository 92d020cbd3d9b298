#include "OfficeTestFiles.h"
#include "platform/DataFolder.h"
#include "platform/office/OrderExportTemplate.h"
#include "platform/office/Workbook.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using office::CellKind;
using office::Workbook;
using office::WorkbookError;
using office::XlsxTemplateWriter;

namespace {

class XlsxTemplateWriterTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QByteArray entry(const QString& zipPath, const QString& name) const
    {
        for (const auto& [entryName, bytes] : officetest::readZip(zipPath)) {
            if (entryName == name)
                return bytes;
        }
        return {};
    }

    QTemporaryDir m_dir;
};

const QString Sheet = QStringLiteral("资料信息表");

} // namespace

TEST_F(XlsxTemplateWriterTest, FillsTheOrderTemplateFromRowNineAndKeepsTheRest)
{
    const QString templateFile = path(QStringLiteral("template.xlsx"));
    office::writeOrderExportTemplate(templateFile);
    XlsxTemplateWriter writer(templateFile);
    for (int row = 9; row <= 11; ++row) {
        for (int column = 1; column <= 11; ++column)
            writer.setCell(Sheet, row, column, QStringLiteral("r%1c%2").arg(row).arg(column));
    }
    writer.setCell(QStringLiteral("资料信息表"), 10, 3, 12.5);
    writer.setCell(Sheet, 11, 9, QStringLiteral("'13812345678"));
    const QString output = path(QStringLiteral("out.xlsx"));
    writer.save(output);

    const auto workbook = Workbook::open(output);
    const office::Sheet* sheet = workbook->sheet(Sheet);
    ASSERT_NE(sheet, nullptr);
    const office::CellRange range = sheet->usedRange();
    EXPECT_EQ(range.firstRow, 1);
    EXPECT_EQ(range.lastRow, 11);
    EXPECT_EQ(range.lastColumn, 11);
    EXPECT_EQ(sheet->cellText(1, 1), Sheet);
    const QStringList headings = office::orderExportHeadings();
    ASSERT_EQ(headings.size(), 11);
    for (int column = 1; column <= 11; ++column)
        EXPECT_EQ(sheet->cellText(8, column), headings.at(column - 1));
    EXPECT_EQ(sheet->cellText(9, 1), QStringLiteral("r9c1"));
    EXPECT_EQ(sheet->cellText(11, 11), QStringLiteral("r11c11"));
    EXPECT_EQ(sheet->cellText(10, 3), QStringLiteral("12.5"));
    EXPECT_EQ(sheet->cellKind(10, 3), CellKind::Number);
    EXPECT_EQ(sheet->cellText(11, 9), QStringLiteral("'13812345678"));

    // Only the filled sheet changed; every other part is as the template had it.
    const auto before = officetest::readZip(templateFile);
    const auto after = officetest::readZip(output);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].first, before[i].first);
        if (before[i].first != QLatin1String("xl/worksheets/sheet1.xml")) {
            EXPECT_EQ(after[i].second, before[i].second) << before[i].first.toStdString();
        }
    }
    // New cells take the template's column style and the dimension covers them.
    const QByteArray sheetXml = entry(output, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheetXml.contains(R"(<c r="A9" s="3" t="inlineStr"><is><t>r9c1</t></is></c>)")) << sheetXml.constData();
    EXPECT_TRUE(sheetXml.contains(R"(<dimension ref="A1:K11"/>)"));
}

TEST_F(XlsxTemplateWriterTest, PutsNewRowsAndCellsInSheetOrderAndKeepsStyles)
{
    const QString templateFile = path(QStringLiteral("order.xlsx"));
    officetest::writeZip(templateFile,
        officetest::minimalXlsx(R"(<row r="9" spans="3:3"><c r="C9" s="1"><v>5</v></c></row>)"
                                R"(<row r="12"><c t="inlineStr"><is><t>a</t></is></c><c><v>2</v></c></row>)",
            R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="0"/></cellXfs>)"));
    XlsxTemplateWriter writer(templateFile);
    const struct {
        int row;
        int column;
        QVariant value;
        const char* text;
        CellKind kind;
    } cases[] = {
        { 9, 5, QStringLiteral("after"), "after", CellKind::Text },
        { 9, 1, QStringLiteral("before"), "before", CellKind::Text },
        { 9, 3, QStringLiteral("replaced"), "replaced", CellKind::Text },
        { 10, 2, qlonglong(13812345678), "13812345678", CellKind::Number },
        { 12, 2, QStringLiteral("  spaced\nline  "), "  spaced\nline  ", CellKind::Text },
        { 12, 3, QStringLiteral("bell\athere"), "bellthere", CellKind::Text },
        { 15, 1, 42, "42", CellKind::Number },
        { 3, 1, 0.1, "0.1", CellKind::Number },
        { 12, 1, QVariant(), "", CellKind::Empty },
        { 16, 1, QDateTime(QDate(2026, 12, 12), QTime(10, 11, 12)), "2026-12-12 10:11:12", CellKind::Text },
        { 16, 2, QDate(2026, 12, 12), "2026-12-12", CellKind::Text },
        { 16, 3, true, "TRUE", CellKind::Boolean },
        { 16, 4, QString(40000, QLatin1Char('x')), "", CellKind::Text },
    };
    for (const auto& c : cases)
        writer.setCell(QStringLiteral("DATA"), c.row, c.column, c.value);
    const QString output = path(QStringLiteral("order-out.xlsx"));
    writer.save(output);

    const QByteArray xml = entry(output, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QList<QByteArray> inOrder { R"(<row r="3">)", R"(<row r="9">)", R"(r="A9")",
        R"(<c r="C9" s="1" t="inlineStr">)", R"(r="E9")", R"(<row r="10">)", R"(<row r="12">)", R"(r="A12")",
        R"(r="B12")", R"(r="C12")", R"(<row r="15">)" };
    qsizetype at = 0;
    for (const QByteArray& piece : inOrder) {
        const qsizetype found = xml.indexOf(piece, at);
        EXPECT_GE(found, at) << piece.constData() << " in " << xml.constData();
        at = std::max(at, found);
    }
    EXPECT_FALSE(xml.contains("spans="));

    const auto workbook = Workbook::open(output);
    const office::Sheet* sheet = workbook->sheet(QStringLiteral("Data"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->cellText(16, 4), QString(32767, QLatin1Char('x')));
    for (const auto& c : cases) {
        if (c.column == 4 && c.row == 16)
            continue;
        EXPECT_EQ(sheet->cellText(c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
        EXPECT_EQ(sheet->cellKind(c.row, c.column), c.kind) << c.row << "," << c.column;
    }
}

TEST_F(XlsxTemplateWriterTest, OverwritingAFormulaDropsTheCalculationChain)
{
    auto parts = officetest::minimalXlsx(
        R"(<row r="1"><c r="A1"><f>1+1</f><v>2</v></c><c r="B1"><f>A1*2</f><v>4</v></c></row>)");
    parts[0].second.replace("</Types>",
        R"(<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/></Types>)");
    parts[3].second.replace("</Relationships>",
        R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/></Relationships>)");
    parts.emplace_back("xl/calcChain.xml",
        R"(<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="A1" i="1"/><c r="B1"/></calcChain>)");
    const QString templateFile = path(QStringLiteral("formula.xlsx"));
    officetest::writeZip(templateFile, parts);

    XlsxTemplateWriter untouched(templateFile);
    untouched.setCell(QStringLiteral("Data"), 2, 1, QStringLiteral("x"));
    untouched.save(path(QStringLiteral("kept.xlsx")));
    EXPECT_FALSE(entry(path(QStringLiteral("kept.xlsx")), QStringLiteral("xl/calcChain.xml")).isEmpty());

    XlsxTemplateWriter writer(templateFile);
    writer.setCell(QStringLiteral("Data"), 1, 1, 7);
    const QString output = path(QStringLiteral("dropped.xlsx"));
    writer.save(output);
    EXPECT_TRUE(entry(output, QStringLiteral("xl/calcChain.xml")).isNull());
    EXPECT_FALSE(entry(output, QStringLiteral("[Content_Types].xml")).contains("calcChain"));
    EXPECT_FALSE(entry(output, QStringLiteral("xl/_rels/workbook.xml.rels")).contains("calcChain"));
    const auto workbook = Workbook::open(output);
    EXPECT_EQ(workbook->sheet(QStringLiteral("Data"))->cellText(1, 1), QStringLiteral("7"));
    EXPECT_EQ(workbook->sheet(QStringLiteral("Data"))->cellText(1, 2), QStringLiteral("4"));
}

TEST_F(XlsxTemplateWriterTest, RefusesWhatItCannotDoWithAClearError)
{
    const QString templateFile = path(QStringLiteral("template.xlsx"));
    office::writeOrderExportTemplate(templateFile);
    officetest::writeBytes(path(QStringLiteral("text.xlsx")), "not a workbook");

    EXPECT_THROW(XlsxTemplateWriter(path(QStringLiteral("missing.xlsx"))), WorkbookError);
    EXPECT_THROW(XlsxTemplateWriter(path(QStringLiteral("text.xlsx"))), WorkbookError);
    XlsxTemplateWriter writer(templateFile);
    try {
        writer.setCell(QStringLiteral("Sheet1"), 9, 1, QStringLiteral("x"));
        ADD_FAILURE() << "unknown sheet accepted";
    } catch (const WorkbookError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Sheet1")));
    }
    EXPECT_THROW(writer.setCell(Sheet, 0, 1, 1), WorkbookError);
    EXPECT_THROW(writer.setCell(Sheet, 1, 16385, 1), WorkbookError);
    writer.setCell(Sheet, 9, 1, QStringLiteral("x"));
    const QString unwritable = path(QStringLiteral("no-such-folder/out.xlsx"));
    EXPECT_THROW(writer.save(unwritable), WorkbookError);
    EXPECT_FALSE(QFile::exists(unwritable + QStringLiteral(".part")));
}

TEST_F(XlsxTemplateWriterTest, OfficeSuiteOpensAFilledTemplate)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    const QString templateFile = path(QStringLiteral("template.xlsx"));
    office::writeOrderExportTemplate(templateFile);
    XlsxTemplateWriter writer(templateFile);
    const QStringList values { QStringLiteral("2026-12-12 10:11:12"), QStringLiteral("张三"), QStringLiteral("128.5"),
        QStringLiteral("交易成功"), QStringLiteral("10"), QStringLiteral("宝贝, \"标题\""), QStringLiteral("buyer"),
        QStringLiteral("pay@example.com"), QStringLiteral("0571-88888888"), QStringLiteral("13812345678"),
        QStringLiteral("浙江省杭州市") };
    for (int column = 1; column <= values.size(); ++column)
        writer.setCell(Sheet, 9, column, values.at(column - 1));
    writer.setCell(Sheet, 10, 3, 12.5);
    const QString output = path(QStringLiteral("export.xlsx"));
    writer.save(output);

    QProcess process;
    process.start(soffice,
        { QStringLiteral("-env:UserInstallation=file://") + path(QStringLiteral("profile")),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"),
            QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
            path(QStringLiteral("csv")), output });
    ASSERT_TRUE(process.waitForFinished(180000)) << "soffice did not finish";
    const QString csv = path(QStringLiteral("csv/export.csv"));
    ASSERT_TRUE(QFile::exists(csv)) << process.readAllStandardError().constData();
    const auto converted = Workbook::open(csv);
    const office::Sheet* sheet = converted->sheet(QStringLiteral("export"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->cellText(1, 1), Sheet);
    EXPECT_EQ(sheet->cellText(8, 11), QStringLiteral("收货地址"));
    for (int column = 1; column <= values.size(); ++column)
        EXPECT_EQ(sheet->cellText(9, column), values.at(column - 1)) << column;
    EXPECT_EQ(sheet->cellText(10, 3), QStringLiteral("12.5"));
}

TEST_F(XlsxTemplateWriterTest, TheDataFolderCopyIsMadeOnceAndThenKept)
{
    const QByteArray savedHome = qgetenv("QUORVELLA_HOME");
    qputenv("QUORVELLA_HOME", path(QStringLiteral("home")).toUtf8());
    const QString copy = office::ensureOrderExportTemplate();
    EXPECT_EQ(copy, platform::dataPath(QStringLiteral("资料信息模板.xlsx")));
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_TRUE(QFile::permissions(copy) & QFile::WriteOwner);
    const auto workbook = Workbook::open(copy);
    ASSERT_NE(workbook->sheet(Sheet), nullptr);
    EXPECT_EQ(workbook->sheet(Sheet)->cellText(8, 1), QStringLiteral("订单付款时间"));

    officetest::writeBytes(copy, "edited by the operator");
    EXPECT_EQ(office::ensureOrderExportTemplate(), copy);
    EXPECT_EQ(officetest::readBytes(copy), QByteArray("edited by the operator"));
    qputenv("QUORVELLA_HOME", savedHome);
}

TEST_F(XlsxTemplateWriterTest, TheShippedTemplateIsTheGeneratedOne)
{
    const QString shipped = QStringLiteral(QV_SOURCE_DIR "/resources/资料信息模板.xlsx");
    ASSERT_TRUE(QFile::exists(shipped));
    const QString generated = path(QStringLiteral("generated.xlsx"));
    office::writeOrderExportTemplate(generated);
    EXPECT_EQ(officetest::readZip(shipped), officetest::readZip(generated));
}
