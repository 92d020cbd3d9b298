// XML workbooks of the 2003 kind as PHP back-ends and marketplaces write them: read whatever their
// nesting, their sheet count or the blanks before their declaration, and a text longer than a cell
// holds refused where it passes the limit, before the rest of the file is read.

#include "OfficeTestFiles.h"
#include "platform/office/Workbook.h"

#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using office::Workbook;

namespace {

const QString Damaged = QStringLiteral("文件已损坏，无法读取：");

QByteArray workbookXml(const QByteArray& worksheets)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">)"
        + worksheets + "</Workbook>\n";
}

QByteArray oneCell(const QByteArray& data)
{
    return R"(<Worksheet ss:Name="订单"><Table><Row><Cell>)" + data + "</Cell></Row></Table></Worksheet>";
}

class SpreadsheetXmlWorkbookTest : public ::testing::Test {
protected:
    QString write(const QByteArray& bytes)
    {
        const QString file = m_dir.filePath(QStringLiteral("export.xls"));
        officetest::writeBytes(file, bytes);
        return file;
    }

    QTemporaryDir m_dir;
};

// Rich text nested as deep as a file likes is walked without a call per level: on a thread with
// a small stack, as the import's worker is, 200,000 levels read to their text.
TEST_F(SpreadsheetXmlWorkbookTest, RichTextNestedAnyDepthReadsItsText)
{
    constexpr int Levels = 200000;
    const QString file = write(workbookXml(oneCell(R"(<Data ss:Type="String">张)" + QByteArray("<B>").repeated(Levels)
        + "三" + QByteArray("</B>").repeated(Levels) + "</Data>")));
    QString text, error;
    QThread* worker = QThread::create([&] {
        try {
            text = Workbook::open(file)->sheet(QStringLiteral("订单"))->cellText(1, 1);
        } catch (const office::WorkbookError& e) {
            error = e.message();
        }
    });
    worker->setStackSize(256 * 1024);
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_EQ(error, QString());
    EXPECT_EQ(text, QStringLiteral("张三"));
}

// A sheet without a name is named by its place among all the workbook's sheets.
TEST_F(SpreadsheetXmlWorkbookTest, SheetsWithoutANameAreNamedByTheirPlace)
{
    const QString file = write(workbookXml(
        QByteArray("<Worksheet/>").repeated(20000) + oneCell(R"(<Data ss:Type="Number">7</Data>)") + "<Worksheet/>"));
    const auto workbook = Workbook::open(file);
    const QStringList names = workbook->sheetNames();
    ASSERT_EQ(names.size(), 20002);
    EXPECT_EQ(names.first(), QStringLiteral("Sheet1"));
    EXPECT_EQ(names[19999], QStringLiteral("Sheet20000"));
    EXPECT_EQ(names[20000], QStringLiteral("订单"));
    EXPECT_EQ(names.last(), QStringLiteral("Sheet20002"));
    EXPECT_EQ(workbook->sheet(QStringLiteral("订单"))->cellText(1, 1), QStringLiteral("7"));
}

// PHP pages print a line break or blanks before the declaration; a BOM may come before them.
TEST_F(SpreadsheetXmlWorkbookTest, BlanksBeforeTheDeclarationAreReadPast)
{
    const QByteArray xml = workbookXml(oneCell(R"(<Data ss:Type="String">张三</Data>)"));
    for (const QByteArray& lead : { QByteArray("\r\n"), QByteArray(" \n\t \n"), QByteArray("\xEF\xBB\xBF\n  ") }) {
        SCOPED_TRACE(lead.toPercentEncoding().toStdString());
        const QString file = write(lead + xml);
        EXPECT_EQ(Workbook::open(file)->sheet(QStringLiteral("订单"))->cellText(1, 1), QStringLiteral("张三"));
    }
}

// Rich text in the web-page namespace near the top (<html:B>) leaves it an XML workbook.
TEST_F(SpreadsheetXmlWorkbookTest, RichTextInTheWebPageNamespaceIsNoWebPage)
{
    const QString file = write(workbookXml(oneCell(R"(<ss:Data ss:Type="String" )"
                                                   R"(xmlns:html="http://www.w3.org/TR/REC-html40">)"
                                                   "<html:B>张</html:B>三</ss:Data>")));
    EXPECT_EQ(Workbook::open(file)->sheet(QStringLiteral("订单"))->cellText(1, 1), QStringLiteral("张三"));
}

// A text past what a cell holds is refused where it passes the limit, also when it is spread over
// rich-text elements: the file below breaks off after 8 MB, and a reader that took in the whole
// text first would have met that break instead.
TEST_F(SpreadsheetXmlWorkbookTest, ATextLongerThanACellIsRefusedBeforeTheFileEnds)
{
    const QByteArray head = workbookXml(oneCell("")).left(workbookXml(oneCell("")).indexOf("</Cell>"));
    const QString longText = QStringLiteral("（工作表“订单” 单元格A1：文字超过32767个字符，单元格容纳不下）");
    for (const QByteArray& data : { R"(<Data ss:Type="String">)" + QByteArray(8 << 20, 'x'),
             R"(<Data ss:Type="String">)" + QByteArray("<Font>" + QByteArray(1000, 'y') + "</Font>").repeated(8000),
             R"(<Data ss:Type="String"><B>)" + QByteArray("&#20013;").repeated(1 << 20) }) {
        const QString file = write(head + data);
        EXPECT_EQ(officetest::refusal(file), Damaged + file + longText);
    }
    // Outside a cell, no comment or text of a real file comes near megabytes: refused as one breaks
    // off the same way.
    const QString comment = write(head + "<!--" + QByteArray(8 << 20, 'x'));
    EXPECT_EQ(
        officetest::refusal(comment), Damaged + comment + QStringLiteral("（工作表“订单” 第2行：标记或文字太长）"));
    // The most a cell holds reads.
    const QString file = write(workbookXml(oneCell(R"(<Data ss:Type="String">)" + QByteArray(32767, 'z') + "</Data>")));
    EXPECT_EQ(Workbook::open(file)->sheet(QStringLiteral("订单"))->cellText(1, 1).size(), 32767);
}

} // namespace
