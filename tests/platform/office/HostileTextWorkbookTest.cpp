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

} // namespace
