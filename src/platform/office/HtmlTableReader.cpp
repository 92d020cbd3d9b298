// A web page as web back-ends send it named .xls, laid out as a spreadsheet program lays it out:
// every table in order, one under the other; the text outside the tables as rows of its own (a
// paragraph, heading or list item set off by an empty row, a <br> ending a row); a table inside a
// cell spread over cells of its own, its column and row as wide and tall as it needs. Each <td>
// or <th> is a cell showing its text as the page shows it (runs of white space as one space,
// entities undone), a cell spanning columns or rows keeping the cells it covers empty.
//
// The page is decoded and read a piece at a time, one character after the other, so that a large
// page costs what it holds and is refused as soon as that passes what is allowed. A table's rows go
// into the sheet as they are read, a few thousand cells at a time, while nothing further down can
// move them: a table holding no table (whose columns are one cell wide each), between rows no cell
// spans. Should the page then put something where it moves the rows gone (a table inside the
// table, text above its grid), the page is read again, each table held until it ends.

#include "platform/office/MemoryWorkbook.h"
#include "platform/office/SheetLimits.h"
#include "platform/office/TextFileDecoder.h"

#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <algorithm>
#include <deque>
#include <numeric>
#include <variant>
#include <vector>

namespace office::detail {

namespace {

    // The encoding a page names in its first bytes: <meta charset="gbk"> or
    // <meta http-equiv="Content-Type" content="text/html; charset=gb2312">. UTF-8 and GBK pages go
    // through the text decoder; any other a page names through Qt's decoder of that name, Latin-1
    // read as Windows-1252, as browsers and spreadsheet programs read it.
    using PageEncoding = std::variant<TextEncoding, QByteArray>;

    // Whether an encoding reads ASCII bytes as the ASCII characters they are.
    bool readsAscii(const QByteArray& name)
    {
        const QByteArrayView probe = "<meta charset=\"Az09\">";
        QStringDecoder decoder(name.constData());
        return QString(decoder.decode(probe)) == QLatin1StringView(probe);
    }

    std::optional<PageEncoding> declaredEncoding(QByteArrayView bytes)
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
            const QByteArray name = head.sliced(start, end - start);
            if (const auto named = encodingNamed(name))
                return *named;
            if (name == "iso-8859-1" || name == "latin1" || name == "iso8859-1" || name == "us-ascii")
                return QByteArray("windows-1252");
            // The page's bytes were read this far as ASCII, which UTF-16, UTF-32 and EBCDIC do not
            // hold: a page naming one of them is read as UTF-8, as browsers read it.
            if (name.startsWith("utf-16") || name.startsWith("utf-32") || name.startsWith("ucs-")
                || name.startsWith("utf16") || name.startsWith("utf32") || name.contains("ebcdic"))
                return TextEncoding::Utf8;
            if (!name.isEmpty() && QStringDecoder(name.constData()).isValid())
                return readsAscii(name) ? PageEncoding(name) : PageEncoding(TextEncoding::Utf8);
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

    // Whether a <br>'s attributes keep the line after it in the same cell:
    // style='mso-data-placement:same-cell', as the spreadsheet program saves a cell of two lines.
    bool breaksInsideCell(QStringView attributes)
    {
        QString style = attributes.toString().toLower();
        style.removeIf([](QChar ch) { return ch.isSpace(); });
        return style.contains(QLatin1StringView("mso-data-placement:same-cell"));
    }

    bool isAsciiLetter(QChar ch) { return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z'); }

    // A letter or digit of a tag's name in lower case.
    QChar asciiLower(QChar ch) { return ch >= u'A' && ch <= u'Z' ? QChar(ch.unicode() + 32) : ch; }

    bool isSpace(QChar ch) { return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'\f'; }

    // The number an attribute such as colspan="3" gives, kept within what the page's own rules
    // allow; 1 when the tag has none.
    int spanOf(QStringView attributes, QStringView attribute, int most)
    {
        if (!attributes.contains(u"span", Qt::CaseInsensitive))
            return 1;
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

    // What an element does to the layout. A paragraph (and a heading, a list and its items) is set
    // off by an empty row before and after it; a hidden element's content is not shown as text.
    enum class Element { Other, Table, Row, Cell, Caption, Break, Paragraph, Hidden };

    Element elementOf(const QString& name)
    {
        // The tags of a table's rows and cells, which most of a large page is, without a look-up.
        if (name.size() == 2 && name[0] == u't') {
            if (name[1] == u'd' || name[1] == u'h')
                return Element::Cell;
            if (name[1] == u'r')
                return Element::Row;
        }
        static const QHash<QString, Element> elements {
            { QStringLiteral("table"), Element::Table },
            { QStringLiteral("tr"), Element::Row },
            { QStringLiteral("td"), Element::Cell },
            { QStringLiteral("th"), Element::Cell },
            { QStringLiteral("caption"), Element::Caption },
            { QStringLiteral("br"), Element::Break },
            { QStringLiteral("p"), Element::Paragraph },
            { QStringLiteral("h1"), Element::Paragraph },
            { QStringLiteral("h2"), Element::Paragraph },
            { QStringLiteral("h3"), Element::Paragraph },
            { QStringLiteral("h4"), Element::Paragraph },
            { QStringLiteral("h5"), Element::Paragraph },
            { QStringLiteral("h6"), Element::Paragraph },
            { QStringLiteral("ul"), Element::Paragraph },
            { QStringLiteral("ol"), Element::Paragraph },
            { QStringLiteral("li"), Element::Paragraph },
            { QStringLiteral("dl"), Element::Paragraph },
            { QStringLiteral("dt"), Element::Paragraph },
            { QStringLiteral("dd"), Element::Paragraph },
            { QStringLiteral("script"), Element::Hidden },
            { QStringLiteral("style"), Element::Hidden },
            { QStringLiteral("title"), Element::Hidden },
            { QStringLiteral("textarea"), Element::Hidden },
            { QStringLiteral("select"), Element::Hidden },
        };
        return elements.value(name, Element::Other);
    }

    constexpr quint32 None = 0xFFFFFFFF;
    // What of a tag's attributes is kept: the spans are near its name.
    constexpr qsizetype MaxAttributeCharacters = 4096;
    // The longest entity name read: "&hellip;" and "&#x10FFFF;" are far shorter.
    constexpr qsizetype MaxEntityCharacters = 11;

    // One line of a block of lines (the page's, a cell's, the rows above a table's grid): a text,
    // empty for an empty row, or a table.
    struct Line {
        quint32 next = None;
        quint32 table = None;
        quint32 textStart = 0;
        quint32 textLength = 0;
    };

    // Lines one under the other, and what is being written into them.
    struct Block {
        quint32 first = None;
        quint32 last = None;
        qsizetype lineStart = -1; // where the open line's text starts; -1 when none is open
        bool spaceAhead = false;
        bool blankAhead = false; // a paragraph ended or began: an empty row before what comes next
        bool any = false; // something shown so far
    };

    struct Cell {
        int row = 0; // of the table's grid, from 0
        int column = 0;
        int rows = 1;
        int columns = 1;
        Block block;
    };

    struct Table {
        Block head; // a caption, and text the page puts inside the table but outside any cell
        std::vector<Cell> cells;
        int rows = 0;
        int column = 0; // where the next cell of the row goes
        bool inRow = false;
        bool inCell = false;
        bool inCaption = false;
        // For each column, the last row a cell spanning rows covers it to.
        std::vector<int> coveredUntil;
        // Known once the table has ended.
        qint64 height = 0;
        qint64 width = 0;
        // Where its first cell goes on the sheet, 1-based; known when the tables around it are
        // placed.
        qint64 top = 0;
        qint64 left = 0;
        // Of the outermost table, the one whose rows go into the sheet early: a table has been
        // started inside it, so its columns may widen until it ends. Only it is marked, so that a
        // table nested a hundred thousand deep costs as much as its depth, not its square.
        bool holdsTables = false;
        // The last row of the grid a cell spanning rows reaches down to, from 0.
        int spannedTo = -1;
        // The rows of the grid gone into the sheet already, and the sheet's rows they and the
        // rows above the grid take from `top`.
        int rowsPlaced = 0;
        qint64 heightPlaced = 0;
    };

    // Thrown when the page puts something where it moves rows already in the sheet: the page is
    // read again, without rows going into the sheet before their table ends.
    struct ReadAgain { };

    class PageReader {
    public:
        // `placeEarly`: a table's rows go into the sheet before the table ends where nothing
        // seen so far can move them; ReadAgain is thrown when something further down would.
        PageReader(MemorySheet& sheet, SheetLimits& limits, quint64 fileBytes, bool placeEarly)
            : m_sheet(sheet)
            , m_limits(limits)
            , m_fileBytes(fileBytes)
            , m_placeEarly(placeEarly)
        {
        }

        // The next piece of the page's text, `bytesRead` of the file's bytes decoded so far.
        void read(QStringView piece, quint64 bytesRead)
        {
            m_bytesRead = bytesRead;
            const qsizetype size = piece.size();
            for (qsizetype i = 0; i < size;) {
                // A run of text that neither opens a tag or an entity nor holds white space goes
                // into its line at once: most of a page's characters are such runs.
                if (m_state == State::Text) {
                    qsizetype end = i;
                    while (end < size && piece[end] != u'<' && piece[end] != u'&' && !isSpace(piece[end]))
                        ++end;
                    if (end > i) {
                        textRun(piece.sliced(i, end - i));
                        i = end;
                        continue;
                    }
                }
                step(piece[i]);
                ++i;
            }
        }

        void finish()
        {
            switch (m_state) {
            case State::Entity:
                flushEntity();
                break;
            case State::TagOpen:
                text(u'<');
                break;
            default:
                break;
            }
            while (!m_open.empty())
                endTable();
            endLine(m_page);
            placeLines(m_page, m_nextRow, 1);
            flush();
        }

    private:
        enum class State { Text, TagOpen, TagName, Attributes, Bogus, Comment, Hidden, Entity };

        // One character of the page, as a browser's reader takes it.
        void step(QChar ch)
        {
            switch (m_state) {
            case State::Text:
                if (ch == u'<') {
                    m_state = State::TagOpen;
                } else if (ch == u'&') {
                    m_entity.clear();
                    m_state = State::Entity;
                } else {
                    text(ch);
                }
                return;
            case State::Entity:
                if (ch == u';') {
                    const QString character = m_entity.isEmpty() ? QString() : entityText(m_entity);
                    m_state = State::Text;
                    if (character.isEmpty()) {
                        flushEntity();
                        text(ch);
                    } else {
                        for (const QChar unit : character)
                            text(unit, true);
                    }
                } else if ((ch.isLetterOrNumber() || ch == u'#') && m_entity.size() < MaxEntityCharacters) {
                    m_entity += ch;
                } else {
                    flushEntity();
                    step(ch);
                }
                return;
            case State::TagOpen:
                m_closing = false;
                m_name.clear();
                m_attributes.clear();
                m_quote = QChar();
                m_afterEquals = false;
                if (ch == u'/') {
                    m_closing = true;
                    m_state = State::TagName;
                } else if (ch == u'!') {
                    m_marker = 0;
                    m_state = State::Comment;
                } else if (ch == u'?') {
                    m_state = State::Bogus;
                } else if (isAsciiLetter(ch)) {
                    m_name += asciiLower(ch);
                    m_state = State::TagName;
                } else { // a "<" that opens no tag is text
                    m_state = State::Text;
                    text(u'<');
                    step(ch);
                }
                return;
            case State::TagName:
                if (isAsciiLetter(ch) || (ch >= u'0' && ch <= u'9')) {
                    if (m_name.size() < 16)
                        m_name += asciiLower(ch);
                } else if (m_name.isEmpty()) {
                    m_state = ch == u'>' ? State::Text : State::Bogus; // "</>", "</ x>"
                } else {
                    m_state = State::Attributes;
                    step(ch);
                }
                return;
            case State::Attributes:
                if (!m_quote.isNull()) {
                    if (ch == m_quote)
                        m_quote = QChar();
                } else if (ch == u'>') {
                    m_state = State::Text;
                    tag();
                    return;
                } else if (m_afterEquals && (ch == u'"' || ch == u'\'')) {
                    m_quote = ch;
                }
                if (!isSpace(ch))
                    m_afterEquals = ch == u'=';
                if (m_attributes.size() < MaxAttributeCharacters)
                    m_attributes += ch;
                return;
            case State::Bogus: // <!DOCTYPE …>, <?xml …?>, </ …>
                if (ch == u'>')
                    m_state = State::Text;
                return;
            case State::Comment:
                // "<!--" opens a comment that "-->" ends; any other "<!" is a declaration.
                if (m_marker < 2) {
                    if (ch == u'-') {
                        ++m_marker;
                    } else {
                        m_state = State::Bogus;
                        step(ch);
                    }
                } else if (ch == u'-') {
                    m_marker = std::min(m_marker + 1, 4);
                } else if (ch == u'>' && m_marker >= 4) {
                    m_state = State::Text;
                } else {
                    m_marker = 2;
                }
                return;
            case State::Hidden:
                // Passed over up to "</name".
                if (m_hiddenMatched < m_hiddenEnd.size() && ch.toLower() == m_hiddenEnd[m_hiddenMatched]) {
                    if (++m_hiddenMatched == m_hiddenEnd.size()) {
                        m_closing = true;
                        m_name = m_hiddenEnd.sliced(2);
                        m_attributes.clear();
                        m_quote = QChar();
                        m_afterEquals = false;
                        m_state = State::Attributes;
                    }
                } else {
                    m_hiddenMatched = ch == u'<' ? 1 : 0;
                }
                return;
            }
        }

        void flushEntity()
        {
            m_state = State::Text;
            text(u'&');
            for (const QChar ch : std::as_const(m_entity))
                text(ch);
        }

        // What a tag does to the layout.
        void tag()
        {
            const Element element = elementOf(m_name);
            switch (element) {
            case Element::Other:
                return;
            case Element::Hidden:
                if (!m_closing) {
                    m_hiddenEnd = QStringLiteral("</") + m_name;
                    m_hiddenMatched = 0;
                    m_state = State::Hidden;
                }
                return;
            case Element::Table:
                if (!m_closing)
                    startTable();
                else if (!m_open.empty())
                    endTable();
                return;
            case Element::Break:
                // The spreadsheet program writes a line break inside a cell so; any other <br>
                // ends the row, as LibreOffice lays the page out.
                if (breaksInsideCell(m_attributes))
                    text(u'\n', true);
                else
                    lineBreak(block());
                return;
            case Element::Paragraph: {
                Block& into = block();
                endLine(into);
                into.blankAhead = true;
                return;
            }
            default:
                break;
            }
            if (m_open.empty())
                return;
            Table& table = m_tables[m_open.back()];
            endCell(table);
            if (element == Element::Caption) {
                endLine(table.head);
                table.inCaption = !m_closing;
            } else if (element == Element::Row) {
                table.inRow = false;
                if (!m_closing)
                    startRow(table);
            } else if (!m_closing) {
                startCell(table, spanOf(m_attributes, u"colspan", 1000), spanOf(m_attributes, u"rowspan", 65534));
            }
        }

        // Where text goes now: the open cell of the innermost table, else the rows above its grid,
        // else the page.
        Block& block()
        {
            if (m_open.empty())
                return m_page;
            Table& table = m_tables[m_open.back()];
            return table.inCell ? table.cells.back().block : table.head;
        }

        // White space runs show as one space, and none at a line's start or end; a no-break space
        // from an entity stays as it is.
        void text(QChar ch, bool fromEntity = false)
        {
            Block& into = block();
            if (!fromEntity && isSpace(ch)) {
                into.spaceAhead = into.lineStart >= 0;
                return;
            }
            if (into.lineStart < 0) {
                mayWrite(into);
                if (into.blankAhead && into.any)
                    addLine(into, None, m_text.size(), 0);
                into.blankAhead = false;
                into.lineStart = m_text.size();
            } else if (into.spaceAhead && ch != u'\n' && m_text.back() != u'\n') {
                // No space at either side of a line break inside a cell.
                m_text += u' ';
            }
            into.spaceAhead = false;
            m_text += ch;
            const qsizetype length = m_text.size() - into.lineStart;
            if (length > MaxCellCharacters)
                m_limits.checkLength(length, int(std::min<qint64>(m_nextRow, MaxRows)), 1);
            if (m_text.size() >= m_nextCheck)
                checkMemory();
        }

        // Characters none of which is white space, as text() takes them one by one.
        void textRun(QStringView run)
        {
            text(run.front());
            if (run.size() == 1)
                return;
            m_text += run.sliced(1);
            const qsizetype length = m_text.size() - block().lineStart;
            if (length > MaxCellCharacters)
                m_limits.checkLength(length, int(std::min<qint64>(m_nextRow, MaxRows)), 1);
            if (m_text.size() >= m_nextCheck)
                checkMemory();
        }

        void addLine(Block& into, quint32 table, qsizetype textStart, qsizetype textLength)
        {
            if (m_lines.size() >= None)
                throw std::bad_alloc();
            const auto index = quint32(m_lines.size());
            m_lines.push_back(Line { None, table, quint32(textStart), quint32(textLength) });
            if (into.last == None)
                into.first = index;
            else
                m_lines[into.last].next = index;
            into.last = index;
            into.any = true;
            if (m_lines.size() % 16384 == 0)
                checkMemory();
        }

        void endLine(Block& into)
        {
            if (into.lineStart < 0)
                return;
            addLine(into, None, into.lineStart, m_text.size() - into.lineStart);
            into.lineStart = -1;
            into.spaceAhead = false;
        }

        // A <br> ends the line, an empty one too.
        void lineBreak(Block& into)
        {
            mayWrite(into);
            if (into.lineStart < 0)
                into.lineStart = m_text.size();
            endLine(into);
            into.blankAhead = false;
        }

        // A line written above the grid of a table whose rows are in the sheet already would move
        // them down.
        void mayWrite(const Block& into)
        {
            if (!m_open.empty() && m_tables[m_open.back()].rowsPlaced > 0 && &into == &m_tables[m_open.back()].head)
                throw ReadAgain {};
        }

        void startTable()
        {
            if (!m_open.empty()) {
                // A table inside one whose rows are in the sheet could widen their columns.
                if (m_tables[m_open.front()].rowsPlaced > 0)
                    throw ReadAgain {};
                m_tables[m_open.front()].holdsTables = true;
                Table& outer = m_tables[m_open.back()];
                if (!outer.inCell && !outer.inCaption)
                    startCell(outer, 1, 1);
            }
            if (m_tables.size() >= None)
                throw std::bad_alloc();
            const auto index = quint32(m_tables.size());
            Block& into = block();
            endLine(into);
            if (into.blankAhead && into.any)
                addLine(into, None, m_text.size(), 0);
            into.blankAhead = false;
            addLine(into, index, 0, 0);
            m_tables.emplace_back();
            m_open.push_back(index);
            if (m_tables.size() % 4096 == 0)
                checkMemory();
        }

        void startRow(Table& table)
        {
            placeEarly(table);
            ++table.rows;
            table.column = 0;
            table.inRow = true;
        }

        void startCell(Table& table, int columns, int rows)
        {
            if (!table.inRow)
                startRow(table);
            const int row = table.rows - 1;
            // Columns still covered by a cell of a row above spanning down are passed over.
            while (table.column < int(table.coveredUntil.size()) && table.coveredUntil[size_t(table.column)] >= row)
                ++table.column;
            if (table.column >= MaxColumns)
                m_limits.checkPlace(int(std::min<qint64>(m_nextRow, MaxRows)), MaxColumns + 1);
            if (rows > 1) {
                table.spannedTo = std::max(table.spannedTo, row + rows - 1);
                const size_t last = size_t(std::min(table.column + columns, MaxColumns + 1));
                if (table.coveredUntil.size() < last)
                    table.coveredUntil.resize(last, -1);
                for (size_t c = size_t(table.column); c < last; ++c)
                    table.coveredUntil[c] = row + rows - 1;
            }
            table.cells.push_back(Cell { row, table.column, rows, columns, Block {} });
            if (++m_cells % 16384 == 0)
                checkMemory();
            table.column = std::min(table.column + columns, MaxColumns + 1);
            table.inCell = true;
            table.inCaption = false;
        }

        void endCell(Table& table)
        {
            if (table.inCell)
                endLine(table.cells.back().block);
            else
                endLine(table.head);
            table.inCell = false;
        }

        void endTable()
        {
            Table& table = m_tables[m_open.back()];
            endCell(table);
            table.coveredUntil = {};
            m_open.pop_back();
            if (!m_open.empty())
                return;
            // The outermost table has ended: the tables in it are sized from the innermost out,
            // which come later in the list than the tables holding them, then placed from the
            // outermost in.
            for (size_t t = m_tables.size(); t-- > m_firstTable;)
                size(m_tables[t]);
            endLine(m_page);
            if (table.rowsPlaced > 0) // the page's lines above it are in the sheet
                m_nextRow = table.top + table.height;
            else
                placeLines(m_page, m_nextRow, 1);
            for (size_t t = m_firstTable; t < m_tables.size(); ++t)
                place(m_tables[t]);
            flush();
        }

        // At the start of a row of the outermost table, the rows read so far go into the sheet
        // when there are enough of them to be worth it and nothing read so far can move them: the
        // table holds no table, and no cell spans rows past them. The page's lines above the
        // table, and the lines above its grid, go with the first of them.
        void placeEarly(Table& table)
        {
            if (!m_placeEarly || m_open.size() != 1 || &table != &m_tables[m_open.front()] || table.holdsTables
                || table.spannedTo >= table.rows || table.rows == table.rowsPlaced
                || (table.cells.size() < PlaceCells && table.rows - table.rowsPlaced < PlaceRows
                    && m_text.size() < PlaceCharacters))
                return;
            size(table);
            if (table.rowsPlaced == 0) {
                endLine(m_page);
                placeLines(m_page, m_nextRow, 1);
                m_nextRow = table.top;
            }
            place(table);
            table.heightPlaced = table.height;
            table.rowsPlaced = table.rows;
            table.head = Block {};
            table.cells.clear();
            writePlaced();
        }

        // Rows and columns a block of lines takes; empty lines at its end take none.
        std::pair<qint64, qint64> extent(const Block& block) const
        {
            qint64 height = 0, shown = 0, width = 1;
            for (quint32 l = block.first; l != None; l = m_lines[l].next) {
                const Line& line = m_lines[l];
                if (line.table != None) {
                    height += m_tables[line.table].height;
                    width = std::max(width, m_tables[line.table].width);
                    shown = height;
                } else {
                    height += 1;
                    if (line.textLength > 0)
                        shown = height;
                }
            }
            return { shown, width };
        }

        // Each row of the grid as tall as its tallest cell, each column as wide as its widest; a
        // cell spanning several that needs more than they give widens the last of them.
        void size(Table& table)
        {
            // Row r's height at rows[r + 1], column c's width at columns[c + 1], added up into
            // their offsets from the grid's corner below.
            std::vector<qint64>& rows = m_rowOffsets;
            std::vector<qint64>& columns = m_columnOffsets;
            int columnCount = 0;
            for (const Cell& cell : table.cells)
                columnCount = std::max(columnCount, cell.column + cell.columns);
            // The rows in the sheet already count as one above the grid.
            const int first = table.rowsPlaced;
            rows.assign(size_t(table.rows - first) + 1, 1);
            columns.assign(size_t(columnCount) + 1, 1);
            rows[0] = columns[0] = 0;
            for (const bool spanning : { false, true }) {
                for (const Cell& cell : table.cells) {
                    if ((cell.rows > 1 || cell.columns > 1) != spanning)
                        continue;
                    const auto [height, width] = extent(cell.block);
                    const auto lastRow = size_t(std::min(cell.row + cell.rows, table.rows) - first);
                    qint64 tall = 0;
                    for (size_t r = size_t(cell.row - first) + 1; r <= lastRow; ++r)
                        tall += rows[r];
                    rows[lastRow] += std::max<qint64>(0, height - tall);
                    const auto lastColumn = size_t(cell.column) + size_t(cell.columns);
                    qint64 wide = 0;
                    for (size_t c = size_t(cell.column) + 1; c <= lastColumn; ++c)
                        wide += columns[c];
                    columns[lastColumn] += std::max<qint64>(0, width - wide);
                }
            }
            std::partial_sum(rows.begin(), rows.end(), rows.begin());
            std::partial_sum(columns.begin(), columns.end(), columns.begin());
            const auto [headHeight, headWidth] = extent(table.head);
            const qint64 above = headHeight + table.heightPlaced;
            table.height = above + rows.back();
            table.width = std::max(headWidth, columns.back());
            for (Cell& cell : table.cells) {
                cell.row = int(std::min<qint64>(above + rows[size_t(cell.row - first)], MaxRows + 1));
                cell.column = int(std::min<qint64>(columns[size_t(cell.column)], MaxColumns + 1));
            }
        }

        void place(const Table& table)
        {
            qint64 row = table.top;
            placeLines(table.head, row, table.left);
            for (const Cell& cell : table.cells) {
                row = table.top + cell.row;
                placeLines(cell.block, row, table.left + cell.column);
            }
        }

        // Gives each line of the block its row from `row` on, in column `column`; a table's rows
        // follow from its place.
        void placeLines(const Block& block, qint64& row, qint64 column)
        {
            for (quint32 l = block.first; l != None; l = m_lines[l].next) {
                const Line& line = m_lines[l];
                if (line.table != None) {
                    Table& table = m_tables[line.table];
                    table.top = row;
                    table.left = column;
                    row += table.height;
                } else {
                    if (line.textLength > 0)
                        m_placed.push_back(Placed { row, column, l });
                    ++row;
                }
            }
        }

        // The cells placed go into the sheet row by row, and what was held for them is let go.
        void flush()
        {
            writePlaced();
            m_tables.clear();
            m_firstTable = 0;
        }

        // The cells placed go into the sheet row by row, and the text and lines held for them are
        // let go: the page's lines are all placed, and the tables' that are still open are
        // their cells of rows not yet read.
        void writePlaced()
        {
            std::stable_sort(m_placed.begin(), m_placed.end(),
                [](const Placed& a, const Placed& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
            for (const Placed& placed : m_placed) {
                const int row = int(std::min<qint64>(placed.row, MaxRows + 1));
                const int column = int(std::min<qint64>(placed.column, MaxColumns + 1));
                m_limits.checkPlace(row, column);
                const Line& line = m_lines[placed.line];
                m_sheet.setCell(
                    row, column, QStringView(m_text).sliced(line.textStart, line.textLength), CellKind::Text);
                if (m_sheet.cellCount() >= m_nextSheetCheck) {
                    m_limits.checkMemory(m_sheet, row, m_bytesRead, m_fileBytes);
                    m_nextSheetCheck = m_sheet.cellCount() + 16384;
                }
            }
            m_placed.clear();
            m_page = Block { None, None, -1, false, m_page.blankAhead, m_page.any };
            m_lines.clear();
            m_cells = 0;
            // The room stays for the text to come.
            m_text.resize(0);
            m_nextCheck = CheckEvery;
        }

        // What the page's held lines and tables cost, with the sheet, against what is allowed.
        void checkMemory()
        {
            // A table's cells take up to twice their count, as their list grows by doubling.
            const size_t cells = m_cells * 2;
            const size_t held = size_t(m_text.capacity()) * sizeof(QChar) + m_lines.capacity() * sizeof(Line)
                + m_tables.size() * sizeof(Table) + cells * sizeof(Cell);
            m_limits.checkMemoryHolding(
                m_sheet, held, int(std::min<qint64>(m_nextRow, MaxRows)), m_bytesRead, m_fileBytes);
            m_nextCheck = m_text.size() + CheckEvery;
        }

        static constexpr qsizetype CheckEvery = 1 << 20;
        // Rows go into the sheet before their table ends once this many cells, rows or characters
        // are held.
        static constexpr size_t PlaceCells = 4096;
        static constexpr int PlaceRows = 1024;
        static constexpr qsizetype PlaceCharacters = 1 << 16;

        struct Placed {
            qint64 row;
            qint64 column;
            quint32 line;
        };

        MemorySheet& m_sheet;
        SheetLimits& m_limits;
        quint64 m_fileBytes;
        const bool m_placeEarly;
        quint64 m_bytesRead = 0;
        size_t m_nextSheetCheck = 0;
        qsizetype m_nextCheck = CheckEvery;

        // The tokenizer.
        State m_state = State::Text;
        QString m_entity;
        QString m_name;
        QString m_attributes;
        bool m_closing = false;
        QChar m_quote;
        bool m_afterEquals = false;
        int m_marker = 0;
        QString m_hiddenEnd;
        qsizetype m_hiddenMatched = 0;

        // The layout: the page's lines, and those of the tables not yet placed.
        Block m_page;
        qint64 m_nextRow = 1;
        QString m_text; // the text of every line held
        std::vector<Line> m_lines;
        // Tables stay where they are made: a page of a million tables does not move them all
        // each time the list grows.
        std::deque<Table> m_tables;
        size_t m_firstTable = 0;
        size_t m_cells = 0; // in the tables held
        std::vector<quint32> m_open; // the tables not yet ended, outermost first
        std::vector<Placed> m_placed;
        std::vector<qint64> m_rowOffsets;
        std::vector<qint64> m_columnOffsets;
    };

} // namespace

std::unique_ptr<Workbook> readHtmlTable(const QString& path, size_t memoryLimit)
{
    FileBytes file(path);
    const QByteArrayView bytes = file.bytes();
    // A byte-order mark decides, then the charset the page declares; only a page with neither has
    // its bytes looked through for the encoding they are in.
    qsizetype markBytes = 0;
    PageEncoding encoding = textEncoding(bytes.first(std::min<qsizetype>(bytes.size(), 3)), markBytes);
    if (markBytes == 0) {
        if (const auto declared = declaredEncoding(bytes))
            encoding = *declared;
        else
            encoding = textEncoding(file, markBytes);
    }

    // The page read once; `placeEarly` as PageReader takes it.
    const auto read = [&](bool placeEarly) {
        auto workbook = std::make_unique<MemoryWorkbook>();
        MemorySheet& sheet = workbook->addSheet(QFileInfo(path).completeBaseName());
        // A page has no sheet names: its tables answer to any, as a CSV file's rows do.
        workbook->answerToAnyName();
        SheetLimits limits(path, memoryLimit);
        PageReader reader(sheet, limits, quint64(bytes.size()), placeEarly);
        const QByteArrayView text = bytes.sliced(markBytes);
        QString piece;
        if (const auto* known = std::get_if<TextEncoding>(&encoding)) {
            TextFileDecoder decoder(text, *known);
            while (decoder.next(piece)) {
                reader.read(piece, quint64(markBytes + decoder.bytesRead()));
                file.release(markBytes + decoder.bytesRead());
            }
        } else {
            QStringDecoder decoder(std::get<QByteArray>(encoding).constData());
            constexpr qsizetype PieceBytes = 1 << 20;
            for (qsizetype at = 0; at < text.size(); at += PieceBytes) {
                const qsizetype end = std::min(at + PieceBytes, text.size());
                piece = decoder.decode(text.sliced(at, end - at));
                reader.read(piece, quint64(markBytes + end));
                file.release(markBytes + end);
            }
        }
        reader.finish();
        limits.checkMemory(sheet, sheet.usedRange().lastRow);
        return workbook;
    };
    try {
        return read(true);
    } catch (const ReadAgain&) {
        return read(false);
    }
}

} // namespace office::detail
