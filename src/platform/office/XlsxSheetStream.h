#pragma once

// How the template writer turns values into cells, and the worksheet XML it writes as a stream:
// the sheet's own XML before and after its rows, the template's rows kept as they were, and a block
// of rows whose cells are asked for one by one while the package is written. A block of many
// thousand rows thus costs the memory of one piece of XML, not of a document tree.

#include "platform/office/Workbook.h"
#include "platform/office/XlsxCellStyles.h"

#include <QByteArray>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace office::detail {

// How dates become serial numbers: in the workbook's date system as the spreadsheet program counts
// it (days from 1899-12-30, one less before 1 March 1900 for its 29 February 1900, the first day
// 1900-01-01; or days from 1904-01-01), or in the 1900 system as LibreOffice counts it, from
// 1899-12-30 throughout, day 0 included (XlsxTemplateWriter::countDatesAsLibreOffice).
enum class DateCount : quint8 { Excel1900, Excel1904, LibreOffice1900 };

// A value as it goes into a cell: its kind and its bytes (the number, or the UTF-8 text, unescaped).
struct CellValue {
    enum class Kind { Empty, Number, Date, DateTime, Boolean, Error, Text, Formula };
    Kind kind = Kind::Empty;
    QByteArray bytes; // a formula's without its "="
    bool preserveSpace = false; // text whose blanks or line breaks must survive an XML reader
};

// Numbers as numbers (not finite: the error #NUM!), dates as serial numbers of the workbook's date
// system (as text when no date format can be given them, or before 1900), text without the
// characters XML cannot carry and cut at the 32767 characters a cell holds; a CellFormula as its
// formula, a CellError as its error value.
CellValue cellValue(const QVariant& value, DateCount count, const XlsxCellStyles& styles);
// The format a cell of format `style` takes for the value (see XlsxCellStyles).
int styleFor(const CellValue& value, int style, XlsxCellStyles& styles);

// Bytes added at the end, often written into room made beforehand without filling that room first
// (as a string's resize would).
class XmlBuffer {
public:
    size_t size() const { return m_size; }
    const char* data() const { return m_data.get(); }
    void clear() { m_size = 0; }
    void truncate(size_t size) { m_size = size; }
    void reserve(size_t capacity);
    // At least `bytes` to write at the end; setEnd() then marks how far they were written.
    char* room(size_t bytes)
    {
        if (m_capacity - m_size < bytes)
            reserve(std::max(m_size + bytes, 2 * m_capacity));
        return m_data.get() + m_size;
    }
    void setEnd(const char* end) { m_size = size_t(end - m_data.get()); }
    void append(const char* bytes, size_t count) { setEnd(std::copy_n(bytes, count, room(count))); }
    XmlBuffer& operator+=(char byte)
    {
        *room(1) = byte;
        ++m_size;
        return *this;
    }
    XmlBuffer& operator+=(const char* text)
    {
        append(text, std::strlen(text));
        return *this;
    }
    XmlBuffer& operator+=(const std::string& text)
    {
        append(text.data(), text.size());
        return *this;
    }

private:
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

class XlsxSheetStream {
public:
    struct TemplateCell {
        int column = 0;
        int style = 0;
        QByteArray xml;
    };
    // A template row that the block writes into: its attributes (without r and spans), its
    // cells in column order and the format of a new cell in each block column.
    struct TemplateRow {
        QByteArray attributes;
        std::vector<TemplateCell> cells;
        std::vector<int> newCellStyles;
    };

    // `prefix`: the namespace prefix of the sheet's elements ("" or "x:").
    XlsxSheetStream(std::string prefix, DateCount count, XlsxCellStyles& styles);

    // The sheet's XML up to its rows and after them.
    void setFrame(QByteArray head, QByteArray tail);
    // A template row outside the block, written as it is.
    void addTemplateRow(int row, QByteArray xml);
    // A template row inside the block, whose cells the block's values replace.
    void addMergedRow(int row, TemplateRow row_);
    // `columnStyles`: the format of a new cell in each block column of a row the template lacks.
    void setBlock(int firstRow, int rowCount, std::vector<int> columnStyles, XlsxTemplateWriter::CellSource cells);

    // The next piece of the sheet's XML, at most `capacity` bytes; 0 at the end.
    qsizetype read(char* buffer, qsizetype capacity);

private:
    void produce();
    void appendTemplateRow(int row);
    void appendBlockRow(int row);
    void appendValue(int row, int column, int style, const QVariant& value);
    bool appendPlainText(int row, int column, int style, const QString& text);
    void appendNumberCell(int row, int column, int style, const char* number, size_t length);
    char* cellStart(char* out, int row, int column, int style);
    void appendCell(int row, int column, int style, const CellValue& value);

    struct Entry {
        QByteArray verbatim;
        TemplateRow merged;
        bool isMerged = false;
    };

    std::string m_prefix;
    DateCount m_count = DateCount::Excel1900;
    XlsxCellStyles& m_styles;
    QByteArray m_head;
    QByteArray m_tail;
    std::map<int, Entry> m_templateRows;
    std::map<int, Entry>::const_iterator m_nextTemplateRow;
    int m_lastRow = 0;
    int m_nextRow = 1;
    std::vector<int> m_columnStyles;
    std::vector<QByteArray> m_columnLetters;
    XlsxTemplateWriter::CellSource m_cells;
    enum class Stage { Head, Rows, Tail, Done } m_stage = Stage::Head;
    XmlBuffer m_pending;
    // The digits of the row the cells are being written in, made once for all its cells.
    int m_digitsRow = 0;
    char m_rowDigits[16] = {};
    size_t m_rowDigitsLength = 0;
    qsizetype m_offset = 0;
};

} // namespace office::detail
