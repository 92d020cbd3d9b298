/*
 * Gathers the texts of a list as spans into shared character runs. An append asks room() for a
 * place at the end of the last run, writes the characters there, and then has appendWritten()
 * record the span and move the write position on. Until that last step nothing is kept, so room
 * asked for and not used is simply handed out again. Changing, reversing or dropping texts touches
 * spans alone, because characters once kept stay put for the copies and repeats that name them.
 */
#include "report/GridTexts.h"

#include "platform/HugePages.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace report {

namespace {

    constexpr qsizetype MaxStore = qsizetype(std::numeric_limits<std::uint32_t>::max());
    // A longer text would run into the Latin1 flag, which sits in the bit just above the length.
    constexpr std::uint32_t MaxText = GridTexts::Span::SizeMask;

    // Whether the bytes are all ASCII, so that they are their own Latin-1.
    bool isAscii(std::string_view bytes)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto* const end = p + bytes.size();
        // Comparing the distance left, not p + 8, never forms a pointer past the end; memcpy reads
        // the word at any alignment.
        for (; end - p >= 8; p += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            // The top bit of each of the eight bytes, so the byte order of the machine makes no
            // difference.
            if (word & 0x8080808080808080ull)
                return false;
        }
        for (; p < end; ++p) {
            if (*p & 0x80)
                return false;
        }
        return true;
    }

    bool isLatin1(QStringView text)
    {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
    }

    // Decodes well-formed UTF-8 into `out` (room for bytes.size() code units); false for anything
    // else (a broken or overlong sequence, a surrogate, a byte-order mark at the start), which the
    // caller leaves to QString::fromUtf8, so every text reads exactly as it would there.
    bool decodeWellFormed(std::string_view bytes, char16_t* out, qsizetype& written)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto* end = p + bytes.size();
        char16_t* const start = out;
        if (bytes.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
            return false;
        while (p < end) {
            // Eight ASCII bytes at a time, the common case of numbers, codes and addresses.
            while (end - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, 8);
                // The character that stopped the run is decoded below, after which the outer loop
                // tries eight bytes at a time again.
                if (word & 0x8080808080808080ull)
                    break;
                for (int k = 0; k < 8; ++k)
                    out[k] = char16_t(p[k]);
                out += 8;
                p += 8;
            }
            // The ASCII loop may have used up the input, and *p below must not read past it.
            if (p == end)
                break;
            const unsigned c = *p;
            if (c < 0x80) {
                *out++ = char16_t(c);
                ++p;
                continue;
            }
            auto continuation = [&](int k) { return p + k < end && (p[k] & 0xC0) == 0x80; };
            // C0 and C1 could only begin overlong forms, so two-byte sequences start at C2. Bytes
            // C3 A9 give (3 << 6) | 0x29 = 0xE9.
            if (c >= 0xC2 && c <= 0xDF) {
                if (!continuation(1))
                    return false;
                *out++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
                p += 2;
            } else if (c >= 0xE0 && c <= 0xEF) {
                if (!continuation(1) || !continuation(2))
                    return false;
                const unsigned u = ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
                // Below 0x800 a shorter sequence would have done. E4 B8 AD passes as 0x4000 |
                // 0xE00 | 0x2D = 0x4E2D.
                if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF))
                    return false;
                *out++ = char16_t(u);
                p += 3;
            } else if (c >= 0xF0 && c <= 0xF4) {
                if (!continuation(1) || !continuation(2) || !continuation(3))
                    return false;
                const unsigned u = ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
                // Lead byte F0 can still be overlong and F4 can still pass the last code point. F0
                // 9F 98 80 gives 0x1F600; less 0x10000 that is 0xF600, written as the pair D83D
                // DE00.
                if (u < 0x10000 || u > 0x10FFFF)
                    return false;
                *out++ = char16_t(0xD800 + ((u - 0x10000) >> 10));
                *out++ = char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
                p += 4;
            } else {
                // A continuation byte with no lead, or a lead byte that no well-formed sequence
                // has.
                return false;
            }
        }
        written = out - start;
        return true;
    }

} // namespace

GridTexts::GridTexts(std::initializer_list<QString> texts)
{
    for (const QString& text : texts)
        append(text);
}

// m_end is set to m_next and m_write stays null, so the copy has no room left and its first
// characters go to a new run. Taking over the other's room would let both write over the same
// bytes.
GridTexts::GridTexts(const GridTexts& other)
    : m_store(other.m_store)
    , m_next(other.m_next)
    , m_end(other.m_next)
    , m_runHint(other.m_runHint)
    , m_lastRun(other.m_lastRun)
    , m_written(other.m_written)
    , m_spans(other.m_spans)
{
}

GridTexts& GridTexts::operator=(const GridTexts& other)
{
    // The copy is made in full before anything here changes, so a failed allocation leaves these
    // texts as they were.
    if (this != &other)
        *this = GridTexts(other);
    return *this;
}

// The other is left empty with no room, ready to be appended to again; keeping its write position
// would let it write into a run it no longer holds.
GridTexts::GridTexts(GridTexts&& other) noexcept
    : m_store(std::move(other.m_store))
    , m_write(std::exchange(other.m_write, nullptr))
    , m_next(std::exchange(other.m_next, 0))
    , m_end(std::exchange(other.m_end, 0))
    , m_runHint(std::exchange(other.m_runHint, 0))
    , m_lastRun(std::exchange(other.m_lastRun, 0))
    , m_written(std::exchange(other.m_written, 0))
    , m_spans(std::move(other.m_spans))
{
    other.m_store = Store();
    other.m_spans.clear();
}

GridTexts& GridTexts::operator=(GridTexts&& other) noexcept
{
    if (this != &other) {
        m_store = std::exchange(other.m_store, Store());
        m_write = std::exchange(other.m_write, nullptr);
        m_next = std::exchange(other.m_next, 0);
        m_end = std::exchange(other.m_end, 0);
        m_runHint = std::exchange(other.m_runHint, 0);
        m_lastRun = std::exchange(other.m_lastRun, 0);
        m_written = std::exchange(other.m_written, 0);
        m_spans = std::exchange(other.m_spans, {});
    }
    return *this;
}

void GridTexts::reserve(qsizetype texts, qsizetype bytes)
{
    if (size_t(texts) > m_spans.capacity()) {
        m_spans.reserve(size_t(std::min(texts, MaxStore)));
        platform::adviseHugePages(m_spans.data(), m_spans.capacity() * sizeof(Span));
    }
    // `bytes` counts from the start of the store, so what is already written is taken off. With 4
    // MiB written, a wish for 40 MiB leaves 36 and is cut to a run of 16 MiB. The hint takes
    // effect only when the current run is full.
    if (bytes > m_written)
        m_runHint = std::min(bytes - m_written, Store::SlotUnits * Store::RunSlots);
}

void GridTexts::reserveAtRateOf(qsizetype rows, qsizetype expectedRows)
{
    if (rows <= 0 || expectedRows <= rows)
        return;
    // An eighth more than the rate, for lists whose texts grow longer further down.
    const double rate = double(m_written) / double(rows);
    // If 1024 rows wrote 40960 bytes, that is 40 a row; for 100000 rows this asks for 40 * 100000
    // * 1.125 + 1024 = 4501024 bytes. The rate takes in all bytes written so far, so `rows` must
    // count every row in the store.
    const double wanted = rate * double(expectedRows) * 1.125 + 1024.0;
    // Capped while still a double, since converting one out of the integer's range is undefined.
    // The 0 leaves the spans' room alone.
    reserve(0, qsizetype(std::min(wanted, double(MaxStore))));
}

void GridTexts::squeeze(qsizetype spareTexts)
{
    const size_t kept = m_spans.size() + size_t(std::max<qsizetype>(spareTexts, 0));
    if (m_spans.capacity() > kept) {
        // A fresh vector is filled because shrink_to_fit could not leave the spare room. Both
        // exist for a moment, and references into the old spans end here.
        std::vector<Span> spans;
        spans.reserve(kept);
        spans.assign(m_spans.begin(), m_spans.end());
        m_spans.swap(spans);
    }
}

std::vector<GridTexts::Span> GridTexts::takeSpans()
{
    std::vector<Span> spans = std::move(m_spans);
    m_spans.clear();
    return spans;
}

GridTexts::Store GridTexts::takeCharacters()
{
    // Everything moves into a local whose spans go with it, so a caller that wants both must call
    // takeSpans() first.
    GridTexts taken(std::move(*this));
    return std::move(taken.m_store);
}

void GridTexts::replace(qsizetype index, QAnyStringView text)
{
    const qsizetype count = size();
    if (index < 0 || index >= count)
        throw std::out_of_range("grid texts: no such text");
    // Appended at the end first, so a throw leaves the list as it was. Replacing 1 in a, b, c by x
    // goes a, b, c, x, then a, x, c, b, then a, x, c.
    append(text);
    std::swap(m_spans.at(size_t(index)), m_spans.back());
    m_spans.resize(size_t(count));
}

void GridTexts::addRun(qsizetype more)
{
    // Runs double from a small first one up to RunSlots slots, or start at the size reserve()
    // asked for; a longer text gets a run of its own size.
    constexpr qsizetype MostRun = Store::SlotUnits * Store::RunSlots;
    // With no hint the runs are 512 bytes, 1024, 2048 and so on up to 16 MiB. A hint smaller than
    // the next doubling changes nothing.
    const qsizetype planned = std::clamp(std::max(m_runHint, m_lastRun * 2), qsizetype(512), MostRun);
    const qsizetype size = std::max(more, planned);
    // Rounded up to whole slots: a run of 3 MiB takes two, and one of 512 bytes still takes a
    // whole slot of offsets, though not of memory.
    const qsizetype spanned = (size + Store::SlotUnits - 1) / Store::SlotUnits;
    // 2048 slots of 2 MiB are all that a 32-bit offset can reach.
    if (spanned > Store::MostSlots - qsizetype(m_store.m_slots.size()))
        throw std::length_error("grid texts: the store is full");
    const auto bytes = size_t(size);
    // A run of a huge page or more starts on one, so the system can back it with such pages.
    const std::align_val_t alignment { bytes >= platform::HugePageBytes ? platform::HugePageBytes
                                                                        : alignof(std::max_align_t) };
    auto* const characters = static_cast<char*>(::operator new(bytes, alignment));
    // Memory from an aligned new must be given back with the same alignment, so the deleter
    // carries it.
    std::shared_ptr<char[]> run(characters, [alignment](char* p) { ::operator delete(p, alignment); });
    platform::adviseHugePages(characters, bytes);
    const qsizetype first = qsizetype(m_store.m_slots.size());
    m_store.m_runs.push_back(std::move(run));
    // Each slot gets its own start, so a text deep in a run is found without knowing the run. In a
    // run from slot 5, a text 3 MiB in has offset 13 MiB: slot 6, 1 MiB into it.
    for (qsizetype slot = 0; slot < spanned; ++slot)
        m_store.m_slots.push_back(characters + slot * Store::SlotUnits);
    m_write = characters;
    m_next = first * Store::SlotUnits;
    // The room ends with the allocation, which may be short of the slot's end. What was left of
    // the former run is given up.
    m_end = m_next + size;
    m_lastRun = std::min(size, MostRun);
    m_runHint = 0;
}

char* GridTexts::room(qsizetype bytes, bool wide)
{
    // A run starts aligned, so an even offset is an even address.
    const qsizetype pad = wide ? (m_next & 1) : 0;
    // A new run needs no pad, as it begins on a slot boundary, which is even.
    if (bytes + pad > m_end - m_next) {
        addRun(bytes);
    } else {
        m_write += pad;
        m_next += pad;
    }
    return m_write;
}

void GridTexts::appendWritten(qsizetype size, bool latin1)
{
    // Checked before the length is narrowed to 32 bits and joined with the flag.
    if (size > qsizetype(MaxText))
        throw std::length_error("grid texts: a text is too long");
    if (m_spans.size() >= size_t(MaxStore))
        throw std::length_error("grid texts: too many texts");
    // Without flag or offset, so every empty text has the same span and takes no room.
    if (size == 0) {
        appendSpan({});
        return;
    }
    // Five Latin-1 characters at offset 100 become {100, 0x40000005}; m_next must still be the
    // place that room() returned.
    appendSpan({ std::uint32_t(m_next), std::uint32_t(size) | (latin1 ? Span::Latin1 : 0u) });
    const qsizetype bytes = latin1 ? size : size * qsizetype(sizeof(char16_t));
    m_write += bytes;
    m_next += bytes;
    m_written += bytes;
}

void GridTexts::appendLatin1(QLatin1StringView text)
{
    // The runs never move, so a text of this store itself is copied as any other.
    if (!text.isEmpty())
        std::memcpy(room(text.size(), false), text.data(), size_t(text.size()));
    appendWritten(text.size(), true);
}

void GridTexts::appendUtf16(QStringView text)
{
    if (!text.isEmpty())
        std::memcpy(room(text.size() * qsizetype(sizeof(char16_t)), true), text.utf16(),
            size_t(text.size()) * sizeof(char16_t));
    appendWritten(text.size(), false);
}

void GridTexts::append(QAnyStringView text)
{
    text.visit([this](auto view) {
        using View = decltype(view);
        if constexpr (std::is_same_v<View, QLatin1StringView>) {
            appendLatin1(view);
        } else if constexpr (std::is_same_v<View, QStringView>) {
            // A QString of digits is narrowed here, so "12.50" takes 5 bytes and not 10.
            if (isLatin1(view)) {
                char* const out = room(view.size(), false);
                std::transform(view.begin(), view.end(), out, [](QChar c) { return char(c.unicode()); });
                appendWritten(view.size(), true);
            } else {
                appendUtf16(view);
            }
        } else {
            appendUtf8(std::string_view(view.data(), size_t(view.size())));
        }
    });
}

void GridTexts::appendAscii(std::string_view ascii)
{
    appendLatin1(QLatin1StringView(ascii.data(), qsizetype(ascii.size())));
}

void GridTexts::appendUtf8(std::string_view bytes)
{
    if (bytes.empty()) {
        appendSpan({});
        return;
    }
    if (isAscii(bytes)) {
        appendAscii(bytes);
        return;
    }
    qsizetype written = 0;
    // No UTF-8 byte yields more than one code unit, so two bytes for each is enough. Only what the
    // text really takes is kept.
    char* const out = room(qsizetype(bytes.size()) * qsizetype(sizeof(char16_t)), true);
    auto* const wide = reinterpret_cast<char16_t*>(out);
    if (!decodeWellFormed(bytes, wide, written)) {
        // The half-decoded characters were never kept and are written over. The QString arrives in
        // append() as UTF-16, so this cannot come back here.
        append(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
        return;
    }
    // Accented Latin letters alone are Latin-1 still: narrowed in place, each byte written at or
    // before the code unit it comes from.
    const bool latin1 = std::all_of(wide, wide + written, [](char16_t c) { return c < 0x100; });
    if (latin1) {
        for (qsizetype i = 0; i < written; ++i)
            out[i] = char(wide[i]);
    }
    appendWritten(written, latin1);
}

namespace {

    // Whether a column still compares its texts: after a first stretch, only while at least one
    // text in eight repeats the one before.
    bool worthComparing(const GridTexts::Repeat& last) { return last.misses < 256 || last.hits * 8 >= last.misses; }

} // namespace

void GridTexts::appendUtf8(std::string_view bytes, Repeat& last) { appendOrRepeat(bytes, last, false); }

void GridTexts::appendAscii(std::string_view ascii, Repeat& last) { appendOrRepeat(ascii, last, true); }

void GridTexts::appendOrRepeat(std::string_view bytes, Repeat& last, bool ascii)
{
    const auto append = [&] { ascii ? appendAscii(bytes) : appendUtf8(bytes); };
    // At 256 misses, 32 hits keep the comparing going (32 * 8 = 256) and 31 end it. The counts
    // then stand still, so the column is not compared again.
    if (!worthComparing(last)) {
        append();
        return;
    }
    // The raw bytes are compared, which spares the decoding too. The span is an offset into this
    // store, so a Repeat must not be used with another one. Texts added by appendSpan() do not
    // change it: a value after a NULL can still share with the one before.
    if (last.known && bytes == last.bytes) {
        ++last.hits;
        appendSpan(last.span);
        return;
    }
    ++last.misses;
    append();
    last.bytes.assign(bytes);
    last.span = lastSpan();
    last.known = true;
}

void GridTexts::reverseRows(qsizetype firstRow, qsizetype rows, qsizetype columns)
{
    if (firstRow < 0 || rows < 0 || columns < 0 || (firstRow + rows) * columns > size())
        throw std::out_of_range("grid texts: no such rows");
    const auto rowAt = [&](qsizetype row) { return m_spans.begin() + row * columns; };
    // Whole rows trade places and keep their column order; of three rows the middle one stays.
    // With no rows, high starts below low and nothing moves.
    for (qsizetype low = firstRow, high = firstRow + rows - 1; low < high; ++low, --high)
        std::swap_ranges(rowAt(low), rowAt(low + 1), rowAt(high));
}

qsizetype GridTexts::indexOf(QAnyStringView text) const
{
    // A linear search that compares views, so no QString is made for the texts passed over.
    for (qsizetype i = 0; i < size(); ++i) {
        if (view(i) == text)
            return i;
    }
    return -1;
}

QStringList GridTexts::mid(qsizetype first, qsizetype count) const
{
    QStringList texts;
    // The end is reckoned from `first` as given, so a negative start uses up part of the count:
    // mid(-2, 5) gives texts 0 to 2.
    const qsizetype end = std::min(size(), first + count);
    for (qsizetype i = std::max<qsizetype>(first, 0); i < end; ++i)
        texts << at(i);
    return texts;
}

} // namespace report
