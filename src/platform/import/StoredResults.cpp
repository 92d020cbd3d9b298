#include "platform/import/StoredResults.h"

#include <algorithm>
#include <vector>

namespace imports {

namespace {

    // What LibreOffice shows for a function it does not know.
    const QLatin1StringView UnknownFunction("#NAME?");

    struct StoredCell {
        office::UncalculatedFormulas::Place place;
        QString text;
        office::CellKind kind;
    };

    // One sheet of the calculated workbook, a few of its cells shown as the file stores them.
    class SheetWithStoredCells final : public office::Sheet {
    public:
        SheetWithStoredCells(const office::Sheet& calculated, std::vector<StoredCell> cells)
            : m_calculated(calculated)
            , m_cells(std::move(cells))
        {
        }

        QString name() const override { return m_calculated.name(); }
        office::CellRange usedRange() const override { return m_calculated.usedRange(); }
        QString cellText(int row, int column) const override
        {
            const StoredCell* stored = find(row, column);
            return stored ? stored->text : m_calculated.cellText(row, column);
        }
        office::CellKind cellKind(int row, int column) const override
        {
            const StoredCell* stored = find(row, column);
            return stored ? stored->kind : m_calculated.cellKind(row, column);
        }

    private:
        const StoredCell* find(int row, int column) const
        {
            const office::UncalculatedFormulas::Place place { row, column };
            const auto at = std::lower_bound(m_cells.begin(), m_cells.end(), place,
                [](const StoredCell& cell, const office::UncalculatedFormulas::Place& p) { return cell.place < p; });
            return at != m_cells.end() && at->place == place ? &*at : nullptr;
        }

        const office::Sheet& m_calculated;
        std::vector<StoredCell> m_cells; // in order of rows, then columns
    };

    class WorkbookWithStoredCells final : public office::Workbook {
    public:
        WorkbookWithStoredCells(
            std::unique_ptr<office::Workbook> calculated, const office::Sheet& sheet, std::vector<StoredCell> cells)
            : m_calculated(std::move(calculated))
            , m_calculatedSheet(&sheet)
            , m_sheet(sheet, std::move(cells))
        {
        }

        QStringList sheetNames() const override { return m_calculated->sheetNames(); }
        const office::Sheet* sheet(const QString& name) const override
        {
            const office::Sheet* found = m_calculated->sheet(name);
            return found == m_calculatedSheet ? &m_sheet : found;
        }
        const office::UncalculatedFormulas& uncalculatedFormulas(const QString& sheetName) const override
        {
            return m_calculated->uncalculatedFormulas(sheetName);
        }

    private:
        std::unique_ptr<office::Workbook> m_calculated;
        const office::Sheet* m_calculatedSheet;
        SheetWithStoredCells m_sheet;
    };

} // namespace

std::unique_ptr<office::Workbook> keepStoredResults(const office::Workbook& asStored,
    std::unique_ptr<office::Workbook> calculated, const QString& sheetName, office::UncalculatedFormulas& unresolved)
{
    const office::Sheet* sheet = calculated->sheet(sheetName);
    const office::Sheet* stored = asStored.sheet(sheetName);
    if (!sheet || !stored)
        return calculated;
    const office::UncalculatedFormulas& uncalculated = asStored.uncalculatedFormulas(sheetName);
    std::vector<StoredCell> cells;
    const office::CellRange range = sheet->usedRange();
    for (int row = range.firstRow; !range.isEmpty() && row <= range.lastRow; ++row) {
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            if (sheet->cellKind(row, column) != office::CellKind::Error
                || sheet->cellText(row, column) != UnknownFunction)
                continue;
            const office::CellKind kind = stored->cellKind(row, column);
            // A file that stores "#NAME?" itself shows it as LibreOffice does.
            if (kind == office::CellKind::Error)
                continue;
            if (uncalculated.isPlaceholder(row, column))
                unresolved.add(stored->name(), row, column, true);
            else
                cells.push_back({ { row, column }, stored->cellText(row, column), kind });
        }
    }
    if (cells.empty() || !unresolved.isEmpty())
        return calculated;
    const office::Sheet& calculatedSheet = *sheet;
    return std::make_unique<WorkbookWithStoredCells>(std::move(calculated), calculatedSheet, std::move(cells));
}

} // namespace imports
