/*
 * Turns a grid of values into worksheet XML piece by piece, so a large sheet needn't be held in
 * memory as one text. The caller sets the frame, adds the template's rows and then sets the block
 * of new rows; from there read() drives everything by asking produce() for the next piece when the
 * last one is used up. Rows come out in ascending order, merged from the template rows and the
 * block. A value goes to a fast writer for its type or, where that doesn't apply, through
 * cellValue(), styleFor() and appendCell(). All writers add to the shared m_pending buffer, which
 * read() copies out.
 */
#include "platform/office/XlsxSheetStream.h"

#include <QDate>
#include <QDateTime>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace office::detail {

namespace {

    // The longest text a spreadsheet cell holds; longer text would make the file unreadable.
    constexpr qsizetype MaxCellText = 32767;
    // How much XML the stream makes ahead of what the package asks for.
    constexpr qsizetype PieceBytes = 256 * 1024;

    // Tab, line feed and carriage return are the control characters below 0x20 that XML 1.0
    // allows. Surrogates pass here, because a pair of them stands for a legal character.
    bool isXmlIllegal(char16_t code)
    {
        return (code < 0x20 && code != u'\t' && code != u'\n' && code != u'\r') || code == 0xFFFE || code == 0xFFFF;
    }

    // XML 1.0 cannot carry most control characters; they are dropped from written text.
    QString xmlSafe(const QString& text)
    {
        // Over-long text starts as not clean, so the loop stops at its first character and the
        // copying path below does the cutting. Text that needs no change is returned without
        // building a new string.
        bool clean = text.size() <= MaxCellText;
        for (const QChar ch : text) {
            if (!clean || isXmlIllegal(ch.unicode())) {
                clean = false;
                break;
            }
        }
        if (clean)
            return text;
        QString out;
        out.reserve(std::min(text.size(), MaxCellText));
        for (const QChar ch : text) {
            if (!isXmlIllegal(ch.unicode()))
                out += ch;
        }
        // Characters are dropped before the length is checked, so a text of 32770 units with 5
        // illegal ones keeps its other 32765 in full. The limit counts UTF-16 units, so the cut
        // can fall inside a surrogate pair; the high half left at the end is then removed too, as
        // it has no meaning alone.
        if (out.size() > MaxCellText) {
            out.truncate(MaxCellText);
            if (out.back().isHighSurrogate())
                out.chop(1);
        }
        return out;
    }

    // std::to_chars ignores the locale, so the decimal separator is a point everywhere, and a
    // double gets the shortest digits that read back to the same value. The longest double takes
    // 24 characters, well within the 64.
    template <typename Number> void appendNumber(XmlBuffer& out, Number value)
    {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, result.ptr - buffer);
    }

    template <typename Number> QByteArray numberBytes(Number value)
    {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return QByteArray(buffer, result.ptr - buffer);
    }

    void append(XmlBuffer& out, const QByteArray& bytes) { out.append(bytes.constData(), size_t(bytes.size())); }

    // Days of the workbook's date system for a date; false before the system's first day. The
    // 1900 system counts a 29 February 1900 that never was, so days before March are one less.
    bool serialDays(const QDate& date, DateCount count, qint64& days)
    {
        // In this system 1 January 1904 is day 0, so zero is a valid result here, while the Excel
        // 1900 system starts at 1.
        if (count == DateCount::Excel1904) {
            days = date.toJulianDay() - QDate(1904, 1, 1).toJulianDay();
            return days >= 0;
        }
        days = date.toJulianDay() - QDate(1899, 12, 30).toJulianDay();
        if (count == DateCount::LibreOffice1900)
            return days >= 0;
        // Counting from 30 December 1899 makes 1 March 1900 day 61, which is already right for
        // Excel. 28 February 1900 comes out as 60 and is lowered to 59, leaving 60 for the day
        // that never was. 1 January 1900 goes from 2 to 1, and 31 December 1899 from 1 to 0, which
        // is refused.
        if (days < 61)
            --days;
        return days >= 1;
    }

    // Copies runs of ordinary bytes in one go; begin marks the start of what is not yet written.
    // For "a<b" the loop writes "a" and "&lt;", and the append after it writes "b". Going byte by
    // byte is right for UTF-8, as the bytes of a multi-byte character are all 0x80 or above.
    // Quotes stay as they are, so the result fits element content but not attribute values.
    void appendEscaped(XmlBuffer& out, const QByteArray& text)
    {
        const char* begin = text.constData();
        const char* end = begin + text.size();
        for (const char* p = begin; p != end; ++p) {
            const char* entity = *p == '&' ? "&amp;" : *p == '<' ? "&lt;" : *p == '>' ? "&gt;" : nullptr;
            if (!entity)
                continue;
            out.append(begin, size_t(p - begin));
            out += entity;
            begin = p + 1;
        }
        out.append(begin, size_t(end - begin));
    }

} // namespace

// Grows the buffer and never shrinks it. The new memory is not zeroed, and just the m_size bytes
// in use are copied. Growing moves the data, so a pointer taken into the buffer earlier must not
// be used afterwards.
void XmlBuffer::reserve(size_t capacity)
{
    if (capacity <= m_capacity)
        return;
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    std::copy_n(m_data.get(), m_size, data.get());
    m_data = std::move(data);
    m_capacity = capacity;
}

// The general path from a value to a cell: picks the kind and makes the bytes, not yet escaped for
// XML. The fast cases in appendValue() repeat parts of this, so a change to the output here must
// be made there as well.
CellValue cellValue(const QVariant& value, DateCount count, const XlsxCellStyles& styles)
{
    CellValue cell;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return cell;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        cell.kind = CellValue::Kind::Number;
        cell.bytes = numberBytes(value.toLongLong());
        return cell;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        cell.kind = CellValue::Kind::Number;
        cell.bytes = numberBytes(value.toULongLong());
        return cell;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // XML spreadsheets have no number form for infinity or NaN, so these become an error cell.
        cell.kind = std::isfinite(number) ? CellValue::Kind::Number : CellValue::Kind::Error;
        cell.bytes = std::isfinite(number) ? numberBytes(number) : QByteArray("#NUM!");
        return cell;
    }
    case QMetaType::Bool:
        cell.kind = CellValue::Kind::Boolean;
        cell.bytes = value.toBool() ? "1" : "0";
        return cell;
    default:
        break;
    }
    // The type ids of the program's own types are given out at run time, so they can't be case
    // labels in the switch above.
    if (value.typeId() == qMetaTypeId<CellFormula>()) {
        const QString formula = value.value<CellFormula>().text;
        cell.kind = CellValue::Kind::Formula;
        // One leading equals sign is taken off, as the file format stores formulas without it:
        // "=A1+B1" becomes "A1+B1".
        cell.bytes = xmlSafe(formula.startsWith(QLatin1Char('=')) ? formula.mid(1) : formula).toUtf8();
        return cell;
    }
    if (value.typeId() == qMetaTypeId<CellError>()) {
        cell.kind = CellValue::Kind::Error;
        cell.bytes = xmlSafe(value.value<CellError>().text).toUtf8();
        return cell;
    }
    if (value.isNull())
        return cell;
    QString text;
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
        const bool withTime = value.typeId() == QMetaType::QDateTime;
        // A wall-clock value: the date and time as written, whatever time zone the value carries.
        const QDateTime dateTime = withTime ? value.toDateTime() : QDateTime(value.toDate(), QTime(0, 0));
        qint64 days = 0;
        // A date becomes a day number when the workbook can take a date format and the day exists
        // in its date system. Otherwise it falls through to readable text, since a bare day number
        // without a date format would show as a plain number.
        if (styles.canAddFormats() && serialDays(dateTime.date(), count, days)) {
            cell.kind = withTime ? CellValue::Kind::DateTime : CellValue::Kind::Date;
            const int msecs = dateTime.time().msecsSinceStartOfDay();
            // The time is a fraction of the day: noon is 43200000 / 86400000 = 0.5, so noon on 1
            // January 2024 is 45292.5 in the 1900 systems. A whole day is written as an integer,
            // because to_chars on a double may choose the exponent form, such as 1e+05 for 100000.
            cell.bytes = msecs ? numberBytes(double(days) + msecs / 86400000.0) : numberBytes(days);
            return cell;
        }
        text = withTime ? dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                        : dateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
    } else {
        text = xmlSafe(value.toString());
    }
    cell.kind = CellValue::Kind::Text;
    // XML readers may trim white space at the ends of a text unless the element asks to keep it.
    // appendPlainText() applies the same rule and must stay in step with this one.
    cell.preserveSpace
        = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace() || text.contains(QLatin1Char('\n')));
    cell.bytes = text.toUtf8();
    return cell;
}

// Dates and numbers may need another style than the cell's own, so that they show as such; other
// kinds keep the style given. The date kinds arise just where canAddFormats() was true, so
// dateStyle() is not asked in a workbook that can't take new formats.
int styleFor(const CellValue& value, int style, XlsxCellStyles& styles)
{
    switch (value.kind) {
    case CellValue::Kind::Date:
        return styles.dateStyle(style, false);
    case CellValue::Kind::DateTime:
        return styles.dateStyle(style, true);
    case CellValue::Kind::Number:
        return styles.numberStyle(style);
    default:
        return style;
    }
}

// The prefix is put directly before element names, so it must carry its own colon: "x:" gives
// "x:row". The styles are held by reference and must outlive the stream.
XlsxSheetStream::XlsxSheetStream(std::string prefix, DateCount count, XlsxCellStyles& styles)
    : m_prefix(std::move(prefix))
    , m_count(count)
    , m_styles(styles)
{
    // A piece ends after the row that takes it past PieceBytes, so the extra 64 KB lets that last
    // row run over without the buffer having to grow.
    m_pending.reserve(size_t(PieceBytes) + 64 * 1024);
}

// Both parts are written as they are, before the first row and after the last, so together they
// must form the complete XML around the rows.
void XlsxSheetStream::setFrame(QByteArray head, QByteArray tail)
{
    m_head = std::move(head);
    m_tail = std::move(tail);
}

void XlsxSheetStream::addTemplateRow(int row, QByteArray xml) { m_templateRows[row].verbatim = std::move(xml); }

// Once a row is marked as merged, that form is used even if verbatim XML is also stored for the
// same row, in whichever order the two were added.
void XlsxSheetStream::addMergedRow(int row, TemplateRow row_)
{
    Entry& entry = m_templateRows[row];
    entry.merged = std::move(row_);
    entry.isMerged = true;
}

// Call this after the template rows are added and before the first read(), because it sets the
// starting point in the template rows. The block begins at column 1 and has one column for each
// entry of columnStyles.
void XlsxSheetStream::setBlock(
    int firstRow, int rowCount, std::vector<int> columnStyles, XlsxTemplateWriter::CellSource cells)
{
    m_nextRow = firstRow;
    // The last row is inclusive: first row 5 with 3 rows ends at 7. With no columns or no rows it
    // lies before the first, which produce() takes as an empty block.
    m_lastRow = columnStyles.empty() ? firstRow - 1 : firstRow + rowCount - 1;
    m_columnStyles = std::move(columnStyles);
    m_columnLetters.clear();
    for (size_t column = 1; column <= m_columnStyles.size(); ++column)
        m_columnLetters.push_back(columnLetters(int(column)).toLatin1());
    m_cells = std::move(cells);
    m_nextTemplateRow = m_templateRows.cbegin();
}

// Fills the caller's buffer across as many pieces as it takes, so a result shorter than capacity
// means the sheet has ended. A piece larger than the buffer is handed out over several calls, with
// m_offset keeping the place.
qsizetype XlsxSheetStream::read(char* buffer, qsizetype capacity)
{
    qsizetype written = 0;
    while (written < capacity) {
        if (m_offset == qsizetype(m_pending.size())) {
            if (m_stage == Stage::Done)
                break;
            m_pending.clear(); // keeps the buffer for the next piece
            m_offset = 0;
            // May leave the buffer empty, for instance when there are no more rows and just the
            // stage moves on; the loop then simply asks again.
            produce();
            continue;
        }
        const qsizetype count = std::min(capacity - written, qsizetype(m_pending.size()) - m_offset);
        std::memcpy(buffer + written, m_pending.data() + m_offset, size_t(count));
        m_offset += count;
        written += count;
    }
    return written;
}

// Makes one piece and moves the stage on when its part is finished. The stages run Head, Rows,
// Tail, Done, and each call adds to m_pending, which read() has emptied.
void XlsxSheetStream::produce()
{
    switch (m_stage) {
    case Stage::Head:
        append(m_pending, m_head);
        m_stage = Stage::Rows;
        return;
    case Stage::Rows:
        while (qsizetype(m_pending.size()) < PieceBytes) {
            // INT_MAX stands for a side that has run out, so the other side wins the comparison
            // below; both at INT_MAX ends the rows.
            const int template_ = m_nextTemplateRow == m_templateRows.cend() ? INT_MAX : m_nextTemplateRow->first;
            const int block = m_nextRow <= m_lastRow ? m_nextRow : INT_MAX;
            if (template_ == INT_MAX && block == INT_MAX) {
                m_stage = Stage::Tail;
                return;
            }
            // Takes the lower row number, as rows must stand in ascending order in the sheet. With
            // template rows 1 and 6 and a block from 5 to 7, the order is 1, 5, 6, 7. Row 6 is
            // written once, from the template side, so the block moves past it too. A template row
            // inside the block must be a merged one for the block's values to appear in it.
            if (template_ <= block) {
                appendTemplateRow(template_);
                ++m_nextTemplateRow;
                if (template_ == block)
                    ++m_nextRow;
            } else {
                appendBlockRow(block);
                ++m_nextRow;
            }
        }
        return;
    case Stage::Tail:
        append(m_pending, m_tail);
        m_stage = Stage::Done;
        return;
    case Stage::Done:
        return;
    }
}

// Reads the entry through m_nextTemplateRow, so produce() must move that iterator on after this
// call and not before. A merged row weaves the template's cells and the block's values together by
// column, which needs the template's cells sorted by column. Unlike a block row, it is written
// even when it has no cells.
void XlsxSheetStream::appendTemplateRow(int row)
{
    const Entry& entry = m_nextTemplateRow->second;
    if (!entry.isMerged) {
        append(m_pending, entry.verbatim);
        return;
    }
    const TemplateRow& merged = entry.merged;
    m_pending += '<';
    m_pending += m_prefix;
    m_pending += "row r=\"";
    appendNumber(m_pending, row);
    m_pending += '"';
    // Follows the r attribute directly, so a non-empty text must begin with a space and must not
    // hold r again.
    append(m_pending, merged.attributes);
    m_pending += '>';
    auto templateCell = merged.cells.cbegin();
    const int columns = int(m_columnStyles.size());
    for (int column = 1; column <= columns; ++column) {
        // A cell that matches a column is used up further down, so what is left for this loop is a
        // cell that repeats a column or has a number below 1.
        for (; templateCell != merged.cells.cend() && templateCell->column < column; ++templateCell)
            append(m_pending, templateCell->xml);
        const bool inTemplate = templateCell != merged.cells.cend() && templateCell->column == column;
        const QVariant value = m_cells(row, column);
        // No value from the source leaves the template's own cell, if there is one, as it was.
        if (!value.isValid()) {
            if (inTemplate)
                append(m_pending, (templateCell++)->xml);
            continue;
        }
        // A new value replaces the template cell's content but keeps its style. A column the
        // template lacks takes its style from newCellStyles, which therefore needs an entry for
        // such columns of the block.
        const int style = inTemplate ? (templateCell++)->style : merged.newCellStyles[size_t(column - 1)];
        appendValue(row, column, style, value);
    }
    // Template cells to the right of the block: with 4 block columns, a cell in column 7 is
    // written here unchanged.
    for (; templateCell != merged.cells.cend(); ++templateCell)
        append(m_pending, templateCell->xml);
    m_pending += "</";
    m_pending += m_prefix;
    m_pending += "row>";
}

void XlsxSheetStream::appendBlockRow(int row)
{
    const size_t start = m_pending.size();
    m_pending += '<';
    m_pending += m_prefix;
    m_pending += "row r=\"";
    appendNumber(m_pending, row);
    m_pending += "\">";
    // The size after the opening tag; if it is the same after the loop, no cell was written.
    const size_t empty = m_pending.size();
    const int columns = int(m_columnStyles.size());
    for (int column = 1; column <= columns; ++column) {
        const QVariant value = m_cells(row, column);
        if (!value.isValid())
            continue;
        appendValue(row, column, m_columnStyles[size_t(column - 1)], value);
    }
    if (m_pending.size() == empty) {
        m_pending.truncate(start); // a row without a value is no row
        return;
    }
    m_pending += "</";
    m_pending += m_prefix;
    m_pending += "row>";
}

namespace {

    // Writing into room made beforehand: a cell is a dozen small pieces, and appending each to a
    // string on its own checks and grows the string a dozen times.
    template <size_t Size> char* put(char* out, const char (&text)[Size])
    {
        // Size counts the literal's closing zero byte, which must not get into the XML. None of
        // the put functions checks bounds: the caller has to make enough room first.
        std::memcpy(out, text, Size - 1);
        return out + Size - 1;
    }

    // The namespace prefix, most often none.
    char* put(char* out, const std::string& text)
    {
        if (text.empty())
            return out;
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }

    char* put(char* out, const QByteArray& text)
    {
        std::memcpy(out, text.constData(), size_t(text.size()));
        return out + text.size();
    }

    template <typename Number> char* putNumber(char* out, Number value)
    {
        return std::to_chars(out, out + 32, value).ptr;
    }

    // The most a cell adds besides its value, for a namespace prefix of `prefixSize` bytes.
    size_t cellFrameBytes(size_t prefixSize) { return 128 + 8 * prefixSize; }

} // namespace

// Numbers, dates and plain texts are written straight from the value, without the general path's
// CellValue with its own copy of the bytes; what they write is the same to the byte.
void XlsxSheetStream::appendValue(int row, int column, int style, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        // The type id has just been checked, so the cast reads the string in place without copying
        // it out of the variant.
        if (appendPlainText(row, column, style, *static_cast<const QString*>(value.constData())))
            return;
        break;
    case QMetaType::Double: {
        const double number = *static_cast<const double*>(value.constData());
        // Infinity and NaN go on to cellValue(), which turns them into an error cell.
        if (!std::isfinite(number))
            break;
        char text[64];
        const auto end = std::to_chars(text, text + sizeof text, number).ptr;
        appendNumberCell(row, column, m_styles.numberStyle(style), text, size_t(end - text));
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime& dateTime = *static_cast<const QDateTime*>(value.constData());
        qint64 days = 0;
        // The same test as in cellValue(); a date that fails it is written there as text.
        if (!m_styles.canAddFormats() || !serialDays(dateTime.date(), m_count, days))
            break;
        const int msecs = dateTime.time().msecsSinceStartOfDay();
        char text[64];
        const auto end = msecs ? std::to_chars(text, text + sizeof text, double(days) + msecs / 86400000.0).ptr
                               : std::to_chars(text, text + sizeof text, days).ptr;
        appendNumberCell(row, column, m_styles.dateStyle(style, true), text, size_t(end - text));
        return;
    }
    default:
        break;
    }
    // Reached by the types without a case above, such as integers, booleans, QDate and formulas,
    // and by values the fast cases turned down.
    const CellValue cell = cellValue(value, m_count, m_styles);
    appendCell(row, column, styleFor(cell, style, m_styles), cell);
}

// A text cell from the text's UTF-16, escaped on the way; false, with nothing written, for a text
// the general path must clean first (characters XML cannot carry, over-long) or that holds
// surrogates, which the general path encodes.
bool XlsxSheetStream::appendPlainText(int row, int column, int style, const QString& text)
{
    const qsizetype length = text.size();
    if (length > MaxCellText)
        return false;
    const char16_t* const begin = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = begin + length;
    bool lineBreak = false;
    // The whole text is checked before any room is taken, so returning false leaves m_pending
    // untouched.
    for (const char16_t* p = begin; p != end; ++p) {
        const char16_t code = *p;
        if (code < 0x20) {
            if (code == u'\n')
                lineBreak = true;
            else if (code != u'\t' && code != u'\r')
                return false;
        } else if (code >= 0xD800 && (code < 0xE000 || code >= 0xFFFE)) {
            return false;
        }
    }
    const bool preserveSpace
        = length > 0 && (QChar::isSpace(char32_t(begin[0])) || QChar::isSpace(char32_t(end[-1])) || lineBreak);

    // Five bytes for each UTF-16 unit is the worst case, reached by "&" written as "&amp;"; other
    // characters here take at most four as an entity or three as UTF-8.
    char* out = cellStart(m_pending.room(cellFrameBytes(m_prefix.size()) + 5 * size_t(length)), row, column, style);
    out = put(out, " t=\"inlineStr\"><");
    out = put(out, m_prefix);
    out = put(out, "is><");
    out = put(out, m_prefix);
    out = preserveSpace ? put(out, "t xml:space=\"preserve\">") : put(out, "t>");
    for (const char16_t* p = begin; p != end; ++p) {
        const char16_t code = *p;
        // UTF-8 by hand: é (0xE9) becomes C3 A9 and € (0x20AC) becomes E2 82 AC. Three bytes are
        // enough because the check above has turned away surrogates, and with them the characters
        // that would need four.
        if (code < 0x80) {
            if (code == u'&')
                out = put(out, "&amp;");
            else if (code == u'<')
                out = put(out, "&lt;");
            else if (code == u'>')
                out = put(out, "&gt;");
            else
                *out++ = char(code);
        } else if (code < 0x800) {
            *out++ = char(0xC0 | (code >> 6));
            *out++ = char(0x80 | (code & 0x3F));
        } else {
            *out++ = char(0xE0 | (code >> 12));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
            *out++ = char(0x80 | (code & 0x3F));
        }
    }
    out = put(out, "</");
    out = put(out, m_prefix);
    out = put(out, "t></");
    out = put(out, m_prefix);
    out = put(out, "is></");
    out = put(out, m_prefix);
    out = put(out, "c>");
    // The pieces were written past the buffer's end through a bare pointer, so the end must be set
    // to where writing stopped.
    m_pending.setEnd(out);
    return true;
}

// Serves numbers and dates alike, since both are a bare number in the value element and differ in
// style alone. The digits must need no escaping.
void XlsxSheetStream::appendNumberCell(int row, int column, int style, const char* number, size_t length)
{
    char* out = cellStart(m_pending.room(cellFrameBytes(m_prefix.size()) + length), row, column, style);
    out = put(out, "><");
    out = put(out, m_prefix);
    out = put(out, "v>");
    std::memcpy(out, number, length);
    out += length;
    out = put(out, "</");
    out = put(out, m_prefix);
    out = put(out, "v></");
    out = put(out, m_prefix);
    out = put(out, "c>");
    m_pending.setEnd(out);
}

// `<c r="B12" s="3"`, the start of every cell.
char* XlsxSheetStream::cellStart(char* out, int row, int column, int style)
{
    // The cells of a row share its number, so the digits are made once per row and copied for the
    // cells after the first.
    if (row != m_digitsRow) {
        m_rowDigitsLength = size_t(putNumber(m_rowDigits, row) - m_rowDigits);
        m_digitsRow = row;
    }
    *out++ = '<';
    out = put(out, m_prefix);
    out = put(out, "c r=\"");
    out = put(out, m_columnLetters[size_t(column - 1)]);
    std::memcpy(out, m_rowDigits, m_rowDigitsLength);
    out += m_rowDigitsLength;
    *out++ = '"';
    // Style 0 is what the format assumes when the attribute is absent, so it is left out to keep
    // the XML short.
    if (style) {
        out = put(out, " s=\"");
        out = putNumber(out, style);
        *out++ = '"';
    }
    return out;
}

// Writes a cell of any kind from its finished bytes, checking the buffer with each append. For
// texts and numbers the markup must match what the fast writers above put out.
void XlsxSheetStream::appendCell(int row, int column, int style, const CellValue& value)
{
    XmlBuffer& out = m_pending;
    out += '<';
    out += m_prefix;
    out += "c r=\"";
    append(out, m_columnLetters[size_t(column - 1)]);
    appendNumber(out, row);
    out += '"';
    if (style) {
        out += " s=\"";
        appendNumber(out, style);
        out += '"';
    }
    switch (value.kind) {
    // A cell without content still carries its style, so formatting such as borders or fill stays.
    case CellValue::Kind::Empty:
        out += "/>";
        return;
    case CellValue::Kind::Boolean:
        out += " t=\"b\"";
        break;
    case CellValue::Kind::Error:
        out += " t=\"e\"";
        break;
    case CellValue::Kind::Formula:
        out += "><";
        out += m_prefix;
        out += "f>";
        // Formulas need escaping as well: A1<B1 is written as A1&lt;B1.
        appendEscaped(out, value.bytes);
        out += "</";
        out += m_prefix;
        out += "f></";
        out += m_prefix;
        out += "c>";
        return;
    case CellValue::Kind::Text:
        out += " t=\"inlineStr\"><";
        out += m_prefix;
        out += "is><";
        out += m_prefix;
        out += value.preserveSpace ? "t xml:space=\"preserve\">" : "t>";
        appendEscaped(out, value.bytes);
        out += "</";
        out += m_prefix;
        out += "t></";
        out += m_prefix;
        out += "is></";
        out += m_prefix;
        out += "c>";
        return;
    default:
        break;
    }
    // Numbers and dates come here with no type attribute, which the format reads as a number;
    // booleans and errors have added theirs above and share the same value element.
    out += "><";
    out += m_prefix;
    out += "v>";
    append(out, value.bytes);
    out += "</";
    out += m_prefix;
    out += "v></";
    out += m_prefix;
    out += "c>";
}

} // namespace office::detail
