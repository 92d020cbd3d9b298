// The order export's workbook template: filled from row nine, opened by LibreOffice, copied once.
#include "orders/OrderExportTemplate.h"

#include "OfficeTestFiles.h"
#include "platform/DataFolder.h"
#include "platform/office/Workbook.h"
#include "support/LibreOfficeRun.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using office::CellKind;
using office::Workbook;
using office::XlsxTemplateWriter;

namespace {

// Tests the workbook template behind the order export: writing it, filling it through
// XlsxTemplateWriter, and keeping a copy in the data folder. A test generates the template into a
// temporary folder of its own, sets cells, saves to a second file and reads that back, with the
// program's reader, as raw zip parts or by way of LibreOffice. Rows 1 to 8 belong to the template,
// with the headings in row 8, so data starts in row 9.
class OrderExportTemplateTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

// The sheet's name, which the template also carries as the text of cell A1.
const QString Sheet = QStringLiteral("资料信息表");

} // namespace

TEST_F(OrderExportTemplateTest, FillsTheOrderTemplateFromRowNineAndKeepsTheRest)
{
    const QString templateFile = path(QStringLiteral("template.xlsx"));
    orders::writeOrderExportTemplate(templateFile);
    XlsxTemplateWriter writer(templateFile);
    // Each cell's text names its own place, so a value that lands in the wrong row or column shows
    // up at once.
    for (int row = 9; row <= 11; ++row) {
        for (int column = 1; column <= 11; ++column)
            writer.setCell(Sheet, row, column, QStringLiteral("r%1c%2").arg(row).arg(column));
    }
    // This cell already has the text r10c3. The later call wins, and the cell becomes a number.
    writer.setCell(QStringLiteral("资料信息表"), 10, 3, 12.5);
    // The leading apostrophe is part of the text and must come back with it.
    writer.setCell(Sheet, 11, 9, QStringLiteral("'13812345678"));
    // Row 12 gets this single cell, which is enough to move the end of the used range from row 11
    // to row 12.
    writer.setCell(Sheet, 12, 1, QDateTime(QDate(2026, 12, 1), QTime(8, 0, 0)));
    const QString output = path(QStringLiteral("out.xlsx"));
    writer.save(output);

    const auto workbook = Workbook::open(output);
    const office::Sheet* sheet = workbook->sheet(Sheet);
    ASSERT_NE(sheet, nullptr);
    const office::CellRange range = sheet->usedRange();
    EXPECT_EQ(range.firstRow, 1);
    EXPECT_EQ(range.lastRow, 12);
    EXPECT_EQ(range.lastColumn, 11);
    EXPECT_EQ(sheet->cellText(1, 1), Sheet);
    const QStringList headings = orders::orderExportHeadings();
    ASSERT_EQ(headings.size(), 11);
    // Sheet columns count from 1 and the heading list from 0.
    for (int column = 1; column <= 11; ++column)
        EXPECT_EQ(sheet->cellText(8, column), headings.at(column - 1));
    EXPECT_EQ(sheet->cellText(9, 1), QStringLiteral("r9c1"));
    EXPECT_EQ(sheet->cellText(11, 11), QStringLiteral("r11c11"));
    EXPECT_EQ(sheet->cellText(10, 3), QStringLiteral("12.5"));
    EXPECT_EQ(sheet->cellKind(10, 3), CellKind::Number);
    EXPECT_EQ(sheet->cellText(11, 9), QStringLiteral("'13812345678"));
    EXPECT_EQ(sheet->cellText(12, 1), QStringLiteral("2026-12-01 08:00:00"));
    EXPECT_EQ(sheet->cellKind(12, 1), CellKind::Date);

    // Only the filled sheet changed; every other part is as the template had it: the payment-time
    // column shows dates and the amount column numbers already, so no format had to be added.
    const auto before = officetest::readZip(templateFile);
    const auto after = officetest::readZip(output);
    ASSERT_EQ(before.size(), after.size());
    // Parts are compared by position, so their order in the zip must stay the same too.
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].first, before[i].first);
        if (before[i].first != QLatin1String("xl/worksheets/sheet1.xml")) {
            EXPECT_EQ(after[i].second, before[i].second) << before[i].first.toStdString();
        }
    }
    // New cells take the template's column style and the dimension covers them.
    const QByteArray sheetXml = officetest::zipEntry(output, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The text stands in the cell itself as an inline string. Shared strings would change another
    // part of the workbook, which the loop above forbids.
    EXPECT_TRUE(sheetXml.contains(R"(<c r="B9" s="3" t="inlineStr"><is><t>r9c2</t></is></c>)")) << sheetXml.constData();
    EXPECT_TRUE(sheetXml.contains(R"(<c r="C10" s="5"><v>12.5</v></c>)")) << sheetXml.constData();
    // A date is stored as a count of days with the time as a fraction: 1 December 2026 is day
    // 46357, and eight o'clock is 8/24, or 0.3333.
    EXPECT_TRUE(sheetXml.contains(R"(<c r="A12" s="4"><v>46357.333333333336</v></c>)")) << sheetXml.constData();
    // K is the eleventh column and 12 the last row filled.
    EXPECT_TRUE(sheetXml.contains(R"(<dimension ref="A1:K12"/>)"));
}

TEST_F(OrderExportTemplateTest, LibreOfficeOpensAFilledTemplate)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    const QString templateFile = path(QStringLiteral("template.xlsx"));
    orders::writeOrderExportTemplate(templateFile);
    XlsxTemplateWriter writer(templateFile);
    // One value for each of the eleven columns, all written as text, even the amount. The title
    // holds a comma and quotes, which the CSV has to quote properly to come back as one cell.
    const QStringList values { QStringLiteral("2026-12-12 10:11:12"), QStringLiteral("张三"), QStringLiteral("128.5"),
        QStringLiteral("交易成功"), QStringLiteral("10"), QStringLiteral("宝贝, \"标题\""), QStringLiteral("buyer"),
        QStringLiteral("pay@example.com"), QStringLiteral("0571-88888888"), QStringLiteral("13812345678"),
        QStringLiteral("浙江省杭州市") };
    for (int column = 1; column <= values.size(); ++column)
        writer.setCell(Sheet, 9, column, values.at(column - 1));
    writer.setCell(Sheet, 10, 3, 12.5);
    const QString output = path(QStringLiteral("export.xlsx"));
    writer.save(output);

    const testsupport::OfficeRun run = testsupport::runLibreOffice(path(QStringLiteral("profile")),
        { QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
            QStringLiteral("--outdir"), path(QStringLiteral("csv")), output },
        180000);
    ASSERT_TRUE(run.finished) << "soffice did not finish";
    // The converted file takes its name from export.xlsx, and the reader in turn names a CSV's
    // only sheet after the file, hence the sheet name export below.
    const QString csv = path(QStringLiteral("csv/export.csv"));
    ASSERT_TRUE(QFile::exists(csv)) << run.output.constData();
    const auto converted = Workbook::open(csv);
    const office::Sheet* sheet = converted->sheet(QStringLiteral("export"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->cellText(1, 1), Sheet);
    EXPECT_EQ(sheet->cellText(8, 11), QStringLiteral("收货地址"));
    for (int column = 1; column <= values.size(); ++column)
        EXPECT_EQ(sheet->cellText(9, column), values.at(column - 1)) << column;
    EXPECT_EQ(sheet->cellText(10, 3), QStringLiteral("12.5"));
}

TEST_F(OrderExportTemplateTest, TheDataFolderCopyIsMadeOnceAndThenKept)
{
    const QByteArray savedHome = qgetenv("QUORVELLA_HOME");
    // Moves the data folder into the temporary folder, so the test starts without a copy and
    // leaves the user's own folder alone.
    qputenv("QUORVELLA_HOME", path(QStringLiteral("home")).toUtf8());
    const QString copy = orders::ensureOrderExportTemplate();
    EXPECT_EQ(copy, platform::dataPath(QStringLiteral("资料信息模板.xlsx")));
    ASSERT_TRUE(QFile::exists(copy));
    // The operator may edit this copy, so it has to be writable even if what it was made from is
    // not.
    EXPECT_TRUE(QFile::permissions(copy) & QFile::WriteOwner);
    const auto workbook = Workbook::open(copy);
    ASSERT_NE(workbook->sheet(Sheet), nullptr);
    EXPECT_EQ(workbook->sheet(Sheet)->cellText(8, 1), QStringLiteral("订单付款时间"));

    // These bytes are not even a workbook. The second call must go by the file being there and
    // leave its content alone, or an operator's changes would be lost at the next export.
    officetest::writeBytes(copy, "edited by the operator");
    EXPECT_EQ(orders::ensureOrderExportTemplate(), copy);
    EXPECT_EQ(officetest::readBytes(copy), QByteArray("edited by the operator"));
    // The variable belongs to the whole process, so later tests need the earlier value back.
    qputenv("QUORVELLA_HOME", savedHome);
}

// Ties the file in the resources folder to writeOrderExportTemplate: whoever changes that function
// must also regenerate the shipped file, or this fails. The comparison covers the parts inside the
// two zips, not the raw bytes of the files.
TEST_F(OrderExportTemplateTest, TheShippedTemplateIsTheGeneratedOne)
{
    // QV_SOURCE_DIR has to be a string literal, because it is joined to the path at compile time.
    const QString shipped = QStringLiteral(QV_SOURCE_DIR "/resources/资料信息模板.xlsx");
    ASSERT_TRUE(QFile::exists(shipped));
    const QString generated = path(QStringLiteral("generated.xlsx"));
    orders::writeOrderExportTemplate(generated);
    EXPECT_EQ(officetest::readZip(shipped), officetest::readZip(generated));
}
