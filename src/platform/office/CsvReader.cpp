#include "platform/office/MemoryWorkbook.h"
#include "platform/office/SheetLimits.h"
#include "platform/office/TextFileDecoder.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <functional>
#include <map>

namespace office::detail {

namespace {

    // How much of the start of a file shows its separator: the records in the first piece read, up
    // to this many.
    constexpr int SampleRecords = 100;

    // The separator of a file: of comma, tab and semicolon, the one that splits the most records
    // of the sample into the same number of fields; on a tie the one giving more fields, then the
    // one a file of this kind uses by default (tab in "Unicode text", comma elsewhere). Quotes
    // are minded, so a separator inside a quoted field does not count; and a record counts for a
    // separator only when its quotes sit where that separator puts them: a quoted field ends at a
    // separator or the line's end, and a quote right after another of the three inside a field is
    // a quoted field of that other one. A file whose quoted fields are full of semicolons is thus
    // split at its commas, not at the semicolons that would give more fields.
    QChar chooseSeparator(QStringView sample, bool wholeFile, bool tabFirst)
    {
        const std::array<QChar, 3> candidates = tabFirst ? std::array { QChar(u'\t'), QChar(u','), QChar(u';') }
                                                         : std::array { QChar(u','), QChar(u'\t'), QChar(u';') };
        const auto isCandidate = [](QChar ch) { return ch == u',' || ch == u'\t' || ch == u';'; };
        QChar best = candidates.front();
        int bestRecords = 0, bestCount = 0;
        for (const QChar separator : candidates) {
            std::map<int, int> recordsWithCount;
            int count = 0, records = 0;
            bool quoted = false, fieldStart = true, closed = false, misplaced = false;
            const auto endRecord = [&] {
                if (count > 0 && !misplaced)
                    ++recordsWithCount[count];
                count = 0;
                misplaced = false;
            };
            for (qsizetype i = 0; i < sample.size() && records < SampleRecords; ++i) {
                const QChar ch = sample[i];
                if (quoted) {
                    if (ch == u'"') {
                        if (i + 1 < sample.size() && sample[i + 1] == u'"') {
                            ++i;
                        } else {
                            quoted = false;
                            closed = true;
                        }
                    }
                    continue;
                }
                const bool ends = ch == separator || ch == u'\r' || ch == u'\n';
                if (closed && !ends)
                    misplaced = true;
                closed = false;
                if (ch == u'"' && fieldStart) {
                    quoted = true;
                    fieldStart = false;
                } else if (ch == separator) {
                    ++count;
                    fieldStart = true;
                } else if (ch == u'\r' || ch == u'\n') {
                    if (ch == u'\r' && i + 1 < sample.size() && sample[i + 1] == u'\n')
                        ++i;
                    endRecord();
                    ++records;
                    fieldStart = true;
                } else {
                    if (ch == u'"' && i > 0 && isCandidate(sample[i - 1]))
                        misplaced = true;
                    fieldStart = false;
                }
            }
            // The last record counts only when the sample is the whole file: otherwise it may be cut.
            if (wholeFile && !quoted && records < SampleRecords)
                endRecord();
            for (const auto& [fields, number] : recordsWithCount) {
                if (number > bestRecords || (number == bestRecords && fields > bestCount)) {
                    best = separator;
                    bestRecords = number;
                    bestCount = fields;
                }
            }
        }
        return best;
    }

    // A marketplace export writes ="0123" so that a spreadsheet keeps the digits as text and shows
    // 0123: this reader shows the same. Anything else starting with "=" stays as written.
    bool isWrapped(QStringView field) { return field.size() >= 3 && field.startsWith(u"=\"") && field.endsWith(u'"'); }

    // The text of a field isWrapped() holds; the field itself when a quote ends it early.
    QString unwrapped(QStringView field)
    {
        QString inner;
        inner.reserve(field.size() - 3);
        const qsizetype end = field.size() - 1;
        for (qsizetype i = 2; i < end; ++i) {
            const QChar ch = field[i];
            if (ch == u'"') {
                if (i + 1 >= end || field[i + 1] != u'"')
                    return field.toString(); // a quote that ends the text early: no plain text in quotes
                ++i;
            }
            inner += ch;
        }
        return inner;
    }

    // Fields as a spreadsheet program splits them: a field in double quotes may hold separators,
    // line breaks and doubled quotes; a quote inside an unquoted field is a character. The text
    // arrives in pieces; a quote or a line break at the end of one piece is settled by the next.
    class CsvParser {
    public:
        CsvParser(const QString& path, QChar separator, MemorySheet& sheet, SheetLimits& limits)
            : m_path(path)
            , m_separator(separator)
            , m_sheet(sheet)
            , m_limits(limits)
        {
        }

        void read(QStringView text, quint64 bytesRead, quint64 fileBytes)
        {
            m_bytesRead = bytesRead;
            m_fileBytes = fileBytes;
            // Runs of characters that only go into the field are taken at once; the characters
            // that may end a field, a record or a quoted part one at a time.
            const qsizetype size = text.size();
            for (qsizetype i = 0; i < size;) {
                qsizetype run = i;
                if (m_quoteAhead) {
                } else if (m_quoted) {
                    while (run < size && text[run] != u'"' && text[run] != u'\r' && text[run] != u'\n')
                        ++run;
                } else {
                    while (run < size && text[run] != m_separator && text[run] != u'"' && text[run] != u'\r'
                        && text[run] != u'\n')
                        ++run;
                }
                if (run > i) {
                    append(text.sliced(i, run - i));
                    m_afterCr = false;
                    i = run;
                } else {
                    take(text[i]);
                    ++i;
                }
            }
        }

        void finish()
        {
            if (m_quoteAhead) {
                m_quoteAhead = false;
                m_quoted = false;
            }
            if (m_quoted)
                throw WorkbookError(
                    damagedMessage(m_path, QStringLiteral("第%1行").arg(m_quoteLine), QStringLiteral("引号没有结束")));
            if (!m_field.isEmpty())
                endField();
            m_limits.checkMemory(m_sheet, m_row);
        }

    private:
        // Fields longer than this are refused while they are read, so that a field of a hundred
        // megabytes costs no more than one a cell holds; the exact limit is applied to the text the
        // field shows, once its quotes are undone.
        static constexpr qsizetype MostFieldCharacters = 2 * MaxCellCharacters + 3;
        static constexpr size_t CheckCells = 16384;

        void take(QChar ch)
        {
            // A line ends at CR, LF or CR LF.
            const bool lineBreak = ch == u'\r' || (ch == u'\n' && !m_afterCr);
            if (lineBreak)
                ++m_line;
            const bool secondOfCrLf = ch == u'\n' && m_afterCr;
            m_afterCr = ch == u'\r';
            if (m_quoteAhead) {
                m_quoteAhead = false;
                if (ch == u'"') {
                    append(ch);
                    return;
                }
                m_quoted = false;
            }
            if (m_quoted) {
                if (ch == u'"')
                    m_quoteAhead = true;
                else
                    append(ch);
            } else if (ch == u'"' && m_field.isEmpty()) {
                m_quoted = true;
                m_quoteLine = m_line;
                m_fieldLine = m_line;
            } else if (ch == m_separator) {
                endField();
            } else if (lineBreak) {
                endRecord();
            } else if (!secondOfCrLf) {
                append(ch);
            }
        }

        void append(QChar ch) { append(QStringView(&ch, 1)); }

        void append(QStringView characters)
        {
            if (m_field.isEmpty() && !m_quoted)
                m_fieldLine = m_line;
            m_field += characters;
            if (m_field.size() > MostFieldCharacters)
                m_limits.checkLineLength(m_field.size(), m_fieldLine, m_row, m_column);
        }

        void endField()
        {
            if (!m_field.isEmpty()) {
                m_limits.checkPlace(m_row, m_column);
                QString inner;
                QStringView text = m_field;
                if (isWrapped(text)) {
                    inner = unwrapped(text);
                    text = inner;
                }
                m_limits.checkLineLength(text.size(), m_fieldLine, m_row, m_column);
                if (!text.isEmpty())
                    m_sheet.setCell(m_row, m_column, text, CellKind::Text);
                // The field's room stays for the next one.
                m_field.resize(0);
            }
            // Empty fields past the last column are no cells; the count stops there.
            if (m_column <= MaxColumns)
                ++m_column;
        }

        void endRecord()
        {
            endField();
            // The memory is looked at every so many cells: rows of thousands of cells each come
            // to the budget in a few rows.
            if (m_sheet.cellCount() >= m_nextCheck) {
                m_limits.checkMemory(m_sheet, m_row, m_bytesRead, m_fileBytes);
                m_nextCheck = m_sheet.cellCount() + CheckCells;
            }
            // Blank lines past the last row are no cells; the count stops there.
            if (m_row <= MaxRows)
                ++m_row;
            m_column = 1;
        }

        const QString& m_path;
        const QChar m_separator;
        MemorySheet& m_sheet;
        SheetLimits& m_limits;
        quint64 m_bytesRead = 0;
        quint64 m_fileBytes = 0;
        size_t m_nextCheck = CheckCells;
        int m_row = 1;
        int m_column = 1;
        // The line of the file a quote opened on, for a quote never closed; a quoted field may hold
        // line breaks, so lines and rows differ.
        int m_line = 1;
        int m_quoteLine = 0;
        int m_fieldLine = 1; // where the field being read starts
        QString m_field;
        bool m_quoted = false;
        // A quote inside a quoted field, which the next character shows to be a doubled quote or
        // the field's end.
        bool m_quoteAhead = false;
        bool m_afterCr = false;
    };

    // Excel's own mark of a separator: a first line "sep=;" names it and is no row of the sheet.
    bool takeSeparatorLine(QString& text, QChar& separator)
    {
        if (text.size() < 5 || !text.startsWith(u"sep=", Qt::CaseInsensitive))
            return false;
        const qsizetype end = text.size() == 5 ? 5 : (text[5] == u'\r' || text[5] == u'\n' ? 5 : -1);
        if (end < 0)
            return false;
        separator = text[4];
        qsizetype skip = end;
        if (skip < text.size() && text[skip] == u'\r')
            ++skip;
        if (skip < text.size() && text[skip] == u'\n')
            ++skip;
        text.remove(0, skip);
        return true;
    }

    // The fields of `bytes` (after any mark) in `encoding`, `done` told how far the read has gone;
    // `whole` false when the bytes are only the file's start, which may end inside a field.
    std::unique_ptr<Workbook> readFields(const QString& path, QByteArrayView bytes, TextEncoding encoding,
        size_t memoryLimit, bool tabs, const std::function<void(qsizetype)>& done, bool whole = true)
    {
        TextFileDecoder decoder(bytes, encoding);
        auto workbook = std::make_unique<MemoryWorkbook>();
        MemorySheet& sheet = workbook->addSheet(QFileInfo(path).completeBaseName());
        // A CSV file has no sheet names of its own: whatever name the operator types (the import's
        // default "sheet1" included) means its one sheet.
        workbook->answerToAnyName();
        QString text;
        if (!decoder.next(text))
            return workbook;
        QChar separator;
        if (!takeSeparatorLine(text, separator)) {
            const bool unicodeText = encoding != TextEncoding::Utf8 && encoding != TextEncoding::Gbk;
            separator = tabs ? QChar(u'\t') : chooseSeparator(text, decoder.bytesRead() == bytes.size(), unicodeText);
        }
        // Fields are kept exactly as written: no number or date conversion, so leading zeros,
        // long order numbers and a leading apostrophe all survive.
        SheetLimits limits(path, memoryLimit);
        CsvParser parser(path, separator, sheet, limits);
        do {
            parser.read(text, decoder.bytesRead(), bytes.size());
            done(decoder.bytesRead());
        } while (decoder.next(text));
        if (whole)
            parser.finish();
        return workbook;
    }

    // A file without a mark whose first two pieces already hold a field longer than a cell, read
    // as UTF-8 and as GBK alike, is refused there: its line breaks and separators are the same
    // bytes in both, and its first piece, from which the separator is chosen, the same as in the
    // whole read, so that read would end at the same place with the same words. A line of a
    // gigabyte then costs its first megabytes, not a look at its encoding through the rest.
    void refuseWhatItsStartRefuses(const QString& path, QByteArrayView bytes, size_t memoryLimit, bool tabs)
    {
        constexpr qsizetype StartBytes = 2 * TextFileDecoder::PieceBytes;
        qsizetype markBytes = 0;
        if (bytes.size() <= StartBytes || (textEncoding(bytes.first(4), markBytes), markBytes != 0))
            return;
        QString refusals[2];
        const TextEncoding encodings[2] = { TextEncoding::Utf8, TextEncoding::Gbk };
        for (int i = 0; i < 2; ++i) {
            try {
                readFields(
                    path, bytes.first(StartBytes), encodings[i], memoryLimit, tabs, [](qsizetype) {}, false);
            } catch (const WorkbookError& error) {
                refusals[i] = error.message();
            }
        }
        if (!refusals[0].isEmpty() && refusals[0] == refusals[1])
            throw WorkbookError(refusals[0]);
    }

    // The file's fields; `tabs` reads it as a spreadsheet program opens a .txt file, split at tabs
    // whatever else its lines hold.
    std::unique_ptr<Workbook> readSeparated(const QString& path, size_t memoryLimit, bool tabs)
    {
        FileBytes file(path);
        refuseWhatItsStartRefuses(path, file.bytes(), memoryLimit, tabs);
        qsizetype markBytes = 0;
        const TextEncoding encoding = textEncoding(file, markBytes);
        // The file is read once more, a piece at a time: what has been read is let go as it goes.
        file.release(file.bytes().size());
        return readFields(path, file.bytes().sliced(markBytes), encoding, memoryLimit, tabs,
            [&file, markBytes](qsizetype read) { file.release(markBytes + read); });
    }

} // namespace

std::unique_ptr<Workbook> readCsv(const QString& path, size_t memoryLimit)
{
    return readSeparated(path, memoryLimit, false);
}

std::unique_ptr<Workbook> readTabSeparated(const QString& path, size_t memoryLimit)
{
    return readSeparated(path, memoryLimit, true);
}

} // namespace office::detail
