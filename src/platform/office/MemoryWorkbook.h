#pragma once

// The one in-memory form every reader fills: a workbook of sheets holding each present cell.
// Cells are packed row after row, in the order the file lists them, a few bytes each, with an
// index of where each row starts; a number, date or truth value is kept as its value and texts in
// blocks of their own, each shown as a QString only when asked for; texts of the shared-string
// table are shared, not copied.

#include "platform/HugePages.h"
#include "platform/office/CellText.h"
#include "platform/office/Workbook.h"
#include "platform/office/WorkbookReaders.h"

#include <QHash>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace office::detail {

// Largest sheet a spreadsheet program makes; cells beyond it mean a damaged file.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
// What one cell costs in the sheet at least, once read out of it: a reader charges this for each
// cell stored besides what the sheet holds.
constexpr size_t CellBytes = 16;

// The shared-string table of a workbook: every text in one buffer, each found by where it ends,
// so a table of millions of texts costs their characters and four bytes each; a text becomes a
// QString of its own only when a cell is asked for it. A text whose every character is below 256
// (an order number, a mail address, a telephone number) is kept one byte a character, any other
// in UTF-16.
class SharedStrings {
public:
    SharedStrings() = default;
    SharedStrings(const SharedStrings&) = delete;
    SharedStrings& operator=(const SharedStrings&) = delete;

    void reserve(size_t count) { m_ends.reserve(count); }
    // Appends text number size(); false, with nothing appended, when the buffer cannot hold it.
    bool append(QStringView text);
    // Appends the UTF-8 text decoded, as QString::fromUtf8 decodes it.
    bool appendUtf8(std::string_view utf8);
    size_t size() const { return m_ends.size(); }
    QString at(size_t index) const;
    // What the table holds in memory, in bytes, room made for texts to come included.
    // The same without the room: what the texts themselves take.
    size_t usedBytes() const { return m_used + m_ends.size() * sizeof(quint32) + m_wholeBytes; }
    size_t memoryBytes() const { return m_capacity + m_ends.capacity() * sizeof(quint32) + m_wholeBytes; }

private:
    // Room for `bytes` more at the buffer's end; false when ends would not reach them.
    bool makeRoom(size_t bytes);
    // Ends the text whose bytes were just put at the buffer's end.
    void endText(size_t bytes, bool wide);
    void keepWholeIfLong();
    QString textAt(size_t index) const;

    // A text this long is also kept as a QString of its own, which every cell that shows it
    // shares instead of copying: thousands of cells naming one long text cost its characters
    // once when they are read, as they do when they are stored.
    static constexpr qsizetype WholeFrom = 1024;
    // An end's top bit marks a text kept in UTF-16; the rest is its end in the buffer.
    static constexpr quint32 Wide = 0x80000000u;

    struct Free {
        void operator()(char* bytes) const { std::free(bytes); }
    };
    // Grown by realloc, which moves a large buffer by remapping its pages rather than copying
    // them: the table never needs twice its size while it grows.
    std::unique_ptr<char, Free> m_bytes;
    size_t m_used = 0;
    size_t m_capacity = 0;
    std::vector<quint32> m_ends;
    // A text of UTF-8 being decoded, kept for the next so its room is made once.
    QString m_decoded;
    // The long texts, by their number, rising.
    std::vector<std::pair<quint32, QString>> m_whole;
    size_t m_wholeBytes = 0;
};

// The first block of cells or texts a sheet makes: what a sheet holding a cell costs at least.
constexpr size_t FirstBlockBytes = 64 * 1024;

// Bytes kept in blocks that are never moved once filled, so that a sheet grows without copying
// what it holds; each piece appended stays in one place, found by a 32-bit offset.
class BlockBytes {
public:
    BlockBytes() = default;
    BlockBytes(const BlockBytes&) = delete;
    BlockBytes& operator=(const BlockBytes&) = delete;

    // Where `size` next bytes go, contiguous; the offset of the first. Throws std::bad_alloc past
    // what 32-bit offsets reach.
    char* append(size_t size, quint32& offset, size_t alignment = 1);
    const char* at(quint32 offset) const { return m_slots[offset >> SlotBits] + (offset & SlotMask); }
    // The offset the next piece goes to at the earliest.
    size_t end() const { return m_end; }
    // The bytes appended.
    size_t usedBytes() const { return m_used; }
    size_t memoryBytes() const { return m_allocated; }

private:
    static constexpr unsigned SlotBits = 20;
    static constexpr size_t SlotBytes = size_t(1) << SlotBits;
    static constexpr size_t SlotMask = SlotBytes - 1;
    static constexpr size_t LargePage = platform::HugePageBytes;
    static_assert(LargePage % SlotBytes == 0);
    struct Free {
        void operator()(char* block) const { std::free(block); }
    };
    // One pointer per megabyte of offsets: a block of a megabyte or less takes one slot, a larger
    // one a slot for each of its megabytes.
    std::vector<char*> m_slots;
    std::vector<std::unique_ptr<char, Free>> m_blocks;
    size_t m_end = 0; // offset of the next byte
    size_t m_blockEnd = 0; // end of the block being filled
    size_t m_nextBlockBytes = FirstBlockBytes;
    size_t m_allocated = 0;
    size_t m_used = 0;
};

class MemorySheet final : public Sheet {
public:
    explicit MemorySheet(QString name, bool date1904 = false);

    QString name() const override { return m_name; }
    CellRange usedRange() const override;
    QString cellText(int row, int column) const override;
    CellKind cellKind(int row, int column) const override;
    std::optional<double> cellNumber(int row, int column) const override;
    // Whether the sheet's date serials count from 1904.
    bool date1904() const { return m_date1904; }

    // A text kept in the sheet: where it starts, how many UTF-16 units it has, and whether it is
    // kept one byte a character (each character below 256) or in runs: a text of Chinese with
    // numbers or Latin letters keeps each stretch of three or more characters below 256 one byte
    // a character and the rest in UTF-16.
    struct TextRef {
        quint32 offset = 0;
        quint32 length = 0;
        bool wide = false;
    };

    // Cells arrive row by row with rising row numbers; within a row, in any order. Each records
    // a present cell and widens the used range even when its text is empty. False, with nothing
    // stored, for a cell in a row before the last one stored or one stored already.
    bool setCell(int row, int column, QStringView text, CellKind kind);
    // A Number, a Date given as a date serial, or a Boolean given as 0 or 1.
    bool setValue(int row, int column, double value, CellKind kind);
    // A number as its number format shows it: a date keeps its serial, read in the sheet's date
    // system; a time of day or a duration is kept as the text it shows, which no date serial
    // gives; a date outside the years a spreadsheet shows is a number. With `keepNumber` (a
    // formula's result, which a calculation's reader takes by its number) such a text's number is
    // kept too, for cellNumber.
    bool setFormattedNumber(int row, int column, double number, DateForm form, bool keepNumber = false);
    // Text number `index` of the table given to shareStrings.
    bool setSharedText(int row, int column, quint32 index);
    // Keeps a text for cells to come, which give it to setKeptText; a text many cells hold is
    // kept once.
    TextRef keepText(QStringView text);
    // The same for text given as Latin-1 bytes (ASCII among them).
    TextRef keepLatin1(std::string_view text);
    bool setKeptText(int row, int column, const TextRef& text, CellKind kind);
    // Widens the used range to a row or column without a value (blank formatted cells).
    void touch(int row, int column);
    // The sheet's formula cells whose results the file does not hold, as the reader counts them.
    UncalculatedFormulas& uncalculated() { return m_uncalculated; }
    const UncalculatedFormulas& uncalculated() const { return m_uncalculated; }
    // The sheet's formulas in A1 form, row by row, kept by a reader whose workbooks LibreOffice
    // is handed as the program read them (MemoryWorkbook::keepFormulas).
    void addFormula(int row, int column, QString text)
    {
        m_formulaBytes += sizeof(SheetFormula) + size_t(text.size()) * sizeof(QChar);
        m_formulas.push_back({ row, column, std::move(text) });
    }
    const std::vector<SheetFormula>& formulas() const { return m_formulas; }

    void shareStrings(std::shared_ptr<const SharedStrings> strings) { m_shared = std::move(strings); }
    // Room for this many rows, so that the row index does not grow by copying.
    void reserveRows(size_t rows);
    // The cells stored.
    size_t cellCount() const { return m_cellCount; }
    // About what the sheet holds in memory, in bytes, shared strings left out.
    size_t memoryBytes() const;
    // The same without the room made for what is to come.
    size_t usedBytes() const;

private:
    enum class Source : quint8 { Value, OwnText, SharedText };
    // A cell as it arrives; a row is kept so until the next row begins, then packed.
    struct Cell {
        double value;
        TextRef text;
        quint32 shared;
        quint16 column;
        CellKind kind;
        Source source;
    };
    // Where a packed row's cells start, and the offset its new texts are counted from.
    struct Row {
        quint32 cells;
        quint32 textBase;
    };
    static constexpr quint32 NoCells = 0xFFFFFFFF;

    bool find(int row, int column, Cell& cell) const;
    bool place(int row, const Cell& cell);
    void packRow();
    QString textOf(const TextRef& text) const;
    // The number a text of an earlier row goes by in the rows that show it again; NotRepeated once
    // the sheet has numbered as many as it numbers.
    quint32 repeatedNumber(const TextRef& text);
    static constexpr quint32 NotRepeated = 0xFFFFFFFF;
    static constexpr size_t MostRepeated = 65536;
    size_t repeatedBytes() const;

    QString m_name;
    bool m_date1904;
    // m_rows[i] is row m_firstStoredRow + i; the last row stays unpacked in m_pending.
    std::vector<Row> m_rows;
    int m_firstStoredRow = 0;
    std::vector<Cell> m_pending;
    quint32 m_pendingTextBase = 0;
    size_t m_textsBeforeLastPlace = 0;
    int m_pendingRow = 0; // 0 before the first cell
    size_t m_cellCount = 0;
    BlockBytes m_cells;
    BlockBytes m_texts;
    std::string m_packed; // the row being packed
    std::string m_runs; // the text being kept in runs
    // Texts that rows after their own show again (order states, carriers, the same address): a
    // cell names one by its number in a byte or two instead of its place and length in the texts.
    std::vector<TextRef> m_repeated;
    QHash<quint64, quint32> m_repeatedNumbers; // by place and length
    // Where the last cell looked up was, so that a row read left to right costs one step a cell
    // and the same cell asked for again none: row index (21 bits), the column of the cell before
    // it (15 bits), its offset in the row (28 bits).
    mutable std::atomic<quint64> m_cursor { ~quint64(0) };
    std::shared_ptr<const SharedStrings> m_shared;
    CellRange m_range { 0, 0, 0, 0 };
    bool m_any = false;
    UncalculatedFormulas m_uncalculated;
    // The numbers of the cells setFormattedNumber keeps as text with keepNumber, in order of rows,
    // then columns.
    struct ShownNumber {
        int row;
        int column;
        double number;
    };
    std::vector<ShownNumber> m_shownNumbers;
    std::vector<SheetFormula> m_formulas;
    size_t m_formulaBytes = 0;
};

class MemoryWorkbook final : public Workbook {
public:
    QStringList sheetNames() const override;
    QStringList listedSheetNames() const override { return m_listed; }
    const Sheet* sheet(const QString& name) const override;

    MemorySheet& addSheet(const QString& name, bool date1904 = false);
    // A sheet the workbook lists that holds no cells to read (a chart sheet), in its place
    // among the sheets added.
    void addListedSheet(const QString& name) { m_listed << name; }
    // Every sheet the workbook lists, in its order, where the reader knows them all at once.
    void setListedSheets(QStringList names) { m_listed = std::move(names); }
    // A sheet the workbook lists that cannot be read, and the refusal that says why.
    void refuseSheet(const QString& name, const QString& refusal);
    QString sheetRefusal(const QString& name) const override;
    // A workbook of one sheet that answers to whatever sheet name is asked for (a CSV file).
    void answerToAnyName() { m_anyName = true; }
    const UncalculatedFormulas& uncalculatedFormulas(const QString& sheetName) const override;
    // The sheets' formulas as their MemorySheet::addFormula kept them: the reader keeps every one,
    // or, told false, meets what the copy would not hold, and LibreOffice reads the file itself.
    void keepFormulas(bool keep) { m_keepsFormulas = keep; }
    const std::vector<SheetFormula>* formulas(const QString& sheetName) const override;
    void setDate1904(bool date1904) { m_date1904 = date1904; }
    bool date1904() const override { return m_date1904; }

private:
    std::vector<std::unique_ptr<MemorySheet>> m_sheets;
    // The first sheet of each name, by its case-folded name: a workbook of thousands of sheets
    // finds each at once.
    QHash<QString, const MemorySheet*> m_byName;
    QStringList m_listed;
    QHash<QString, QString> m_refusals; // by case-folded name
    bool m_anyName = false;
    bool m_keepsFormulas = false;
    bool m_date1904 = false;
};

} // namespace office::detail
