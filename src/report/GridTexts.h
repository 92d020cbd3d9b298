#pragma once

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

// The texts of a long list, cell after cell, as a query makes them for the grid: the characters of
// every text in a UTF-16 store, and for each text where its characters lie there. A list of a
// million cells so costs a few dozen allocations instead of a million, and the grid takes the store
// over without copying a character (FlexGridModel::replaceRowTexts). A QString is made only when a
// text is asked for. Copies share the characters; each appends to room of its own. A text repeated
// on purpose (appendSpan) shares the characters of the first. The store holds at most 2^32
// characters and 2^32 - 1 texts; a text past that throws std::length_error.
class GridTexts {
public:
    // Where one text lies in the store, in UTF-16 code units; a text has at most 2^31 - 1.
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };

    // The characters of the texts, in runs that never move once written: the store grows by
    // adding a run, never by copying what it holds, so a list of a million rows fills in time
    // linear in its characters and touches each page once. The address space is cut in slots of
    // SlotUnits code units; a run takes whole slots, up to RunSlots of them for a long list, or
    // as many as a longer text needs. A span's offset is its slot and its place in the slot, and
    // a run's slots lie end to end, so a text is always whole in one run. Copies share the runs.
    class Store {
    public:
        static constexpr int SlotBits = 20;
        static constexpr qsizetype SlotUnits = qsizetype(1) << SlotBits; // 2 MiB of characters
        static constexpr qsizetype MostSlots = qsizetype(1) << (32 - SlotBits);
        // The most slots a run takes for texts of ordinary length (16 MiB of characters). A run
        // of a huge page or more starts on one, and the heap leaves a huge page's room beside
        // each such run that no text uses: few long runs keep that room small beside what the
        // texts use, where runs of one slot would double the memory a long list touches.
        static constexpr qsizetype RunSlots = 8;

        // The characters of `span`, a view valid while a store holding its run lives.
        QStringView view(Span span) const
        {
            if (span.size == 0)
                return {};
            return QStringView(
                m_slots[span.offset >> SlotBits] + (span.offset & (SlotUnits - 1)), qsizetype(span.size));
        }
        bool isEmpty() const { return m_runs.empty(); }

    private:
        friend class GridTexts;
        std::vector<std::shared_ptr<char16_t[]>> m_runs;
        std::vector<const char16_t*> m_slots; // where each slot starts, in the run that holds it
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

    // Room for `texts` texts of `characters` UTF-16 code units in all, when the counts are known
    // (the characters' room is a run of that size, at most RunSlots slots, when the next one is
    // added).
    void reserve(qsizetype texts, qsizetype characters);
    // After the first `rows` rows of an expected `expectedRows`: room for the characters of the
    // rest at the rate of the first ones, so the store is not moved while a long list fills.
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
    QStringView view(qsizetype index) const { return m_store.view(m_spans.at(size_t(index))); }
    // The text at `index` as a string of its own; an empty text is a null string.
    QString at(qsizetype index) const { return view(index).toString(); }
    QString operator[](qsizetype index) const { return at(index); }
    // The index of the first text equal to `text`, or -1.
    qsizetype indexOf(QStringView text) const;
    // `count` texts from `first` on (fewer at the end).
    QStringList mid(qsizetype first, qsizetype count) const;

    void append(QStringView text);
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
    void replace(qsizetype index, QStringView text);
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
    // Makes room for `more` code units in one run and returns where they start; the text written
    // there is kept by appendWritten.
    char16_t* room(qsizetype more);
    // Adds a run of at least `more` code units and makes it the one appended to.
    void addRun(qsizetype more);
    // Keeps the `size` code units written at room() as the next text.
    void appendWritten(qsizetype size);

    Store m_store;
    char16_t* m_write = nullptr; // where the next text goes in the last run
    qsizetype m_next = 0; // the offset of m_write
    qsizetype m_end = 0; // the offset where the last run's room ends; m_next when there is none
    qsizetype m_runHint = 0; // the size wanted for the next run, from reserve()
    qsizetype m_lastRun = 0; // the size of the last run added
    qsizetype m_written = 0; // the characters written in all, for the rate
    std::vector<Span> m_spans;
};

} // namespace report
