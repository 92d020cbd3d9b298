// A calculation gives the formulas the file left without results their results, and nothing else;
// where LibreOffice cannot compute a function ("#NAME?"), the result the file stores stands, unless
// it is only a writer's placeholder.
#include "platform/import/CalculatedResults.h"
#include "platform/office/MemoryWorkbook.h"

#include <cctype>
#include <gtest/gtest.h>

namespace {

using office::CellKind;
using office::detail::MemorySheet;
using office::detail::MemoryWorkbook;

struct StoredCase {
    const char* name;
    const char* calculated; // A2 after LibreOffice, an error value
    CellKind stored; // A2 in the file: Empty, Number 12, Number 0 or the error #NAME?
    bool counted; // A2 counted as uncalculated
    bool placeholder; // ... and its value a placeholder
    const char* text; // A2 as read; null when the cell is refused
    CellKind kind;
};

void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.name; }

class StoredResultsTest : public ::testing::TestWithParam<StoredCase> { };

TEST_P(StoredResultsTest, TheFileResultStandsForAnUnknownFunctionUnlessAPlaceholder)
{
    const StoredCase& c = GetParam();
    auto asStored = std::make_shared<MemoryWorkbook>();
    auto calculated = std::make_unique<MemoryWorkbook>();
    for (MemoryWorkbook* workbook : { asStored.get(), calculated.get() })
        workbook->addSheet(QStringLiteral("notes")).setCell(1, 1, QStringLiteral("#NAME?"), CellKind::Error);
    MemorySheet& stored = asStored->addSheet(QStringLiteral("订单"));
    MemorySheet& sheet = calculated->addSheet(QStringLiteral("订单"));
    stored.setCell(1, 1, QStringLiteral("S1"), CellKind::Text);
    sheet.setCell(1, 1, QStringLiteral("S1"), CellKind::Text);
    if (c.stored == CellKind::Number)
        stored.setValue(2, 1, c.placeholder ? 0 : 12, CellKind::Number);
    else if (c.stored == CellKind::Error)
        stored.setCell(2, 1, QStringLiteral("#NAME?"), CellKind::Error);
    else
        stored.touch(2, 1);
    if (c.counted)
        stored.uncalculated().add(QStringLiteral("订单"), 2, 1, c.placeholder);
    sheet.setCell(2, 1, QString::fromUtf8(c.calculated), CellKind::Error);

    const auto merged = imports::withCalculatedResults(
        asStored, { calculated->sheet(QStringLiteral("notes")), calculated->sheet(QStringLiteral("订单")) });
    const office::UncalculatedFormulas& unresolved = merged->uncalculatedFormulas(QStringLiteral("订单"));
    if (!c.text) {
        EXPECT_EQ(unresolved.cells, QStringList { QStringLiteral("订单!A2") });
        return;
    }
    EXPECT_TRUE(unresolved.isEmpty());
    const office::Sheet& read = *merged->sheet(QStringLiteral("订单"));
    EXPECT_EQ(read.cellText(2, 1), QString::fromUtf8(c.text));
    EXPECT_EQ(read.cellKind(2, 1), c.kind);
    EXPECT_EQ(read.cellText(1, 1), QStringLiteral("S1"));
    EXPECT_EQ(merged->sheet(QStringLiteral("NOTES"))->cellText(1, 1), QStringLiteral("#NAME?"));
}

INSTANTIATE_TEST_SUITE_P(Cells, StoredResultsTest,
    ::testing::Values(
        // xlsxwriter under "calculate on open", with the result the script gave.
        StoredCase { "a result the writer gave", "#NAME?", CellKind::Number, true, false, "12", CellKind::Number },
        StoredCase { "a stored result not asked to be calculated again", "#NAME?", CellKind::Number, false, false, "12",
            CellKind::Number },
        // A formula whose result is the empty text, stored as such.
        StoredCase { "an empty text result", "#NAME?", CellKind::Empty, false, false, "", CellKind::Empty },
        StoredCase { "a placeholder 0", "#NAME?", CellKind::Number, true, true, nullptr, CellKind::Empty },
        StoredCase { "no result at all", "#NAME?", CellKind::Empty, true, true, nullptr, CellKind::Empty },
        // The spreadsheet program's own #NAME?, and errors LibreOffice computed: as calculated.
        StoredCase { "the file's own #NAME?", "#NAME?", CellKind::Error, false, false, "#NAME?", CellKind::Error },
        StoredCase { "another error", "#VALUE!", CellKind::Number, true, false, "#VALUE!", CellKind::Error }),
    [](const auto& paramInfo) {
        std::string name;
        for (const char ch : std::string(paramInfo.param.name))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// What LibreOffice makes of a cell the file holds, where its reading differs from the program's.
struct MergedCase {
    const char* name;
    bool formula; // the file leaves A1 a formula without a result
    CellKind stored; // A1 as the program reads the file
    const char* storedText;
    CellKind calculated; // A1 in LibreOffice's copy
    const char* calculatedText;
    const char* text; // A1 as read
    CellKind kind;
};

void PrintTo(const MergedCase& c, std::ostream* out) { *out << c.name; }

class CalculatedResultsTest : public ::testing::TestWithParam<MergedCase> { };

TEST_P(CalculatedResultsTest, OnlyTheFormulasWithoutAResultTakeTheCalculatedOne)
{
    const MergedCase& c = GetParam();
    auto asStored = std::make_shared<MemoryWorkbook>();
    MemoryWorkbook calculated;
    MemorySheet& stored = asStored->addSheet(QStringLiteral("订单"));
    MemorySheet& copy = calculated.addSheet(QStringLiteral("Sheet1"));
    if (c.stored == CellKind::Empty)
        stored.touch(1, 1);
    else
        stored.setCell(1, 1, QString::fromUtf8(c.storedText), c.stored);
    if (c.formula)
        stored.uncalculated().add(QStringLiteral("订单"), 1, 1, true);
    copy.setCell(1, 1, QString::fromUtf8(c.calculatedText), c.calculated);
    // A cell of the copy past the file's last one, which the file does not hold.
    copy.setCell(3, 4, QStringLiteral("1900-01-00"), CellKind::Date);

    const auto read = imports::withCalculatedResults(asStored, { calculated.sheet(QStringLiteral("Sheet1")) });
    EXPECT_EQ(read->sheetNames(), QStringList { QStringLiteral("订单") });
    const office::Sheet& sheet = *read->sheet(QStringLiteral("订单"));
    EXPECT_EQ(sheet.name(), QStringLiteral("订单"));
    EXPECT_EQ(sheet.cellText(1, 1), QString::fromUtf8(c.text));
    EXPECT_EQ(sheet.cellKind(1, 1), c.kind);
    EXPECT_EQ(sheet.cellText(3, 4), QString());
    const office::CellRange range = sheet.usedRange();
    EXPECT_EQ(range.lastRow, 1);
    EXPECT_EQ(range.lastColumn, 1);
    EXPECT_TRUE(read->uncalculatedFormulas(QStringLiteral("订单")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cells, CalculatedResultsTest,
    ::testing::Values(
        // LibreOffice's reading of an XML workbook: a number after a date cell taken for a date, a
        // truth value for nothing, a date without a style of its own for its serial, a superscript
        // run cut off.
        MergedCase { "a number the copy takes for a date", false, CellKind::Number, "12", CellKind::Date, "1900-01-12",
            "12", CellKind::Number },
        MergedCase { "a truth value the copy drops", false, CellKind::Boolean, "TRUE", CellKind::Empty, "", "TRUE",
            CellKind::Boolean },
        MergedCase { "a date the copy shows as its serial", false, CellKind::Date, "2024-05-04 10:30:00",
            CellKind::Number, "45416.4375", "2024-05-04 10:30:00", CellKind::Date },
        MergedCase { "a text the copy cuts", false, CellKind::Text, "面积 m2", CellKind::Text, "面积 m", "面积 m2",
            CellKind::Text },
        // The formulas without a result: LibreOffice's result, whatever the file held in its place.
        MergedCase { "a formula without a result", true, CellKind::Empty, "", CellKind::Number, "140.5", "140.5",
            CellKind::Number },
        MergedCase {
            "a formula's placeholder 0", true, CellKind::Number, "0", CellKind::Number, "25", "25", CellKind::Number },
        MergedCase { "a formula's text result", true, CellKind::Empty, "", CellKind::Text, "S1-螺丝", "S1-螺丝",
            CellKind::Text },
        MergedCase {
            "a formula's error", true, CellKind::Empty, "", CellKind::Error, "#DIV/0!", "#DIV/0!", CellKind::Error }),
    [](const auto& paramInfo) {
        std::string name;
        for (const char ch : std::string(paramInfo.param.name))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// A formula without a result that LibreOffice's copy leaves empty widens the sheet no more than
// the file does; one whose result it holds widens it as a stored result would.
TEST(CalculatedResultsRangeTest, AResultPastTheFileCellsWidensTheSheet)
{
    auto asStored = std::make_shared<MemoryWorkbook>();
    MemoryWorkbook calculated;
    MemorySheet& stored = asStored->addSheet(QStringLiteral("订单"));
    stored.setCell(1, 1, QStringLiteral("S1"), CellKind::Text);
    // xlwt's empty result is no cell of the file's reading.
    stored.uncalculated().add(QStringLiteral("订单"), 2, 3, true);
    MemorySheet& copy = calculated.addSheet(QStringLiteral("订单"));
    copy.setCell(1, 1, QStringLiteral("S1"), CellKind::Text);
    copy.setValue(2, 3, 25, CellKind::Number);
    const auto read = imports::withCalculatedResults(asStored, { calculated.sheet(QStringLiteral("订单")) });
    const office::CellRange range = read->sheet(QStringLiteral("订单"))->usedRange();
    EXPECT_EQ(range.lastRow, 2);
    EXPECT_EQ(range.lastColumn, 3);
    EXPECT_EQ(read->sheet(QStringLiteral("订单"))->cellText(2, 3), QStringLiteral("25"));
}

} // namespace
