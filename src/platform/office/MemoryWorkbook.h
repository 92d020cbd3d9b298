#pragma once

// The one in-memory form every reader fills: a workbook of sheets holding each present cell.
// Cells are kept densely, row after row, in the order the file lists them, with an index of
// where each row starts; a number, date or truth value is kept as its value and shown as text
// only when asked for, and texts of the shared-string table are shared, not copied.

#include "platform/office/Workbook.h"
#include "platform/office/WorkbookReaders.h"

#include <memory>
#include <string_view>
#include <vector>

namespace office::detail {

// Largest sheet a spreadsheet program makes; cells beyond it mean a damaged file.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

// The shared-string table of a workbook: every text in one buffer, each found by where it ends,
// so a table of millions of texts costs their characters and four bytes each; a text becomes a
// QString of its own only when a cell is asked for it.
class SharedStrings {
public:
    void reserve(size_t count) { m_ends.reserve(count); }
    // Appends text number size(); false, with nothing appended, when the buffer cannot hold it.
    bool append(QStringView text);
    // Appends the UTF-8 text decoded, as QString::fromUtf8 decodes it.
    bool appendUtf8(std::string_view utf8);
    size_t size() const { return m_ends.size(); }
    QString at(size_t index) const;
    // What the table holds in memory, in bytes, room made for texts to come included.
    // The same without the room: what the texts themselves take.
    size_t usedBytes() const { return size_t(m_text.size()) * sizeof(QChar) + m_ends.size() * sizeof(quint32); }
    size_t memoryBytes() const
    {
        return size_t(m_text.capacity()) * sizeof(QChar) + m_ends.capacity() * sizeof(quint32);
    }

private:
    bool makeRoom(size_t units);

    QString m_text;
    std::vector<quint32> m_ends;
};

class MemorySheet final : public Sheet {
public:
    explicit MemorySheet(QString name, bool date1904 = false);

    QString name() const override { return m_name; }
    CellRange usedRange() const override;
    QString cellText(int row, int column) const override;
    CellKind cellKind(int row, int column) const override;

    // Cells arrive row by row with rising row numbers; within a row, in any order. Each records
    // a present cell and widens the used range even when its text is empty. False, with nothing
    // stored, for a cell in a row before the last one stored or one stored already.
    bool setCell(int row, int column, const QString& text, CellKind kind);
    // A Number, a Date given as a date serial, or a Boolean given as 0 or 1.
    bool setValue(int row, int column, double value, CellKind kind);
    // Text number `index` of the table given to shareStrings.
    bool setSharedText(int row, int column, quint32 index);
    // Keeps a text for cells to come, which give its number to setKeptText; a text many cells
    // hold is kept once.
    quint32 keepText(const QString& text);
    bool setKeptText(int row, int column, quint32 index, CellKind kind);
    // Widens the used range to a row or column without a value (blank formatted cells).
    void touch(int row, int column);

    void shareStrings(std::shared_ptr<const SharedStrings> strings) { m_shared = std::move(strings); }
    // Room for this many cells, rows and kept texts, so that the store does not grow by copying.
    void reserve(size_t cells, size_t rows, size_t texts = 0);
    // About what the sheet holds in memory, in bytes, shared strings left out.
    size_t memoryBytes() const;
    // The same without the room made for what is to come.
    size_t usedBytes() const;

private:
    enum class Source : quint8 { Value, OwnText, SharedText };
    struct Cell {
        double value;
        quint32 text;
        quint16 column;
        CellKind kind;
        Source source;
    };
    static_assert(sizeof(CellKind) == 1);

    const Cell* find(int row, int column) const;
    bool place(int row, const Cell& cell);

    QString m_name;
    bool m_date1904;
    std::vector<Cell> m_cells;
    // m_rowStarts[i] is the first cell of row m_firstStoredRow + i; the row ends where the next
    // one starts, the last row at the end of m_cells.
    std::vector<quint32> m_rowStarts;
    int m_firstStoredRow = 0;
    std::vector<QString> m_texts;
    size_t m_textBytes = 0;
    std::shared_ptr<const SharedStrings> m_shared;
    CellRange m_range { 0, 0, 0, 0 };
    bool m_any = false;
};

class MemoryWorkbook final : public Workbook {
public:
    QStringList sheetNames() const override;
    const Sheet* sheet(const QString& name) const override;

    MemorySheet& addSheet(const QString& name, bool date1904 = false);
    // A workbook of one sheet that answers to whatever sheet name is asked for (a CSV file).
    void answerToAnyName() { m_anyName = true; }

private:
    std::vector<std::unique_ptr<MemorySheet>> m_sheets;
    bool m_anyName = false;
};

} // namespace office::detail
