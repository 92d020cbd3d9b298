// Legacy .xls workbooks, each read by the program and by xlrd (Debian's python3-xlrd, written apart
// from our reader), compared cell by cell: every worksheet, every cell's displayed text and kind.
// The workbooks are those in fixtures/xls: saved by LibreOffice Calc as Excel 97-2003 (formulas
// giving numbers, texts, truth values and errors, dates in both date systems, Chinese, texts
// longer than a record), written by Perl's Spreadsheet::WriteExcel (cells out of order, a chart
// sheet) and Python's xlwt (typed truth values and errors), by Excel 95 and 97 as shipped with
// Debian's packages (fixtures/xls/other-programs/README), and one Excel 95 workbook made GBK
// (make-gbk-excel95.py). Each folder's script says how its files were made.

#include "OfficeTestFiles.h"
#include "platform/office/Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using office::CellKind;
using office::Workbook;

namespace {

struct SheetCells {
    QString name;
    // "row,column" -> "kind<TAB>text"
    std::map<std::pair<int, int>, QString> cells;
};

QString kindName(CellKind kind)
{
    switch (kind) {
    case CellKind::Text:
        return QStringLiteral("Text");
    case CellKind::Number:
        return QStringLiteral("Number");
    case CellKind::Date:
        return QStringLiteral("Date");
    case CellKind::Boolean:
        return QStringLiteral("Boolean");
    case CellKind::Error:
        return QStringLiteral("Error");
    case CellKind::Empty:
        break;
    }
    return QStringLiteral("Empty");
}

QString unescaped(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        out += next == QLatin1Char('t') ? QChar('\t')
            : next == QLatin1Char('n')  ? QChar('\n')
            : next == QLatin1Char('r')  ? QChar('\r')
                                        : next;
    }
    return out;
}

// The workbook as xlrd reads it (XlsOracle.py).
std::vector<SheetCells> readByXlrd(const QString& path)
{
    QProcess oracle;
    oracle.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(QV_SOURCE_DIR "/tests/platform/office/XlsOracle.py"), path });
    EXPECT_TRUE(oracle.waitForFinished(60000));
    EXPECT_EQ(oracle.exitCode(), 0) << oracle.readAllStandardError().toStdString();
    std::vector<SheetCells> sheets;
    for (const QString& line : QString::fromUtf8(oracle.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.value(0) == QLatin1String("S")) {
            sheets.push_back({ unescaped(fields.value(1)), {} });
        } else if (fields.value(0) == QLatin1String("C") && fields.size() == 5 && !sheets.empty()) {
            sheets.back().cells[{ fields[1].toInt(), fields[2].toInt() }]
                = fields[3] + QLatin1Char('\t') + unescaped(fields[4]);
        }
    }
    return sheets;
}

std::vector<SheetCells> readByUs(const QString& path)
{
    std::vector<SheetCells> sheets;
    const auto workbook = Workbook::open(path);
    for (const QString& name : workbook->sheetNames()) {
        const office::Sheet* sheet = workbook->sheet(name);
        SheetCells read { name, {} };
        const office::CellRange range = sheet->usedRange();
        for (int row = range.firstRow; row <= range.lastRow; ++row) {
            for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
                const QString text = sheet->cellText(row, column);
                if (!text.isEmpty())
                    read.cells[{ row, column }] = kindName(sheet->cellKind(row, column)) + QLatin1Char('\t') + text;
            }
        }
        sheets.push_back(std::move(read));
    }
    return sheets;
}

struct Comparison {
    int cells = 0;
    int differences = 0;
};

// Compares the two readings, reporting the first differences of a file.
Comparison compare(const QString& path)
{
    const std::vector<SheetCells> theirs = readByXlrd(path);
    const std::vector<SheetCells> ours = readByUs(path);
    Comparison result;
    QStringList theirNames, ourNames;
    for (const SheetCells& sheet : theirs)
        theirNames << sheet.name;
    for (const SheetCells& sheet : ours)
        ourNames << sheet.name;
    EXPECT_EQ(ourNames, theirNames);
    for (size_t i = 0; i < std::min(theirs.size(), ours.size()); ++i) {
        std::map<std::pair<int, int>, QString> all = theirs[i].cells;
        all.insert(ours[i].cells.begin(), ours[i].cells.end());
        for (const auto& [place, _] : all) {
            ++result.cells;
            const auto their = theirs[i].cells.find(place);
            const auto our = ours[i].cells.find(place);
            const QString expected = their == theirs[i].cells.end() ? QString() : their->second;
            const QString got = our == ours[i].cells.end() ? QString() : our->second;
            if (expected == got)
                continue;
            if (++result.differences <= 20)
                ADD_FAILURE() << theirs[i].name.toStdString() << " "
                              << office::columnLetters(place.second).toStdString() << place.first << ": xlrd \""
                              << expected.toStdString() << "\", we \"" << got.toStdString() << "\"";
        }
    }
    return result;
}

QStringList realWorkbooks()
{
    QStringList files;
    for (const char* folder : { "xls", "xls/other-programs" }) {
        const QDir dir(officetest::fixturePath(QLatin1String(folder)));
        for (const QString& name : dir.entryList({ QStringLiteral("*.xls") }, QDir::Files, QDir::Name))
            files << dir.filePath(name);
    }
    return files;
}

// Each file by its name below the fixtures, so that a test's name and parameter read plainly.
class XlsRealWorkbookTest : public ::testing::TestWithParam<std::string> { };

std::vector<std::string> realWorkbookNames()
{
    std::vector<std::string> names;
    for (const QString& file : realWorkbooks())
        names.push_back(QDir(officetest::fixturePath(QString())).relativeFilePath(file).toStdString());
    return names;
}

TEST_P(XlsRealWorkbookTest, ReadsAsXlrdReadsIt)
{
    const Comparison result = compare(officetest::fixturePath(QString::fromStdString(GetParam())));
    EXPECT_GT(result.cells, 0);
    EXPECT_EQ(result.differences, 0);
}

INSTANTIATE_TEST_SUITE_P(RealXls, XlsRealWorkbookTest, ::testing::ValuesIn(realWorkbookNames()),
    [](const ::testing::TestParamInfo<std::string>& paramInfo) {
        QString name = QFileInfo(QString::fromStdString(paramInfo.param)).completeBaseName();
        for (QChar& ch : name) {
            if (!ch.isLetterOrNumber() || ch.unicode() > 127)
                ch = QLatin1Char('_');
        }
        return name.toStdString();
    });

// The whole set at once, with the totals the comparison is judged by.
TEST(XlsRealWorkbooks, AllAgreeWithXlrd)
{
    const QStringList files = realWorkbooks();
    Comparison total;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const Comparison one = compare(file);
        total.cells += one.cells;
        total.differences += one.differences;
    }
    std::printf("%lld .xls workbooks, %d cells, %d differences\n", static_cast<long long>(files.size()), total.cells,
        total.differences);
    EXPECT_GE(files.size(), 23);
    EXPECT_EQ(total.differences, 0);
}

} // namespace
