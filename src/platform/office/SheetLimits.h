#pragma once

// The limits a reader of a text file (separated text, a web page's table, an XML workbook) keeps,
// as the .xlsx reader keeps them: the rows and columns a sheet has, the characters a cell holds,
// and the memory allowed for the whole workbook. Each refusal is a WorkbookError naming the file
// and the place in it, in the .xlsx reader's words.

#include <QString>
#include <QtGlobal>
#include <cstddef>

namespace office::detail {

class MemorySheet;

class SheetLimits {
public:
    SheetLimits(QString fileName, size_t memoryLimit);

    // The sheet being read, named in every refusal ("工作表“订单” "); empty for a file of one
    // sheet without a name of its own.
    void setSheetPlace(const QString& place) { m_sheetPlace = place; }
    // Refuses a cell beyond the last row or column a sheet has.
    void checkPlace(int row, int column) const;
    // Refuses a text longer than a cell holds.
    void checkLength(qsizetype length, int row, int column) const;
    // The same for a field of separated text that starts on `line` of the file: such a file is
    // whole, its line only too long for a cell, and the refusal says so.
    void checkLineLength(qsizetype length, int line, int row, int column) const;
    // Refuses the workbook once what the sheet holds, with the sheets read before it, passes the
    // memory allowed; or once the first `bytesRead` of the file's `fileBytes` show that the whole
    // of it would.
    void checkMemory(const MemorySheet& sheet, int row, quint64 bytesRead = 0, quint64 fileBytes = 0) const;
    // The same while the reader holds `heldBytes` apart from the sheet, cells it cannot place yet
    // (a web page's table waits for its end): they count as the sheet's own.
    void checkMemoryHolding(
        const MemorySheet& sheet, size_t heldBytes, int row, quint64 bytesRead, quint64 fileBytes) const;
    // Charges a sheet read to the end.
    void sheetDone(const MemorySheet& sheet);
    // Charges what the workbook holds besides its sheets: a table of texts its cells share.
    void chargeShared(size_t bytes) { m_done += bytes; }

private:
    QString rowPlace(int row) const;

    QString m_fileName;
    size_t m_limit;
    size_t m_done = 0;
    QString m_sheetPlace;
};

} // namespace office::detail
