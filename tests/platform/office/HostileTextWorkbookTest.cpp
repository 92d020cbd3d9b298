// Web pages and XML workbooks made to crash the readers or make them walk the file over and over:
// each ends in its values or its message, opened on a worker thread as the import opens it.

#include "OfficeTestFiles.h"
#include "platform/office/Workbook.h"

#include <QThread>
#include <gtest/gtest.h>

using office::Workbook;

namespace {

struct HostileFile {
    const char* name;
    const char* file;
    // How the outcome starts: the message after the file's name, or "read, N sheets".
    const char* outcome;
};

void PrintTo(const HostileFile& hostile, std::ostream* out) { *out << hostile.name; }

class HostileTextWorkbookTest : public ::testing::TestWithParam<HostileFile> { };

TEST_P(HostileTextWorkbookTest, EndsInItsValuesOrItsMessageOnAWorker)
{
    const QString file = officetest::fixturePath(QStringLiteral("hostile/") + QLatin1String(GetParam().file));
    QString outcome;
    QThread* worker = QThread::create([&] {
        try {
            const auto workbook = Workbook::open(file);
            outcome = QStringLiteral("read, %1 sheets").arg(workbook->sheetNames().size());
        } catch (const office::WorkbookError& error) {
            outcome = error.message();
        }
    });
    // Smaller than the import's worker gets: no walk of these readers goes deeper with the file.
    worker->setStackSize(512 * 1024);
    worker->start();
    worker->wait();
    delete worker;
    const QString expected = QString::fromUtf8(GetParam().outcome);
    const QString start
        = expected.startsWith(u'（') ? QStringLiteral("文件已损坏，无法读取：") + file + expected : expected;
    EXPECT_TRUE(outcome.startsWith(start)) << outcome.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, HostileTextWorkbookTest,
    ::testing::Values(
        // 190,000 "&" with no ";" after them, between two cells: text a page puts inside a table
        // but outside its cells shows above the table, and this one is longer than a cell holds.
        HostileFile { "WebPageOfAmpersands", "html-190000-ampersands-between-cells-quadratic-slow.xls",
            "（单元格A1：文字超过32767个字符，单元格容纳不下）" },
        HostileFile {
            "XmlWorkbookOfUnnamedSheets", "sxml-16000-unnamed-worksheets-quadratic-slow.xls", "read, 16000 sheets" },
        // 65,000 elements nested in one <Data>, and the file ends inside them: the XML reader's
        // words follow, in the language of the program.
        HostileFile { "XmlWorkbookNestedInData", "sxml-data-65000-nested-elements-stack-overflow-segv.xls",
            "（工作表“S” 第2行：" }),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Text files whose decoding once left junk in the cells: each reads as the cells a decoder that
// shows every broken sequence as U+FFFD gives (Python's with errors="replace"), a mark of another
// encoding dropped, a page naming an encoding its ASCII bytes are not in read as UTF-8.
struct HostileText {
    const char* name;
    const char* file;
    // The first sheet, rows apart by "/" and cells by "|".
    const char* cells;
};

void PrintTo(const HostileText& hostile, std::ostream* out) { *out << hostile.name; }

class HostileTextValuesTest : public ::testing::TestWithParam<HostileText> { };

TEST_P(HostileTextValuesTest, ReadsAsItsTextWithoutJunk)
{
    const auto workbook
        = Workbook::open(officetest::fixturePath(QStringLiteral("hostile/") + QLatin1String(GetParam().file)));
    const office::Sheet& sheet = *workbook->sheet(QString());
    const office::CellRange range = sheet.usedRange();
    QStringList rows;
    for (int row = 1; row <= range.lastRow; ++row) {
        QStringList cells;
        for (int column = 1; column <= range.lastColumn; ++column)
            cells << sheet.cellText(row, column);
        rows << cells.join(u'|');
    }
    EXPECT_EQ(rows.join(u'/'), QString::fromUtf8(GetParam().cells));
}

INSTANTIATE_TEST_SUITE_P(Files, HostileTextValuesTest,
    ::testing::Values(
        // UTF-16 halves without their other half: python3 -c "print(open(f, 'rb').read()
        // .decode('utf-16', 'replace'))" gives the same.
        HostileText { "LoneUtf16Halves", "csv-utf16-lone-surrogates-kept-in-cells.csv",
            "订单号|金额/\uFFFDS|\uFFFD\uFFFD\uFFFD" },
        // UTF-32 values 0x110000, 0xFFFFFFFF and 0xD800: U+FFFD each, as Python's 'utf-32'.
        HostileText { "Utf32PastTheLastCharacter", "csv-utf32-values-past-10ffff-become-wrong-surrogates.csv",
            "订单号|金额/S001|\uFFFD\uFFFD\uFFFD" },
        // UTF-32's mark in UTF-16 text: dropped, where Python would keep U+FEFF and a NUL.
        HostileText {
            "Utf32MarkInUtf16", "csv-utf32-bom-inside-utf16-leaves-nul-before-order-number.csv", "订单号|金额/S001|1" },
        // <meta charset="utf-16"> on a page of ASCII bytes: read as UTF-8, as browsers read it.
        HostileText {
            "PageNamingUtf16", "html-meta-utf16-in-ascii-page-table-read-as-one-garbage-cell.xls", "S001|12.5" }),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
