// Where LibreOffice cannot compute a function ("#NAME?"), the result the file stores stands, unless
// it is only a writer's placeholder.
#include "platform/import/StoredResults.h"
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
    MemoryWorkbook asStored;
    auto calculated = std::make_unique<MemoryWorkbook>();
    for (MemoryWorkbook* workbook : { &asStored, calculated.get() })
        workbook->addSheet(QStringLiteral("notes")).setCell(1, 1, QStringLiteral("#NAME?"), CellKind::Error);
    MemorySheet& stored = asStored.addSheet(QStringLiteral("订单"));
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

    office::UncalculatedFormulas unresolved;
    const auto merged = imports::keepStoredResults(asStored, std::move(calculated), QStringLiteral("订单"), unresolved);
    if (!c.text) {
        EXPECT_EQ(unresolved.cells, QStringList { QStringLiteral("订单!A2") });
        return;
    }
    EXPECT_TRUE(unresolved.isEmpty());
    const office::Sheet& read = *merged->sheet(QStringLiteral("订单"));
    EXPECT_EQ(read.cellText(2, 1), QString::fromUtf8(c.text));
    EXPECT_EQ(read.cellKind(2, 1), c.kind);
    EXPECT_EQ(read.cellText(1, 1), QStringLiteral("S1"));
    // Other sheets stay as LibreOffice calculated them.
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

} // namespace
