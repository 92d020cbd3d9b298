#include "platform/office/R1C1Formula.h"

#include "platform/office/MemoryWorkbook.h"

#include <optional>

namespace office::detail {

namespace {

    // A character a name or a function's name goes on with: a reference never follows one of
    // these, nor is it followed by one.
    bool continuesName(QChar ch)
    {
        return ch.isLetterOrNumber() || ch == u'_' || ch == u'.' || ch == u'\\' || ch == u'?';
    }

    // One part of a reference: "R2" (absolute), "R[-1]" (relative), "R" (the formula's own).
    struct Part {
        bool present = false;
        bool absolute = false;
        int number = 0; // the row or column when absolute, else the offset
    };

    struct Reference {
        Part row;
        Part column;
        qsizetype end = 0; // just past it in the formula
    };

    // The part after the letter at `at` (R or C): digits, a bracketed offset or nothing; false for
    // anything else.
    bool readPart(QStringView text, qsizetype& at, Part& part)
    {
        part.present = true;
        ++at;
        if (at < text.size() && text[at] == u'[') {
            qsizetype close = text.indexOf(u']', at);
            if (close < 0)
                return false;
            bool ok = false;
            part.number = text.sliced(at + 1, close - at - 1).toInt(&ok);
            at = close + 1;
            return ok;
        }
        qsizetype digits = at;
        while (digits < text.size() && text[digits].isDigit() && text[digits].unicode() < 128)
            ++digits;
        if (digits > at) {
            bool ok = false;
            part.number = text.sliced(at, digits - at).toInt(&ok);
            part.absolute = true;
            at = digits;
            return ok && part.number > 0;
        }
        return true;
    }

    // The reference starting at `at`, where a name could start; none where what starts there is
    // no reference.
    std::optional<Reference> readReference(QStringView text, qsizetype at)
    {
        Reference reference;
        if (at < text.size() && (text[at] == u'R' || text[at] == u'r') && !readPart(text, at, reference.row))
            return std::nullopt;
        if (at < text.size() && (text[at] == u'C' || text[at] == u'c') && !readPart(text, at, reference.column))
            return std::nullopt;
        if (!reference.row.present && !reference.column.present)
            return std::nullopt;
        if (at < text.size() && (continuesName(text[at]) || text[at] == u'(' || text[at] == u'!'))
            return std::nullopt;
        reference.end = at;
        return reference;
    }

    // The row or column a part names from the formula's cell at `from`; 0 past the sheet's edge.
    int placeOf(const Part& part, int from, int last)
    {
        const qint64 place = part.absolute ? part.number : qint64(from) + part.number;
        return place >= 1 && place <= last ? int(place) : 0;
    }

    QString rowText(const Part& part, int place)
    {
        return (part.absolute ? QStringLiteral("$") : QString()) + QString::number(place);
    }

    QString columnText(const Part& part, int place)
    {
        return (part.absolute ? QStringLiteral("$") : QString()) + columnLetters(place);
    }

    // Copies from `at` up to the closing `quote` (a doubled one stays inside) and returns where it
    // ends.
    qsizetype copyQuoted(QStringView text, qsizetype at, QChar quote, QString& out)
    {
        qsizetype end = at + 1;
        for (; end < text.size(); ++end) {
            if (text[end] != quote)
                continue;
            if (end + 1 < text.size() && text[end + 1] == quote) {
                ++end;
                continue;
            }
            ++end;
            break;
        }
        out += text.sliced(at, std::min(end, text.size()) - at);
        return end;
    }

} // namespace

QString a1Formula(QStringView formula, int row, int column)
{
    QString out;
    out.reserve(formula.size() + 8);
    qsizetype at = 0;
    while (at < formula.size()) {
        const QChar ch = formula[at];
        if (ch == u'"' || ch == u'\'') {
            at = copyQuoted(formula, at, ch, out);
            continue;
        }
        if (ch == u'[') {
            const qsizetype close = formula.indexOf(u']', at);
            const qsizetype end = close < 0 ? formula.size() : close + 1;
            out += formula.sliced(at, end - at);
            at = end;
            continue;
        }
        const bool nameMayStart = at == 0 || !continuesName(formula[at - 1]);
        const std::optional<Reference> reference = nameMayStart ? readReference(formula, at) : std::nullopt;
        if (!reference) {
            // A name is copied whole, so that none of its letters is taken for a reference.
            qsizetype end = at + 1;
            if (continuesName(ch)) {
                while (end < formula.size() && continuesName(formula[end]))
                    ++end;
            }
            out += formula.sliced(at, end - at);
            at = end;
            continue;
        }
        const Part& rowPart = reference->row;
        const Part& columnPart = reference->column;
        at = reference->end;
        if (rowPart.present && columnPart.present) {
            const int r = placeOf(rowPart, row, MaxRows);
            const int c = placeOf(columnPart, column, MaxColumns);
            out += r && c ? columnText(columnPart, c) + rowText(rowPart, r) : QStringLiteral("#REF!");
            continue;
        }
        // A whole row or column, or a range of them: "R2:R3" is "2:3", "R2" alone "2:2".
        std::optional<Reference> to;
        if (at < formula.size() && formula[at] == u':') {
            to = readReference(formula, at + 1);
            if (to && (to->row.present != rowPart.present || to->column.present != columnPart.present))
                to.reset();
        }
        const Part& first = rowPart.present ? rowPart : columnPart;
        const Part& last = to ? (rowPart.present ? to->row : to->column) : first;
        const int from = rowPart.present ? row : column;
        const int edge = rowPart.present ? MaxRows : MaxColumns;
        const int firstPlace = placeOf(first, from, edge);
        const int lastPlace = placeOf(last, from, edge);
        if (to)
            at = to->end;
        if (!firstPlace || !lastPlace) {
            out += QStringLiteral("#REF!");
            continue;
        }
        const auto text = [&](const Part& part, int place) {
            return rowPart.present ? rowText(part, place) : columnText(part, place);
        };
        out += text(first, firstPlace) + u':' + text(last, lastPlace);
    }
    return out;
}

} // namespace office::detail
