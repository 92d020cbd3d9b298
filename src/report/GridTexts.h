#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// The texts of a long list, cell after cell, as a query makes them for the grid: the characters of
// every text in one UTF-16 store, and for each text where its characters lie there. A list of a
// million cells so costs two allocations instead of a million, and the grid takes the store over
// without copying a character (FlexGridModel::replaceRowTexts). A QString is made only when a text
// is asked for. Copies share the characters until one of them is changed. A text repeated on purpose
// (appendSpan) shares the characters of the first. The store holds at most 2^32 - 1 characters
// and as many texts; a text past that throws std::length_error.
class GridTexts {
public:
    // Where one text lies in the store, in UTF-16 code units; a text has at most 2^31 - 1.
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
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

    // Room for `texts` texts of `characters` UTF-16 code units in all, when the counts are known.
    void reserve(qsizetype texts, qsizetype characters);
    // After the first `rows` rows of an expected `expectedRows`: room for the characters of the
    // rest at the rate of the first ones, so the store is not moved while a long list fills.
    void reserveAtRateOf(qsizetype rows, qsizetype expectedRows);
    // Gives back the room reserved and not used, but for `spareTexts` spans.
    void squeeze(qsizetype spareTexts = 0);
    // The spans, taken out: the texts are left empty, their characters shared.
    std::vector<Span> takeSpans();

    qsizetype size() const { return qsizetype(m_spans.size()); }
    bool isEmpty() const { return m_spans.empty(); }

    // The text at `index`, a view valid until the texts change or go.
    QStringView view(qsizetype index) const
    {
        const Span span = m_spans.at(size_t(index));
        return QStringView(m_characters.constData() + span.offset, qsizetype(span.size));
    }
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
    const QString& characters() const { return m_characters; }
    // The spans of the texts, size() of them.
    const std::vector<Span>& spans() const { return m_spans; }

private:
    // appendUtf8 or appendAscii, or the span of the text above when it is the same.
    void appendOrRepeat(std::string_view bytes, Repeat& last, bool ascii);
    // Makes room for `more` code units at the end and returns where they start.
    char16_t* grow(qsizetype more);
    void appendSpanOf(qsizetype start, qsizetype size);

    QString m_characters; // used up to m_used, the rest is room
    qsizetype m_used = 0;
    std::vector<Span> m_spans;
};

} // namespace report
