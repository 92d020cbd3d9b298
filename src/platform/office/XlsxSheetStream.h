#pragma once

// How the template writer turns values into cells, and the worksheet XML it writes as a stream:
// the sheet's own XML before and after its rows, the template's rows kept as they were, and a block
// of rows whose cells are asked for one by one while the package is written. A block of many
// thousand rows thus costs the memory of one piece of XML, not of a document tree.

#include "platform/office/Workbook.h"
#include "platform/office/XlsxCellStyles.h"

#include <QByteArray>
#include <QVariant>
#include <map>
#include <string>
#include <vector>

namespace office::detail {

// A value as it goes into a cell: its kind and its bytes (the number, or the UTF-8 text, unescaped).
struct CellValue {
    enum class Kind { Empty, Number, Date, DateTime, Boolean, Error, Text };
    Kind kind = Kind::Empty;
    QByteArray bytes;
    bool preserveSpace = false; // text whose blanks or line breaks must survive an XML reader
};

// Numbers as numbers (not finite: the error #NUM!), dates as serial numbers of the workbook's date
// system (as text when no date format can be given them, or before 1900), text without the
// characters XML cannot carry and cut at the 32767 characters a cell holds.
CellValue cellValue(const QVariant& value, bool date1904, const XlsxCellStyles& styles);
// The format a cell of format `style` takes for the value (see XlsxCellStyles).
int styleFor(const CellValue& value, int style, XlsxCellStyles& styles);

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
    XlsxSheetStream(std::string prefix, bool date1904, XlsxCellStyles& styles);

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
    void appendCell(int row, int column, int style, const CellValue& value);

    struct Entry {
        QByteArray verbatim;
        TemplateRow merged;
        bool isMerged = false;
    };

    std::string m_prefix;
    bool m_date1904 = false;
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
    std::string m_pending; // faster than QByteArray at many small appends
    qsizetype m_offset = 0;
};

} // namespace office::detail
