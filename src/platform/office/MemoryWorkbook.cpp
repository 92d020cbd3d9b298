#include "platform/office/MemoryWorkbook.h"

#include "platform/HugePages.h"
#include "platform/office/CellText.h"

#include <QStringDecoder>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <unistd.h>
#include <utility>

namespace office::detail {

MemorySheet::MemorySheet(QString name, bool date1904)
    : m_name(std::move(name))
    , m_date1904(date1904)
{
}

CellRange MemorySheet::usedRange() const
{
    if (!m_any)
        return CellRange {};
    return m_range;
}

char* BlockBytes::append(size_t size, quint32& offset, size_t alignment)
{
    size_t start = (m_end + alignment - 1) & ~(alignment - 1);
    if (start + size > m_blockEnd || m_slots.empty()) {
        // Blocks start small, so that a small sheet costs little, and double up to a large page.
        size_t blockBytes = std::max(m_nextBlockBytes, size);
        if (blockBytes > SlotBytes)
            blockBytes = (blockBytes + SlotMask) & ~SlotMask;
        m_nextBlockBytes = std::min(m_nextBlockBytes * 2, LargePage);
        start = m_slots.size() << SlotBits;
        if (start + std::max(blockBytes, SlotBytes) > (size_t(1) << 32))
            throw std::bad_alloc();
        // Left uninitialised: the pages cost memory only once they are written. Large pages, where
        // the system gives them, spare a fault every four kilobytes of a sheet being filled.
        // aligned_alloc takes only a size that is a whole number of its alignment: a row that
        // packs into an odd number of bytes past the block size gets a block rounded up.
        const bool large = blockBytes % LargePage == 0;
        const size_t blockAlignment = large ? LargePage : alignof(std::max_align_t);
        blockBytes = (blockBytes + blockAlignment - 1) & ~(blockAlignment - 1);
        void* block = std::aligned_alloc(blockAlignment, blockBytes);
        if (!block)
            throw std::bad_alloc();
        m_blocks.emplace_back(static_cast<char*>(block));
        if (large)
            platform::adviseHugePages(block, blockBytes);
        for (size_t slot = 0; slot < blockBytes; slot += SlotBytes)
            m_slots.push_back(m_blocks.back().get() + slot);
        m_blockEnd = start + blockBytes;
        m_allocated += blockBytes;
    }
    m_end = start + size;
    m_used += size;
    offset = quint32(start);
    return m_slots[start >> SlotBits] + (start & SlotMask);
}

namespace {

    // A packed cell: a tag byte, the column when it does not follow the cell before, the payload.
    // Tag: the payload's form (bits 0-2), the cell's kind (bits 3-5), an own column (bit 6), a
    // repeated text (bit 7, only with the Old forms, so that no tag is the end of a row).
    enum Form : quint8 {
        Integer, // a whole number, zigzag
        Decimal, // the divisor's place in Divisors, then the number times the divisor, zigzag
        Raw, // the eight bytes of the double
        Shared, // the number of a shared string
        NewLatin1, // from the row's text base: offset, length
        NewRuns,
        OldLatin1, // from the start of the texts: offset, length; or, repeated, its number
        OldRuns,
    };
    constexpr quint8 OwnColumn = 0x40;
    constexpr quint8 Repeated = 0x80;
    constexpr char EndOfRow = char(0x80);
    // Short decimals, and date serials whose time of day is in whole seconds.
    constexpr double Divisors[] = { 1, 10, 100, 1e3, 1e4, 1e5, 1e6, 86400 };

    // A run of text: a head byte, then the run's characters. The head's top bit marks characters
    // kept one byte each; the rest is the run's length less one.
    constexpr quint8 NarrowRun = 0x80;
    constexpr qsizetype LongestRun = 128;

    // Appends text[from, to) as runs of one kind, each at most LongestRun long.
    void putRuns(std::string& out, QStringView text, qsizetype from, qsizetype to, bool narrow)
    {
        for (qsizetype start = from; start < to; start += LongestRun) {
            const qsizetype length = std::min(LongestRun, to - start);
            out += char((narrow ? NarrowRun : 0) | quint8(length - 1));
            if (narrow) {
                for (qsizetype i = start; i < start + length; ++i)
                    out += char(text[i].unicode());
            } else {
                out.append(reinterpret_cast<const char*>(text.data() + start), size_t(length) * sizeof(char16_t));
            }
        }
    }

    // A text with characters of 256 and above as runs: a stretch of characters below 256 is a
    // narrow run where that takes fewer bytes than keeping it in the wide run around it (three
    // characters or more; two at the start or end of the text).
    void encodeRuns(QStringView text, std::string& out)
    {
        out.clear();
        const qsizetype size = text.size();
        qsizetype wideFrom = 0;
        for (qsizetype i = 0; i < size;) {
            if (text[i].unicode() > 0xFF) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < size && text[end].unicode() <= 0xFF)
                ++end;
            const qsizetype length = end - i;
            if (length >= 3 || (length == 2 && (i == 0 || end == size))) {
                putRuns(out, text, wideFrom, i, false);
                putRuns(out, text, i, end, true);
                wideFrom = end;
            }
            i = end;
        }
        putRuns(out, text, wideFrom, size, false);
    }

    void putVarint(std::string& out, quint64 value)
    {
        while (value >= 0x80) {
            out += char(value | 0x80);
            value >>= 7;
        }
        out += char(value);
    }

    quint64 getVarint(const char*& p)
    {
        quint64 value = 0;
        for (unsigned shift = 0;; shift += 7) {
            const quint8 byte = quint8(*p++);
            value |= quint64(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                return value;
        }
    }

    quint64 zigzag(qint64 value) { return (quint64(value) << 1) ^ quint64(value >> 63); }
    qint64 unzigzag(quint64 value) { return qint64(value >> 1) ^ -qint64(value & 1); }
    bool sameBits(double a, double b) { return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b); }

    // The cursor: row index, the column of the cell before the one found last, and the offset
    // of the one found last in the row.
    constexpr quint64 packCursor(size_t row, int column, size_t offset)
    {
        return (quint64(row) << 43) | (quint64(column) << 28) | quint64(offset);
    }

} // namespace

void MemorySheet::packRow()
{
    m_packed.clear();
    int previous = 0;
    for (const Cell& cell : m_pending) {
        const size_t tagAt = m_packed.size();
        quint8 tag = quint8(quint8(cell.kind) << 3);
        m_packed += char(0);
        if (cell.column != previous + 1) {
            tag |= OwnColumn;
            putVarint(m_packed, cell.column);
        }
        previous = cell.column;
        switch (cell.source) {
        case Source::SharedText:
            tag |= Shared;
            putVarint(m_packed, cell.shared);
            break;
        case Source::OwnText:
            if (cell.text.offset >= m_pendingTextBase) {
                tag |= cell.text.wide ? NewRuns : NewLatin1;
                putVarint(m_packed, cell.text.offset - m_pendingTextBase);
            } else if (const quint32 number = repeatedNumber(cell.text); number != NotRepeated) {
                tag |= (cell.text.wide ? OldRuns : OldLatin1) | Repeated;
                putVarint(m_packed, number);
                break;
            } else {
                tag |= cell.text.wide ? OldRuns : OldLatin1;
                putVarint(m_packed, cell.text.offset);
            }
            putVarint(m_packed, cell.text.length);
            break;
        case Source::Value: {
            const double value = cell.value;
            // Whole numbers and short decimals, most of a sheet's numbers, in two or three
            // bytes, a date and time in six; anything that would not come back bit for bit as
            // its eight bytes.
            Form form = Raw;
            qint64 scaled = 0;
            int digits = 0;
            if (std::isfinite(value) && std::fabs(value) < 9e15) {
                for (; digits < int(std::size(Divisors)); ++digits) {
                    const double times = value * Divisors[digits];
                    if (std::fabs(times) >= 9e15)
                        break;
                    scaled = std::llround(times);
                    if (sameBits(double(scaled) / Divisors[digits], value)) {
                        form = digits == 0 ? Integer : Decimal;
                        break;
                    }
                }
            }
            tag |= form;
            if (form == Raw) {
                char bytes[sizeof(double)];
                std::memcpy(bytes, &value, sizeof value);
                m_packed.append(bytes, sizeof bytes);
            } else {
                if (form == Decimal)
                    m_packed += char(digits);
                putVarint(m_packed, zigzag(scaled));
            }
            break;
        }
        }
        m_packed[tagAt] = char(tag);
    }
    m_packed += EndOfRow;
    quint32 offset = 0;
    std::memcpy(m_cells.append(m_packed.size(), offset), m_packed.data(), m_packed.size());
    m_rows.push_back(Row { offset, m_pendingTextBase });
    m_pending.clear();
}

bool MemorySheet::find(int row, int column, Cell& cell) const
{
    const qint64 index = qint64(row) - m_firstStoredRow;
    if (m_pendingRow == 0 || index < 0 || index > qint64(m_rows.size()) || column < 1 || column > MaxColumns)
        return false;
    if (index == qint64(m_rows.size())) {
        const auto it = std::lower_bound(m_pending.begin(), m_pending.end(), column,
            [](const Cell& stored, int wanted) { return stored.column < wanted; });
        if (it == m_pending.end() || it->column != column)
            return false;
        cell = *it;
        return true;
    }
    const Row& packed = m_rows[size_t(index)];
    if (packed.cells == NoCells)
        return false;
    const char* const start = m_cells.at(packed.cells);
    const char* p = start;
    int previous = 0;
    // A row is mostly read left to right, and a cell asked for its text is then asked for its
    // kind: go on from just before the cell asked for last.
    const quint64 cursor = m_cursor.load(std::memory_order_relaxed);
    if ((cursor >> 43) == quint64(index) && int((cursor >> 28) & 0x7FFF) < column) {
        previous = int((cursor >> 28) & 0x7FFF);
        p = start + (cursor & 0xFFFFFFF);
    }
    while (*p != EndOfRow) {
        const char* const cellStart = p;
        const int before = previous;
        const quint8 tag = quint8(*p++);
        const int at = (tag & OwnColumn) ? int(getVarint(p)) : previous + 1;
        previous = at;
        const Form form = Form(tag & 7);
        switch (form) {
        case Integer:
        case Decimal: {
            const int digits = form == Decimal ? *p++ : 0;
            const qint64 scaled = unzigzag(getVarint(p));
            cell.value = digits ? double(scaled) / Divisors[digits] : double(scaled);
            cell.source = Source::Value;
            break;
        }
        case Raw:
            std::memcpy(&cell.value, p, sizeof(double));
            p += sizeof(double);
            cell.source = Source::Value;
            break;
        case Shared:
            cell.shared = quint32(getVarint(p));
            cell.source = Source::SharedText;
            break;
        default:
            if (tag & Repeated) {
                cell.text = m_repeated[size_t(getVarint(p))];
            } else {
                const bool isNew = form == NewLatin1 || form == NewRuns;
                cell.text.offset = quint32(getVarint(p)) + (isNew ? packed.textBase : 0);
                cell.text.length = quint32(getVarint(p));
                cell.text.wide = form == NewRuns || form == OldRuns;
            }
            cell.source = Source::OwnText;
        }
        if (at >= column) {
            if (at != column)
                return false;
            cell.kind = CellKind((tag >> 3) & 7);
            cell.column = quint16(at);
            m_cursor.store(packCursor(size_t(index), before, size_t(cellStart - start)), std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

QString MemorySheet::textOf(const TextRef& text) const
{
    if (text.length == 0)
        return QString();
    const char* bytes = m_texts.at(text.offset);
    if (!text.wide)
        return QString::fromLatin1(bytes, qsizetype(text.length));
    QString out(qsizetype(text.length), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    const char16_t* const end = to + text.length;
    while (to < end) {
        const quint8 head = quint8(*bytes++);
        const qsizetype length = (head & ~NarrowRun) + 1;
        if (head & NarrowRun) {
            for (qsizetype i = 0; i < length; ++i)
                *to++ = quint8(*bytes++);
        } else {
            std::memcpy(to, bytes, size_t(length) * sizeof(char16_t));
            to += length;
            bytes += length * qsizetype(sizeof(char16_t));
        }
    }
    return out;
}

quint32 MemorySheet::repeatedNumber(const TextRef& text)
{
    const quint64 key = (quint64(text.offset) << 32) | text.length;
    if (const auto found = m_repeatedNumbers.constFind(key); found != m_repeatedNumbers.cend())
        return *found;
    if (m_repeated.size() >= MostRepeated)
        return NotRepeated;
    const auto number = quint32(m_repeated.size());
    m_repeated.push_back(text);
    m_repeatedNumbers.insert(key, number);
    return number;
}

QString MemorySheet::cellText(int row, int column) const
{
    Cell cell;
    if (!find(row, column, cell))
        return {};
    switch (cell.source) {
    case Source::OwnText:
        return textOf(cell.text);
    case Source::SharedText:
        return m_shared->at(cell.shared);
    case Source::Value:
        break;
    }
    switch (cell.kind) {
    case CellKind::Boolean:
        return cell.value != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellKind::Date:
        return dateSerialText(cell.value, m_date1904);
    default:
        return generalNumberText(cell.value);
    }
}

CellKind MemorySheet::cellKind(int row, int column) const
{
    Cell cell;
    return find(row, column, cell) ? cell.kind : CellKind::Empty;
}

std::optional<double> MemorySheet::cellNumber(int row, int column) const
{
    Cell cell;
    if (!find(row, column, cell) || (cell.kind != CellKind::Number && cell.kind != CellKind::Date))
        return std::nullopt;
    if (cell.source == Source::Value)
        return cell.value;
    const auto at = std::lower_bound(m_shownNumbers.begin(), m_shownNumbers.end(), std::pair(row, column),
        [](const ShownNumber& kept, const std::pair<int, int>& place) {
            return std::pair(kept.row, kept.column) < place;
        });
    if (at == m_shownNumbers.end() || at->row != row || at->column != column)
        return std::nullopt;
    return at->number;
}

bool MemorySheet::place(int row, const Cell& cell)
{
    if (m_pendingRow == 0) {
        m_firstStoredRow = row;
        m_pendingRow = row;
        m_pendingTextBase = quint32(m_textsBeforeLastPlace);
    } else if (row < m_pendingRow) {
        return false;
    } else if (row > m_pendingRow) {
        packRow();
        m_rows.resize(m_rows.size() + size_t(row - m_pendingRow - 1), Row { NoCells, 0 });
        m_pendingRow = row;
        // Texts kept since the last cell was placed are this row's.
        m_pendingTextBase = quint32(m_textsBeforeLastPlace);
    }
    if (m_pending.empty() || m_pending.back().column < cell.column) {
        m_pending.push_back(cell);
    } else {
        // A cell left of one already in its row: keep the row sorted by column.
        const auto it = std::lower_bound(m_pending.begin(), m_pending.end(), cell.column,
            [](const Cell& stored, int wanted) { return stored.column < wanted; });
        if (it->column == cell.column)
            return false;
        m_pending.insert(it, cell);
    }
    m_textsBeforeLastPlace = m_texts.end();
    ++m_cellCount;
    return true;
}

bool MemorySheet::setCell(int row, int column, QStringView text, CellKind kind)
{
    if (kind == CellKind::Empty && text.isEmpty()) {
        touch(row, column);
        return true;
    }
    return setKeptText(row, column, keepText(text), kind);
}

MemorySheet::TextRef MemorySheet::keepText(QStringView text)
{
    TextRef kept;
    kept.length = quint32(text.size());
    kept.wide = std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() > 0xFF; });
    if (text.isEmpty())
        return kept;
    if (kept.wide) {
        encodeRuns(text, m_runs);
        std::memcpy(m_texts.append(m_runs.size(), kept.offset), m_runs.data(), m_runs.size());
    } else {
        char* out = m_texts.append(size_t(text.size()), kept.offset);
        for (const QChar ch : text)
            *out++ = char(ch.unicode());
    }
    return kept;
}

MemorySheet::TextRef MemorySheet::keepLatin1(std::string_view text)
{
    TextRef kept;
    kept.length = quint32(text.size());
    if (!text.empty())
        std::memcpy(m_texts.append(text.size(), kept.offset), text.data(), text.size());
    return kept;
}

bool MemorySheet::setKeptText(int row, int column, const TextRef& text, CellKind kind)
{
    if (!place(row, Cell { 0, text, 0, quint16(column), kind, Source::OwnText }))
        return false;
    touch(row, column);
    return true;
}

bool MemorySheet::setValue(int row, int column, double value, CellKind kind)
{
    if (!place(row, Cell { value, {}, 0, quint16(column), kind, Source::Value }))
        return false;
    touch(row, column);
    return true;
}

bool MemorySheet::setFormattedNumber(int row, int column, double number, DateForm form, bool keepNumber)
{
    if (form == DateForm::None || !isDateSerialShown(number, m_date1904))
        return setValue(row, column, number, CellKind::Number);
    if (form == DateForm::Date)
        return setValue(row, column, number, CellKind::Date);
    if (!setCell(row, column, formattedNumberText(number, form, m_date1904), CellKind::Date))
        return false;
    if (keepNumber) {
        // Cells come row by row, within a row in any order.
        const auto at = std::upper_bound(m_shownNumbers.begin(), m_shownNumbers.end(), std::pair(row, column),
            [](const std::pair<int, int>& place, const ShownNumber& kept) {
                return place < std::pair(kept.row, kept.column);
            });
        m_shownNumbers.insert(at, ShownNumber { row, column, number });
    }
    return true;
}

bool MemorySheet::setSharedText(int row, int column, quint32 index)
{
    if (!place(row, Cell { 0, {}, index, quint16(column), CellKind::Text, Source::SharedText }))
        return false;
    touch(row, column);
    return true;
}

void MemorySheet::touch(int row, int column)
{
    if (!m_any) {
        m_range = CellRange { row, column, row, column };
        m_any = true;
        return;
    }
    m_range.firstRow = std::min(m_range.firstRow, row);
    m_range.lastRow = std::max(m_range.lastRow, row);
    m_range.firstColumn = std::min(m_range.firstColumn, column);
    m_range.lastColumn = std::max(m_range.lastColumn, column);
}

void MemorySheet::reserveRows(size_t rows) { m_rows.reserve(std::min(rows, size_t(MaxRows))); }

bool SharedStrings::makeRoom(size_t bytes)
{
    // Ends are 31 bits: a table beyond them is beyond any budget too.
    const size_t needed = m_used + bytes;
    if (needed >= Wide)
        return false;
    if (needed > m_capacity) {
        const size_t capacity = std::min(std::max(needed, m_capacity * 2), size_t(Wide));
        char* const before = m_bytes.release();
        void* grown = std::realloc(before, std::max(capacity, size_t(1)));
        if (!grown) {
            m_bytes.reset(before); // realloc leaves the buffer as it was when it fails
            throw std::bad_alloc();
        }
        m_bytes.reset(static_cast<char*>(grown));
        m_capacity = capacity;
    }
    return true;
}

void SharedStrings::endText(size_t bytes, bool wide)
{
    m_used += bytes;
    m_ends.push_back(quint32(m_used) | (wide ? Wide : 0));
    keepWholeIfLong();
}

bool SharedStrings::append(QStringView text)
{
    char16_t all = 0;
    for (const QChar ch : text)
        all |= ch.unicode();
    const bool wide = all > 0xFF;
    const size_t bytes = size_t(text.size()) * (wide ? sizeof(char16_t) : 1);
    if (!makeRoom(bytes))
        return false;
    char* out = m_bytes.get() + m_used;
    if (wide) {
        std::memcpy(out, text.data(), bytes);
    } else {
        for (const QChar ch : text)
            *out++ = char(ch.unicode());
    }
    endText(bytes, wide);
    return true;
}

bool SharedStrings::appendUtf8(std::string_view utf8)
{
    unsigned char all = 0;
    for (const char byte : utf8)
        all |= static_cast<unsigned char>(byte);
    if (all < 0x80) {
        // ASCII, most texts of an order sheet's numbers and addresses: its bytes are its characters.
        if (!makeRoom(utf8.size()))
            return false;
        if (!utf8.empty())
            std::memcpy(m_bytes.get() + m_used, utf8.data(), utf8.size());
        endText(utf8.size(), false);
        return true;
    }
    // UTF-8 never takes fewer bytes than UTF-16 takes units.
    m_decoded.resize(qsizetype(utf8.size()));
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QChar* end = decoder.appendToBuffer(m_decoded.data(), QByteArrayView(utf8.data(), qsizetype(utf8.size())));
    return append(QStringView(m_decoded.constData(), end - m_decoded.constData()));
}

QString SharedStrings::textAt(size_t index) const
{
    const size_t start = index == 0 ? 0 : (m_ends[index - 1] & ~Wide);
    const size_t end = m_ends[index] & ~Wide;
    const char* bytes = m_bytes ? m_bytes.get() + start : "";
    if (!(m_ends[index] & Wide))
        return QString::fromLatin1(bytes, qsizetype(end - start));
    QString text(qsizetype((end - start) / sizeof(char16_t)), Qt::Uninitialized);
    std::memcpy(text.data(), bytes, end - start);
    return text;
}

void SharedStrings::keepWholeIfLong()
{
    const size_t index = m_ends.size() - 1;
    const size_t start = index == 0 ? 0 : (m_ends[index - 1] & ~Wide);
    const size_t bytes = (m_ends[index] & ~Wide) - start;
    const qsizetype length = qsizetype((m_ends[index] & Wide) ? bytes / sizeof(char16_t) : bytes);
    if (length < WholeFrom)
        return;
    m_whole.emplace_back(quint32(index), textAt(index));
    m_wholeBytes += size_t(length) * sizeof(QChar) + sizeof(m_whole.back());
}

QString SharedStrings::at(size_t index) const
{
    if (!m_whole.empty()) {
        const auto whole = std::lower_bound(m_whole.begin(), m_whole.end(), index,
            [](const std::pair<quint32, QString>& kept, size_t wanted) { return kept.first < wanted; });
        if (whole != m_whole.end() && whole->first == index)
            return whole->second;
    }
    return textAt(index);
}

size_t MemorySheet::memoryBytes() const
{
    return m_rows.capacity() * sizeof(Row) + m_pending.capacity() * sizeof(Cell) + m_packed.capacity()
        + m_runs.capacity() + m_cells.memoryBytes() + m_texts.memoryBytes() + repeatedBytes() + m_formulaBytes
        + m_shownNumbers.capacity() * sizeof(ShownNumber);
}

size_t MemorySheet::usedBytes() const
{
    return m_rows.size() * sizeof(Row) + m_pending.size() * sizeof(Cell) + m_cells.usedBytes() + m_texts.usedBytes()
        + repeatedBytes() + m_formulaBytes + m_shownNumbers.size() * sizeof(ShownNumber);
}

size_t MemorySheet::repeatedBytes() const
{
    // The hash keeps a key and a number a slot, a byte of its own, and at most half its slots free.
    return m_repeated.capacity() * sizeof(TextRef)
        + size_t(m_repeatedNumbers.capacity()) * (sizeof(quint64) + sizeof(quint32) + 1) * 2;
}

QStringList MemoryWorkbook::sheetNames() const
{
    QStringList names;
    for (const auto& sheet : m_sheets)
        names << sheet->name();
    return names;
}

const Sheet* MemoryWorkbook::sheet(const QString& name) const
{
    if (m_anyName && m_sheets.size() == 1)
        return m_sheets.front().get();
    return m_byName.value(sheetNameKey(name), nullptr);
}

const UncalculatedFormulas& MemoryWorkbook::uncalculatedFormulas(const QString& sheetName) const
{
    if (const Sheet* found = sheet(sheetName))
        return static_cast<const MemorySheet*>(found)->uncalculated();
    return Workbook::uncalculatedFormulas(sheetName);
}

const std::vector<SheetFormula>* MemoryWorkbook::formulas(const QString& sheetName) const
{
    const Sheet* found = m_keepsFormulas ? sheet(sheetName) : nullptr;
    return found ? &static_cast<const MemorySheet*>(found)->formulas() : nullptr;
}

void MemoryWorkbook::refuseSheet(const QString& name, const QString& refusal)
{
    m_listed << name;
    const QString key = sheetNameKey(name);
    if (!m_byName.contains(key) && !m_refusals.contains(key))
        m_refusals.insert(key, refusal);
}

QString MemoryWorkbook::sheetRefusal(const QString& name) const
{
    return sheet(name) ? QString() : m_refusals.value(sheetNameKey(name));
}

MemorySheet& MemoryWorkbook::addSheet(const QString& name, bool date1904)
{
    m_sheets.push_back(std::make_unique<MemorySheet>(name, date1904));
    m_listed << name;
    const QString key = sheetNameKey(name);
    if (!m_byName.contains(key))
        m_byName.insert(key, m_sheets.back().get());
    return *m_sheets.back();
}

namespace {

    // The text with each character that shows nothing, or not itself, written as its number.
    QString visibleText(const QString& text)
    {
        QString out;
        out.reserve(text.size());
        for (const char32_t ch : text.toUcs4()) {
            if (QChar::isPrint(ch))
                out += QString::fromUcs4(&ch, 1);
            else
                out += QStringLiteral("U+%1").arg(uint(ch), 4, 16, QLatin1Char('0')).toUpper();
        }
        return out;
    }

} // namespace

QString damagedMessage(const QString& fileName, const QString& where, const QString& what)
{
    return QStringLiteral("%1（%2：%3）").arg(damagedMessage(fileName), visibleText(where), visibleText(what));
}

QString tooLongText() { return QStringLiteral("文字超过%1个字符，单元格容纳不下").arg(MaxCellCharacters); }

QString tooLargeMessage(const QString& fileName, const QString& where)
{
    return QStringLiteral("工作簿太大，内存不足，无法读取：%1（%2）").arg(fileName, where);
}

QString tooMuchWorkMessage(const QString& fileName, const QString& where, quint64 bytes)
{
    return QStringLiteral("工作簿解压后超过%1 MB，读取时间过长，无法读取：%2（%3）")
        .arg(bytes >> 20)
        .arg(fileName, where);
}

size_t memoryBudget()
{
    // A real workbook of a million rows of two dozen columns fits in this; a file that would need
    // more is refused before it takes the machine. Never more than half the machine's memory, so
    // that what is left keeps the program and the desktop running.
    constexpr size_t Budget = size_t(1) << 30;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return Budget;
    return std::min(Budget, size_t(pages) * size_t(pageSize) / 2);
}

} // namespace office::detail
