#pragma once

#include <QAnyStringView>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// One text of the grid, as the store keeps it: one byte a character when every character is in
// Latin-1 (the numbers, dates, keys and codes of a list, written from UTF-8 that is all ASCII), two
// (UTF-16) otherwise. Valid while the store that holds it lives. It compares with any Qt string
// view and reads as Qt reads the same characters.
class GridTextView {
public:
    constexpr GridTextView() noexcept = default;
    constexpr explicit GridTextView(QStringView text) noexcept
        : m_data(text.utf16())
        , m_size(text.size())
    {
    }
    constexpr explicit GridTextView(QLatin1StringView text) noexcept
        : m_data(text.data())
        , m_size(text.size())
        , m_latin1(true)
    {
    }

    constexpr bool isEmpty() const noexcept { return m_size == 0; }
    constexpr qsizetype size() const noexcept { return m_size; }
    // Whether the text is kept one byte a character (Latin-1) rather than as UTF-16.
    constexpr bool isLatin1() const noexcept { return m_latin1; }
    QLatin1StringView latin1() const noexcept
    {
        return m_latin1 ? QLatin1StringView(static_cast<const char*>(m_data), m_size) : QLatin1StringView();
    }
    // The UTF-16 code units of a text kept as UTF-16; null for one kept as Latin-1.
    const char16_t* utf16() const noexcept { return m_latin1 ? nullptr : static_cast<const char16_t*>(m_data); }
    QChar front() const { return m_latin1 ? QChar(QLatin1Char(*static_cast<const char*>(m_data))) : QChar(*utf16()); }
    bool contains(QChar c) const noexcept
    {
        return m_latin1 ? latin1().contains(c) : QStringView(utf16(), m_size).contains(c);
    }
    QString toString() const
    {
        return m_latin1 ? QString(latin1()) : QString(reinterpret_cast<const QChar*>(m_data), m_size);
    }
    // `visitor` called with the text as a QLatin1StringView or a QStringView.
    template <class Visitor> decltype(auto) visit(Visitor&& visitor) const
    {
        return m_latin1 ? visitor(latin1()) : visitor(QStringView(utf16(), m_size));
    }
    operator QAnyStringView() const noexcept
    {
        return m_latin1 ? QAnyStringView(latin1()) : QAnyStringView(QStringView(utf16(), m_size));
    }

    friend bool operator==(GridTextView text, QAnyStringView other) noexcept
    {
        return QAnyStringView::equal(text, other);
    }
    friend bool operator!=(GridTextView text, QAnyStringView other) noexcept { return !(text == other); }

private:
    const void* m_data = nullptr;
    qsizetype m_size = 0;
    bool m_latin1 = false;
};

// The texts of a long list, cell after cell, as a query makes them for the grid: the characters of
// every text in one store, and for each text where its characters lie there. A list of a million
// cells so costs a few dozen allocations instead of a million, and the grid takes the store over
// without copying a character (FlexGridModel::replaceRowTexts). A text whose characters are all
// Latin-1 is kept one byte a character, any other as UTF-16: a list's numbers, dates and codes
// take half the memory, and a Chinese name two bytes a character where UTF-8 takes three. A
// QString is made only when a text is asked for. Copies share the characters; each appends to
// room of its own. A text repeated on purpose (appendSpan) shares the characters of the first.
// The store holds at most 2^32 bytes and 2^32 - 1 texts; a text past that throws std::length_error.
class GridTexts {
public:
    // Where one text lies in the store: the offset of its first byte, and its length in
    // characters (UTF-16 code units) with the Latin1 flag for a text kept one byte a character.
    // An empty text is {0, 0}; a text has at most SizeMask characters.
    struct Span {
        static constexpr std::uint32_t Latin1 = 0x40000000u;
        static constexpr std::uint32_t SizeMask = Latin1 - 1;
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };

    // The bytes of the texts, in runs that never move once written: the store grows by adding a
    // run, never by copying what it holds, so a list of a million rows fills in time linear in
    // its bytes and touches each page once. The address space is cut in slots of SlotUnits
    // bytes; a run takes whole slots, up to RunSlots of them for a long list, or as many as a
    // longer text needs. A span's offset is its slot and its place in the slot, and a run's slots
    // lie end to end, so a text is always whole in one run. Copies share the runs.
    class Store {
    public:
        static constexpr int SlotBits = 21;
        static constexpr qsizetype SlotUnits = qsizetype(1) << SlotBits; // 2 MiB
        static constexpr qsizetype MostSlots = qsizetype(1) << (32 - SlotBits);
        // The most slots a run takes for texts of ordinary length (16 MiB). A run of a huge page
        // or more starts on one, and the heap leaves a huge page's room beside each such run that
        // no text uses: few long runs keep that room small beside what the texts use, where runs
        // of one slot would double the memory a long list touches.
        static constexpr qsizetype RunSlots = 8;

        // The characters of `span`, a view valid while a store holding its run lives.
        GridTextView view(Span span) const
        {
            const qsizetype size = qsizetype(span.size & Span::SizeMask);
            if (size == 0)
                return {};
            const char* const at = m_slots[span.offset >> SlotBits] + (span.offset & (SlotUnits - 1));
            if (span.size & Span::Latin1)
                return GridTextView(QLatin1StringView(at, size));
            return GridTextView(QStringView(reinterpret_cast<const char16_t*>(at), size));
        }
        bool isEmpty() const { return m_runs.empty(); }

    private:
        friend class GridTexts;
        std::vector<std::shared_ptr<char[]>> m_runs;
        std::vector<const char*> m_slots; // where each slot starts, in the run that holds it
    };
    // The last text appended for one column, so that a text equal to it shares its characters:
    // a list repeats many texts down a column (a document's number, date and handler on each of
    // its lines, a unit, a status).
    // A column whose texts seldom repeat (keys, addresses) stops being compared.
    struct Repeat {
        std::string bytes;
        Span span;
        bool known = false;
        int hits = 0;
        int misses = 0;
    };

    GridTexts() = default;
    GridTexts(std::initializer_list<QString> texts);
    // A copy shares the characters written so far; it appends to a run of its own.
    GridTexts(const GridTexts& other);
    GridTexts& operator=(const GridTexts& other);
    GridTexts(GridTexts&& other) noexcept;
    GridTexts& operator=(GridTexts&& other) noexcept;
    ~GridTexts() = default;

    // Room for `texts` texts of `bytes` bytes in all, when the counts are known (the bytes' room
    // is a run of that size, at most RunSlots slots, when the next one is added).
    void reserve(qsizetype texts, qsizetype bytes);
    // After the first `rows` rows of an expected `expectedRows`: room for the bytes of the rest at
    // the rate of the first ones, so the store is not moved while a long list fills.
    void reserveAtRateOf(qsizetype rows, qsizetype expectedRows);
    // Gives back the spans' room reserved and not used, but for `spareTexts` spans. The characters
    // stay where they are: the unused end of the last run is never touched, so it costs address
    // space, not memory.
    void squeeze(qsizetype spareTexts = 0);
    // The spans, taken out: the texts are left empty, their characters shared.
    std::vector<Span> takeSpans();
    // The characters, taken out with the spans: the texts are left empty.
    Store takeCharacters();

    qsizetype size() const { return qsizetype(m_spans.size()); }
    bool isEmpty() const { return m_spans.empty(); }

    // The text at `index`, a view valid until the texts change or go.
    GridTextView view(qsizetype index) const { return m_store.view(m_spans.at(size_t(index))); }
    // The text at `index` as a string of its own; an empty text is a null string.
    QString at(qsizetype index) const { return view(index).toString(); }
    QString operator[](qsizetype index) const { return at(index); }
    // The index of the first text equal to `text`, or -1.
    qsizetype indexOf(QAnyStringView text) const;
    // `count` texts from `first` on (fewer at the end).
    QStringList mid(qsizetype first, qsizetype count) const;

    // Any Qt string (UTF-8 as appendUtf8 reads it); kept one byte a character when it can be.
    void append(QAnyStringView text);
    // Decodes the UTF-8 bytes as QString::fromUtf8 does, straight into the store.
    void appendUtf8(std::string_view bytes);
    // The same, sharing the characters of `last` when the bytes are the same.
    void appendUtf8(std::string_view bytes, Repeat& last);
    // Text of ASCII characters only (numbers as written by the program).
    void appendAscii(std::string_view ascii);
    void appendAscii(std::string_view ascii, Repeat& last);
    // The span of the last text, to repeat it later with appendSpan.
    Span lastSpan() const { return m_spans.empty() ? Span {} : m_spans.back(); }
    void appendSpan(Span span) { m_spans.push_back(span); }
    // The text at `index` becomes `text` (its former characters stay in the store).
    void replace(qsizetype index, QAnyStringView text);
    // Keeps the first `count` texts (their characters stay in the store).
    void truncate(qsizetype count) { m_spans.resize(size_t(std::clamp<qsizetype>(count, 0, size()))); }
    // Puts `rows` rows of `columns` texts each, from row `firstRow` on, in the reverse order.
    void reverseRows(qsizetype firstRow, qsizetype rows, qsizetype columns);

    // The store; only the characters the spans name are texts.
    const Store& characters() const { return m_store; }
    // The spans of the texts, size() of them.
    const std::vector<Span>& spans() const { return m_spans; }

private:
    // appendUtf8 or appendAscii, or the span of the text above when it is the same.
    void appendOrRepeat(std::string_view bytes, Repeat& last, bool ascii);
    // Makes room for `bytes` bytes in one run, on an even offset for UTF-16 (`wide`), and returns
    // where they start; the text written there is kept by appendWritten.
    char* room(qsizetype bytes, bool wide);
    // Adds a run of at least `bytes` bytes and makes it the one appended to.
    void addRun(qsizetype bytes);
    // Keeps the `size` characters written at room() as the next text, one byte a character when
    // `latin1`, else two.
    void appendWritten(qsizetype size, bool latin1);
    void appendLatin1(QLatin1StringView text);
    void appendUtf16(QStringView text);

    Store m_store;
    char* m_write = nullptr; // where the next text goes in the last run
    qsizetype m_next = 0; // the offset of m_write
    qsizetype m_end = 0; // the offset where the last run's room ends; m_next when there is none
    qsizetype m_runHint = 0; // the size wanted for the next run, from reserve()
    qsizetype m_lastRun = 0; // the size of the last run added
    qsizetype m_written = 0; // the bytes written in all, for the rate
    std::vector<Span> m_spans;
};

} // namespace report
