#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <string_view>

namespace report {

// The texts of a long list, cell after cell, as a query makes them for the grid: the characters of
// every text in one UTF-16 store, and for each text where its characters lie there. A list of a
// million cells so costs two allocations instead of a million, and the grid takes the store over
// without copying a character (FlexGridModel::replaceRows). A QString is made only when a text is
// asked for. Copies share the store until one of them is changed. A text repeated on purpose
// (appendSpan) shares the characters of the first. The store holds at most 2^32 - 1 characters
// and as many texts; a text past that throws std::length_error.
class GridTexts {
public:
    // Where one text lies in the store, in UTF-16 code units.
    struct Span {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };

    GridTexts() = default;
    GridTexts(std::initializer_list<QString> texts);

    // Room for `texts` texts of `characters` UTF-16 code units in all, when the counts are known.
    void reserve(qsizetype texts, qsizetype characters);

    // Gives back the room reserved and not used.
    void squeeze()
    {
        m_characters.squeeze();
        m_spans.squeeze();
    }

    qsizetype size() const { return m_spans.size(); }
    bool isEmpty() const { return m_spans.isEmpty(); }

    // The text at `index`, a view valid until the texts change or go.
    QStringView view(qsizetype index) const
    {
        const Span span = m_spans.at(index);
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
    // Text of ASCII characters only (numbers as written by the program).
    void appendAscii(std::string_view ascii);
    // The span of the last text, to repeat it later with appendSpan.
    Span lastSpan() const { return m_spans.isEmpty() ? Span {} : m_spans.constLast(); }
    void appendSpan(Span span) { m_spans.append(span); }
    // Keeps the first `count` texts (their characters stay in the store).
    void truncate(qsizetype count) { m_spans.resize(std::min(count, m_spans.size())); }

    const QString& characters() const { return m_characters; }
    const QList<Span>& spans() const { return m_spans; }

private:
    // Makes room for `more` code units at the end and returns where they start.
    char16_t* grow(qsizetype more);
    void appendSpanOf(qsizetype start, qsizetype size);

    QString m_characters;
    QList<Span> m_spans;
};

} // namespace report
