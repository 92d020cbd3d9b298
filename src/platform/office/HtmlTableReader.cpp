// The first table of a web page, as web back-ends send it named .xls: each <td> or <th> a cell
// showing its text as the page shows it (runs of white space as one space, <br> as a line break,
// entities undone), a cell spanning columns or rows keeping the cells it covers empty.

#include "platform/office/MemoryWorkbook.h"
#include "platform/office/SheetLimits.h"
#include "platform/office/TextFileDecoder.h"

#include <QFileInfo>
#include <QHash>
#include <vector>

namespace office::detail {

namespace {

    // The encoding a page names in its first bytes: <meta charset="gbk"> or
    // <meta http-equiv="Content-Type" content="text/html; charset=gb2312">.
    std::optional<TextEncoding> declaredEncoding(QByteArrayView bytes)
    {
        const QByteArray head = bytes.first(std::min<qsizetype>(bytes.size(), 4096)).toByteArray().toLower();
        for (qsizetype at = head.indexOf("charset="); at >= 0; at = head.indexOf("charset=", at + 1)) {
            qsizetype start = at + 8;
            while (start < head.size() && (head[start] == '"' || head[start] == '\'' || head[start] == ' '))
                ++start;
            qsizetype end = start;
            while (end < head.size()
                && (QChar::isLetterOrNumber(uchar(head[end])) || head[end] == '-' || head[end] == '_'))
                ++end;
            if (const auto named = encodingNamed(QByteArrayView(head).sliced(start, end - start)))
                return named;
        }
        return std::nullopt;
    }

    // The character an entity stands for; the named ones pages of shop systems use.
    QString entityText(QStringView name)
    {
        if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X') ? name.sliced(2).toUInt(&ok, 16)
                                                                                      : name.sliced(1).toUInt(&ok, 10);
            if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return QString(QChar(QChar::ReplacementCharacter));
            const char32_t character = code;
            return QString::fromUcs4(&character, 1);
        }
        static const QHash<QString, QChar> named {
            { QStringLiteral("amp"), u'&' },
            { QStringLiteral("lt"), u'<' },
            { QStringLiteral("gt"), u'>' },
            { QStringLiteral("quot"), u'"' },
            { QStringLiteral("apos"), u'\'' },
            { QStringLiteral("nbsp"), QChar(0x00A0) },
            { QStringLiteral("yen"), QChar(0x00A5) },
            { QStringLiteral("copy"), QChar(0x00A9) },
            { QStringLiteral("reg"), QChar(0x00AE) },
            { QStringLiteral("middot"), QChar(0x00B7) },
            { QStringLiteral("times"), QChar(0x00D7) },
            { QStringLiteral("divide"), QChar(0x00F7) },
            { QStringLiteral("deg"), QChar(0x00B0) },
            { QStringLiteral("plusmn"), QChar(0x00B1) },
            { QStringLiteral("ndash"), QChar(0x2013) },
            { QStringLiteral("mdash"), QChar(0x2014) },
            { QStringLiteral("lsquo"), QChar(0x2018) },
            { QStringLiteral("rsquo"), QChar(0x2019) },
            { QStringLiteral("ldquo"), QChar(0x201C) },
            { QStringLiteral("rdquo"), QChar(0x201D) },
            { QStringLiteral("hellip"), QChar(0x2026) },
            { QStringLiteral("euro"), QChar(0x20AC) },
        };
        const auto found = named.constFind(name.toString());
        return found == named.constEnd() ? QString() : QString(*found);
    }

    bool isSpace(QChar ch) { return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'\f'; }

    // A tag as the page writes it: its lower-case name, whether it closes an element, and its
    // attributes' text.
    struct Tag {
        QString name;
        bool closing = false;
        QStringView attributes;
    };

    // The number an attribute such as colspan="3" gives, kept within what the page's own rules
    // allow; 1 when the tag has none.
    int spanOf(QStringView attributes, QStringView attribute, int most)
    {
        const QString lower = attributes.toString().toLower();
        qsizetype at = lower.indexOf(attribute);
        while (at > 0 && lower[at - 1].isLetterOrNumber())
            at = lower.indexOf(attribute, at + 1);
        if (at < 0)
            return 1;
        qsizetype i = at + attribute.size();
        while (i < lower.size() && isSpace(lower[i]))
            ++i;
        if (i >= lower.size() || lower[i] != u'=')
            return 1;
        ++i;
        while (i < lower.size() && (isSpace(lower[i]) || lower[i] == u'"' || lower[i] == u'\''))
            ++i;
        qsizetype end = i;
        while (end < lower.size() && lower[end].isDigit())
            ++end;
        bool ok = false;
        const int span = QStringView(lower).sliced(i, end - i).left(6).toInt(&ok);
        return ok && span >= 1 ? std::min(span, most) : 1;
    }

    class TableReader {
    public:
        TableReader(QStringView page, MemorySheet& sheet, SheetLimits& limits)
            : m_page(page)
            , m_sheet(sheet)
            , m_limits(limits)
        {
        }

        void read()
        {
            qsizetype i = 0;
            const qsizetype size = m_page.size();
            while (i < size) {
                const QChar ch = m_page[i];
                if (ch == u'<') {
                    if (m_page.sliced(i).startsWith(u"<!--")) {
                        const qsizetype end = m_page.indexOf(u"-->", i + 4);
                        i = end < 0 ? size : end + 3;
                        continue;
                    }
                    Tag tag;
                    const qsizetype end = readTag(i, tag);
                    if (end < 0) { // a "<" that opens no tag is text
                        addText(ch);
                        ++i;
                        continue;
                    }
                    i = end;
                    if (!tag.closing && (tag.name == u"script" || tag.name == u"style")) {
                        const qsizetype close = m_page.indexOf(QStringLiteral("</") + tag.name, i, Qt::CaseInsensitive);
                        i = close < 0 ? size : close;
                        continue;
                    }
                    if (!element(tag))
                        return;
                } else if (ch == u'&') {
                    i = readEntity(i);
                } else {
                    addText(ch);
                    ++i;
                }
            }
            endRow();
        }

    private:
        // The end of the tag that starts at `at`, its name and attributes; -1 when `at` opens none.
        qsizetype readTag(qsizetype at, Tag& tag) const
        {
            qsizetype i = at + 1;
            if (i < m_page.size() && m_page[i] == u'/') {
                tag.closing = true;
                ++i;
            }
            const qsizetype nameStart = i;
            while (i < m_page.size() && (m_page[i].isLetterOrNumber() || m_page[i] == u'!' || m_page[i] == u'?'))
                ++i;
            if (i == nameStart)
                return -1;
            tag.name = m_page.sliced(nameStart, i - nameStart).toString().toLower();
            const qsizetype attributesStart = i;
            QChar quote;
            for (; i < m_page.size(); ++i) {
                const QChar ch = m_page[i];
                if (!quote.isNull()) {
                    if (ch == quote)
                        quote = QChar();
                } else if (ch == u'"' || ch == u'\'') {
                    quote = ch;
                } else if (ch == u'>') {
                    tag.attributes = m_page.sliced(attributesStart, i - attributesStart);
                    return i + 1;
                }
            }
            return m_page.size();
        }

        qsizetype readEntity(qsizetype at)
        {
            const qsizetype end = m_page.indexOf(u';', at + 1);
            if (end > at + 1 && end - at <= 12) {
                const QString text = entityText(m_page.sliced(at + 1, end - at - 1));
                if (!text.isEmpty()) {
                    for (const QChar ch : text)
                        addText(ch, true);
                    return end + 1;
                }
            }
            addText(u'&');
            return at + 1;
        }

        // What a tag does to the table; false once the table has ended.
        bool element(const Tag& tag)
        {
            if (tag.name == u"table") {
                if (tag.closing) {
                    if (m_depth == 1) {
                        endRow();
                        return false;
                    }
                    if (m_depth > 1)
                        --m_depth;
                } else {
                    ++m_depth;
                }
                return true;
            }
            // Outside the table nothing counts; a table inside a cell is that cell's text, its
            // cells apart by a space.
            if (m_depth != 1) {
                if (m_depth > 1 && tag.name == u"br")
                    addBreak();
                else if (m_depth > 1 && !tag.closing && (tag.name == u"td" || tag.name == u"th" || tag.name == u"tr"))
                    addText(u' ');
                return true;
            }
            if (tag.name == u"tr") {
                endRow();
                if (!tag.closing)
                    startRow();
            } else if (tag.name == u"td" || tag.name == u"th") {
                endCell();
                if (!tag.closing)
                    startCell(tag);
            } else if (tag.name == u"br") {
                addBreak();
            }
            return true;
        }

        void startRow()
        {
            ++m_row;
            m_column = 1;
            m_inRow = true;
        }

        void endRow()
        {
            endCell();
            if (!m_inRow)
                return;
            m_inRow = false;
            if (m_sheet.cellCount() >= m_nextCheck) {
                m_limits.checkMemory(m_sheet, m_row);
                m_nextCheck = m_sheet.cellCount() + 16384;
            }
        }

        void startCell(const Tag& tag)
        {
            if (!m_inRow)
                startRow();
            // Columns still covered by a cell of a row above spanning down are passed over.
            while (m_column < int(m_coveredUntil.size()) && m_coveredUntil[size_t(m_column)] >= m_row)
                ++m_column;
            // The page's own rules end a span at 1000 columns and 65534 rows.
            const int columns = spanOf(tag.attributes, u"colspan", 1000);
            const int rows = spanOf(tag.attributes, u"rowspan", 65534);
            m_limits.checkPlace(m_row, m_column);
            if (rows > 1) {
                const size_t last = size_t(std::min(m_column + columns - 1, MaxColumns));
                if (m_coveredUntil.size() <= last)
                    m_coveredUntil.resize(last + 1, 0);
                for (size_t c = size_t(m_column); c <= last; ++c)
                    m_coveredUntil[c] = m_row + rows - 1;
            }
            m_cellColumn = m_column;
            m_column += columns;
            m_inCell = true;
            m_text.clear();
            m_spaceAhead = false;
        }

        void endCell()
        {
            if (!m_inCell)
                return;
            m_inCell = false;
            // A break at the end shows nothing: pages write an empty cell as <td><br></td>.
            while (m_text.endsWith(u'\n'))
                m_text.chop(1);
            if (!m_text.isEmpty())
                m_sheet.setCell(m_row, m_cellColumn, m_text, CellKind::Text);
        }

        // White space runs show as one space, and none at a cell's start or end or beside a
        // line break; a no-break space from an entity stays as it is.
        void addText(QChar ch, bool fromEntity = false)
        {
            if (!m_inCell)
                return;
            if (!fromEntity && isSpace(ch)) {
                m_spaceAhead = !m_text.isEmpty() && !m_text.endsWith(u'\n');
                return;
            }
            if (m_spaceAhead)
                m_text += u' ';
            m_spaceAhead = false;
            m_text += ch;
            m_limits.checkLength(m_text.size(), m_row, m_cellColumn);
        }

        void addBreak()
        {
            if (!m_inCell)
                return;
            m_spaceAhead = false;
            m_text += u'\n';
            m_limits.checkLength(m_text.size(), m_row, m_cellColumn);
        }

        QStringView m_page;
        MemorySheet& m_sheet;
        SheetLimits& m_limits;
        size_t m_nextCheck = 0;
        int m_depth = 0;
        int m_row = 0;
        int m_column = 1;
        int m_cellColumn = 1;
        bool m_inRow = false;
        bool m_inCell = false;
        bool m_spaceAhead = false;
        QString m_text;
        // For each column, the last row a cell spanning rows covers it to.
        std::vector<int> m_coveredUntil;
    };

} // namespace

std::unique_ptr<Workbook> readHtmlTable(const QString& path, size_t memoryLimit)
{
    const FileBytes file(path);
    // The page is decoded whole: it must fit twice over, as bytes and as text.
    if (quint64(file.bytes().size()) * 3 > memoryLimit)
        throw WorkbookError(tooLargeMessage(path, QFileInfo(path).fileName()));
    qsizetype markBytes = 0;
    TextEncoding encoding = textEncoding(file.bytes(), markBytes);
    if (markBytes == 0) {
        if (const auto declared = declaredEncoding(file.bytes()))
            encoding = *declared;
    }
    const QString page = TextFileDecoder(file.bytes().sliced(markBytes), encoding).all();

    auto workbook = std::make_unique<MemoryWorkbook>();
    MemorySheet& sheet = workbook->addSheet(QFileInfo(path).completeBaseName());
    // A page has no sheet names: its table answers to any, as a CSV file's rows do.
    workbook->answerToAnyName();
    SheetLimits limits(path, memoryLimit);
    TableReader(page, sheet, limits).read();
    limits.checkMemory(sheet, sheet.usedRange().lastRow);
    return workbook;
}

} // namespace office::detail
