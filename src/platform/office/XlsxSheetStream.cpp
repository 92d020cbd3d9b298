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

    bool isXmlIllegal(char16_t code)
    {
        return (code < 0x20 && code != u'\t' && code != u'\n' && code != u'\r') || code == 0xFFFE || code == 0xFFFF;
    }

    // XML 1.0 cannot carry most control characters; they are dropped from written text.
    QString xmlSafe(const QString& text)
    {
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
        if (out.size() > MaxCellText) {
            out.truncate(MaxCellText);
            if (out.back().isHighSurrogate())
                out.chop(1);
        }
        return out;
    }

    template <typename Number> void appendNumber(std::string& out, Number value)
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

    void append(std::string& out, const QByteArray& bytes) { out.append(bytes.constData(), size_t(bytes.size())); }

    // Days of the workbook's date system for a date; false before the system's first day. The
    // 1900 system counts a 29 February 1900 that never was, so days before March are one less.
    bool serialDays(const QDate& date, bool date1904, qint64& days)
    {
        if (date1904) {
            days = date.toJulianDay() - QDate(1904, 1, 1).toJulianDay();
            return days >= 0;
        }
        days = date.toJulianDay() - QDate(1899, 12, 30).toJulianDay();
        if (days < 61)
            --days;
        return days >= 1;
    }

    void appendEscaped(std::string& out, const QByteArray& text)
    {
        const char* begin = text.constData();
        const char* end = begin + text.size();
        for (const char* p = begin; p != end; ++p) {
            const char* entity = *p == '&' ? "&amp;" : *p == '<' ? "&lt;" : *p == '>' ? "&gt;" : nullptr;
            if (!entity)
                continue;
            out.append(begin, size_t(p - begin));
            out.append(entity);
            begin = p + 1;
        }
        out.append(begin, size_t(end - begin));
    }

} // namespace

CellValue cellValue(const QVariant& value, bool date1904, const XlsxCellStyles& styles)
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
    if (value.isNull())
        return cell;
    QString text;
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
        const bool withTime = value.typeId() == QMetaType::QDateTime;
        // A wall-clock value: the date and time as written, whatever time zone the value carries.
        const QDateTime dateTime = withTime ? value.toDateTime() : QDateTime(value.toDate(), QTime(0, 0));
        qint64 days = 0;
        if (styles.canAddFormats() && serialDays(dateTime.date(), date1904, days)) {
            cell.kind = withTime ? CellValue::Kind::DateTime : CellValue::Kind::Date;
            const int msecs = dateTime.time().msecsSinceStartOfDay();
            cell.bytes = msecs ? numberBytes(double(days) + msecs / 86400000.0) : numberBytes(days);
            return cell;
        }
        text = withTime ? dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                        : dateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
    } else {
        text = xmlSafe(value.toString());
    }
    cell.kind = CellValue::Kind::Text;
    cell.preserveSpace
        = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace() || text.contains(QLatin1Char('\n')));
    cell.bytes = text.toUtf8();
    return cell;
}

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

XlsxSheetStream::XlsxSheetStream(std::string prefix, bool date1904, XlsxCellStyles& styles)
    : m_prefix(std::move(prefix))
    , m_date1904(date1904)
    , m_styles(styles)
{
    m_pending.reserve(size_t(PieceBytes) + 64 * 1024);
}

void XlsxSheetStream::setFrame(QByteArray head, QByteArray tail)
{
    m_head = std::move(head);
    m_tail = std::move(tail);
}

void XlsxSheetStream::addTemplateRow(int row, QByteArray xml) { m_templateRows[row].verbatim = std::move(xml); }

void XlsxSheetStream::addMergedRow(int row, TemplateRow row_)
{
    Entry& entry = m_templateRows[row];
    entry.merged = std::move(row_);
    entry.isMerged = true;
}

void XlsxSheetStream::setBlock(
    int firstRow, int rowCount, std::vector<int> columnStyles, XlsxTemplateWriter::CellSource cells)
{
    m_nextRow = firstRow;
    m_lastRow = columnStyles.empty() ? firstRow - 1 : firstRow + rowCount - 1;
    m_columnStyles = std::move(columnStyles);
    m_columnLetters.clear();
    for (size_t column = 1; column <= m_columnStyles.size(); ++column)
        m_columnLetters.push_back(columnLetters(int(column)).toLatin1());
    m_cells = std::move(cells);
    m_nextTemplateRow = m_templateRows.cbegin();
}

qsizetype XlsxSheetStream::read(char* buffer, qsizetype capacity)
{
    qsizetype written = 0;
    while (written < capacity) {
        if (m_offset == qsizetype(m_pending.size())) {
            if (m_stage == Stage::Done)
                break;
            m_pending.clear(); // keeps the buffer for the next piece
            m_offset = 0;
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

void XlsxSheetStream::produce()
{
    switch (m_stage) {
    case Stage::Head:
        append(m_pending, m_head);
        m_stage = Stage::Rows;
        return;
    case Stage::Rows:
        while (qsizetype(m_pending.size()) < PieceBytes) {
            const int template_ = m_nextTemplateRow == m_templateRows.cend() ? INT_MAX : m_nextTemplateRow->first;
            const int block = m_nextRow <= m_lastRow ? m_nextRow : INT_MAX;
            if (template_ == INT_MAX && block == INT_MAX) {
                m_stage = Stage::Tail;
                return;
            }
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
    append(m_pending, merged.attributes);
    m_pending += '>';
    auto templateCell = merged.cells.cbegin();
    const int columns = int(m_columnStyles.size());
    for (int column = 1; column <= columns; ++column) {
        for (; templateCell != merged.cells.cend() && templateCell->column < column; ++templateCell)
            append(m_pending, templateCell->xml);
        const bool inTemplate = templateCell != merged.cells.cend() && templateCell->column == column;
        const QVariant value = m_cells(row, column);
        if (!value.isValid()) {
            if (inTemplate)
                append(m_pending, (templateCell++)->xml);
            continue;
        }
        const int style = inTemplate ? (templateCell++)->style : merged.newCellStyles[size_t(column - 1)];
        const CellValue cell = cellValue(value, m_date1904, m_styles);
        appendCell(row, column, styleFor(cell, style, m_styles), cell);
    }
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
    const size_t empty = m_pending.size();
    const int columns = int(m_columnStyles.size());
    for (int column = 1; column <= columns; ++column) {
        const QVariant value = m_cells(row, column);
        if (!value.isValid())
            continue;
        const CellValue cell = cellValue(value, m_date1904, m_styles);
        appendCell(row, column, styleFor(cell, m_columnStyles[size_t(column - 1)], m_styles), cell);
    }
    if (m_pending.size() == empty) {
        m_pending.resize(start); // a row without a value is no row
        return;
    }
    m_pending += "</";
    m_pending += m_prefix;
    m_pending += "row>";
}

void XlsxSheetStream::appendCell(int row, int column, int style, const CellValue& value)
{
    std::string& out = m_pending;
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
    case CellValue::Kind::Empty:
        out += "/>";
        return;
    case CellValue::Kind::Boolean:
        out += " t=\"b\"";
        break;
    case CellValue::Kind::Error:
        out += " t=\"e\"";
        break;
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
