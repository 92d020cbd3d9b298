#pragma once

// The column-letter import of workbook rows, shared by every import that reads a sheet by column
// letters. The operator names a sheet, a start row and, for each field, the letter of the sheet
// column that holds it; rows are then read one at a time into the window's boxes, or all at once
// and stored through the caller's store function.
//
// How a window uses it (each step may throw; see "Errors" below):
//   1. open(fileName) when the operator picks a workbook; close() releases it (the name is kept).
//      letGo() lets the cells go while the file stays open to the operator, where the workbook was
//      adopted with a way to read it again: the next read reads the file again first.
//   2. Settings step, at the start of every read:
//        checkSettings(startRowText, sheetText, missingSheetText) -> refuses an empty box;
//        settings(startRowText, sheetText, letters)  -> start row, sheet name, one column per field.
//   3. Row step: readRow(settings, row, values) fills values[k] for each field the sheet gives a
//      column; "next row" is readNextRow(), which reads the start row and returns the row after it.
//   4. Store step: the caller's own insert, given the values.
//   5. "All rows": readAllRows(database, settings, values, store) reads every row from the start row
//      to the end of the sheet's used range, each from empty values, and hands each to `store`
//      inside ONE db::Transaction: any failure (or a store answering Cancel) rolls back every row
//      of the run, so nothing is ever half-imported. A store answering Stop ends the run where
//      the operator asked, keeping the rows stored before it. A refusal of a row comes out with
//      "没有保存任何行" on a line of its own after its text, since the operator would otherwise
//      take the rows before it for stored. The caller's `advance`, asked before each row (done, total)
//      and once more after the last, just before the commit (total, total), may cancel the run as
//      a Cancel does (the window's progress dialog).
//
// Rules of the row step:
//   - Columns are the letters "A".."Z" exactly (columnLetterToNumber); anything else reads nothing.
//   - A column claimed by two fields goes only to the field listed first; fields that are never
//     read from the sheet (ImportField::readFromSheet false) claim nothing.
//   - A field that is not read keeps its value; a column beyond the sheet's used range is not read.
//   - ImportField::cutLeadingApostrophe drops one leading "'" (numbers typed as text in Excel).
//   - `trimCells` removes blanks around each cell text first.
//   - The extent is that of the NAMED sheet's used range, counted from row 1 and column A, so every
//     filled row and column of the sheet the operator names is reachable.
//
// Errors: settings() throws ImportError for a start row that is not a whole number from 1 up;
// reads throw SheetNotFoundError for a sheet name the workbook lacks, and ImportError when no
// workbook is open or a cell read holds an error value of the sheet (#N/A, #DIV/0!, ...), which
// has no text an order or item could keep; open() throws office::WorkbookError for a file that is
// no readable workbook; readAllRows() lets the store function's exceptions through after rolling
// back. ImportError names "Excel" as its source, as every failure of the workbook reads does.
//
// Counters and rows are 64-bit. No widgets here; the window keeps the boxes and the messages.

#include "platform/ErrorText.h"
#include "platform/office/Workbook.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace db {
class Database;
}

namespace imports {

// "A" -> 1 ... "Z" -> 26, compared exactly and with case; anything else (lower case, blanks, two
// letters, empty) is 0. Letter boxes upper-case their text when they lose the focus.
int columnLetterToNumber(const QString& letter);

struct ImportField {
    // False for a field the sheet never fills (the order key): it claims no column.
    bool readFromSheet = true;
    // Drop one leading apostrophe from the cell text.
    bool cutLeadingApostrophe = false;
};

// A read that cannot go on: no workbook held, a start row that is no row number, an error value.
class ImportError : public platform::SourcedError {
public:
    explicit ImportError(const QString& description);
};

// The sheet named in the sheet box is not in the workbook.
class SheetNotFoundError : public ImportError {
public:
    explicit SheetNotFoundError(const QString& sheetName);
    const QString& sheetName() const { return m_sheetName; }

private:
    QString m_sheetName;
};

// What the settings step takes from the boxes.
struct ImportSettings {
    QString sheetName;
    qint64 startRow = 0;
    // One column number per field, 0 where the letter gives none.
    std::vector<int> fieldColumns;
};

// What the store function of readAllRows() wants done with the run.
enum class RowOutcome { Stored, Skipped, Cancel, Stop };

// The page cache of the connection while "all rows" stores, in KiB (the engine's own default size).
constexpr int AllRowsPageCacheKiB = 2048;

struct AllRowsResult {
    qint64 nextRow = 0; // the row after the last one read (the start row when none was read)
    qint64 usedRowCount = 0;
    qint64 storedRows = 0;
    bool cancelled = false;
    // The whole sheet was read from the start row on (start row at most used rows + 1).
    bool reachedEnd() const { return !cancelled && nextRow == usedRowCount + 1; }
};

class ColumnImport {
public:
    using StoreRow = std::function<RowOutcome(qint64 row, QStringList& values)>;
    // Told the rows done and the rows of the run before each row; false cancels the run.
    using Advance = std::function<bool(qint64 done, qint64 total)>;

    explicit ColumnImport(std::vector<ImportField> fields);
    ~ColumnImport();
    ColumnImport(const ColumnImport&) = delete;
    ColumnImport& operator=(const ColumnImport&) = delete;

    int fieldCount() const { return static_cast<int>(m_fields.size()); }

    // Opens the workbook `fileName` (trimmed), replacing one held before. Throws
    // office::WorkbookError; then no workbook is held.
    void open(const QString& fileName);
    // Reads the workbook adopted again from its file, as it was opened: nullptr when the operator
    // cancelled. Throws what the open throws.
    using ReadAgain = std::function<std::unique_ptr<office::Workbook>()>;

    // Holds an already opened workbook (another reader, a test's workbook in memory); with
    // `readAgain`, its cells may be let go (letGo) and read again when next needed.
    void adopt(const QString& fileName, std::unique_ptr<office::Workbook> workbook, ReadAgain readAgain = {});
    // Releases the workbook; the file name stays.
    void close();
    // Lets the cells go once a step has read what it needs, keeping the file open to the operator:
    // a workbook of a million rows is not held beside what the window shows. Nothing where the
    // workbook cannot be read again.
    void letGo();
    // Holds the cells again where they were let go. Throws ImportError when the operator cancelled
    // the read, and what the read throws.
    void takeCellsBack() const;
    // A workbook is open to the operator, its cells held or let go.
    bool isOpen() const { return m_workbook != nullptr || m_readAgain != nullptr; }
    // The cells are in memory now.
    bool holdsCells() const { return m_workbook != nullptr; }
    const QString& fileName() const { return m_fileName; }

    // Settings step, steps 1 and 2: an empty start-row box ("请您输入想要读取数据的起始行!"), then an
    // empty sheet box (`missingSheetText`, each window words it its own way) throws platform::Refusal,
    // without title or icon.
    static void checkSettings(const QString& startRowText, const QString& sheetText, const QString& missingSheetText);
    // Settings step, steps 3 and 4. `letters` holds one letter text per field. Throws ImportError
    // for a start row that is not a whole number from 1 up.
    ImportSettings settings(const QString& startRowText, const QString& sheetText, const QStringList& letters) const;

    // Rows of the named sheet's used range, counted from row 1. Throws as the reads do.
    qint64 usedRowCount(const QString& sheetName) const;

    // Row step: reads sheet row `row` into `values` (resized to fieldCount() when shorter).
    void readRow(const ImportSettings& settings, qint64 row, QStringList& values, bool trimCells = false) const;
    // "Next row": the row step for the start row; returns the row that follows it.
    qint64 readNextRow(const ImportSettings& settings, QStringList& values, bool trimCells = false) const;

    // "All rows", in one transaction on `database` (see the note at the top). `values` is the
    // work row: after a failure it holds the row that failed, for the window to show.
    AllRowsResult readAllRows(db::Database& database, const ImportSettings& settings, QStringList& values,
        const StoreRow& store, bool trimCells = false, const Advance& advance = {}) const;

private:
    const office::Sheet& namedSheet(const QString& sheetName) const;
    // A field and the sheet column it reads.
    struct ClaimedCell {
        size_t field;
        int column;
    };
    void readRowFrom(const office::Sheet& sheet, const std::vector<ClaimedCell>& cells, qint64 row, QStringList& values,
        bool trimCells) const;
    // The fields the sheet fills, left to right by their columns.
    std::vector<ClaimedCell> claimedCells(const ImportSettings& settings, int usedColumns) const;

    std::vector<ImportField> m_fields;
    // Read again by the first read after letGo(), which is const to its callers.
    mutable std::unique_ptr<office::Workbook> m_workbook;
    ReadAgain m_readAgain;
    QString m_fileName;
};

} // namespace imports
