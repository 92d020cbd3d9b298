// The XML workbook of the 2003 kind (SpreadsheetML), as marketplaces and older back-ends send it
// named .xls: <Workbook> of <Worksheet ss:Name>, each a <Table> of <Row> and <Cell>, a row or cell
// placed by its ss:Index or after the one before it (a cell merged across ss:MergeAcross more
// columns covers them), its value in <Data ss:Type> (String, Number, DateTime, Boolean, Error).

#include "platform/office/MemoryWorkbook.h"
#include "platform/office/R1C1Formula.h"
#include "platform/office/SheetLimits.h"
#include "platform/office/WorkbookFile.h"
#include "platform/office/XmlPullReader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <functional>
#include <optional>
#include <utility>

namespace office::detail {

namespace {

    const QString SpreadsheetNamespace = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    const QString OfficeNamespace = QStringLiteral("urn:schemas-microsoft-com:office:office");
    const QString ExcelNamespace = QStringLiteral("urn:schemas-microsoft-com:office:excel");
    // The number a workbook's own formats take in the other workbooks' files: no built-in one.
    constexpr int CustomFormat = 164;

    // A DateTime as the serial of the 1900 date system ("2026-12-01T09:15:00.000"), or of the 1904
    // one, counted from 1904-01-01; false when it is none. The spreadsheet program counts
    // 1900-01-01 as day 1 and a 29 February 1900 that never was, so a day from 1 March 1900 on
    // counts from 1899-12-30 and one before from 1899-12-31: it writes a time of day alone as that
    // day 0, "1899-12-31T01:00:00" (in the 1904 system "1904-01-01T01:00:00").
    bool dateSerial(QStringView text, bool date1904, double& serial)
    {
        QDateTime moment = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
        if (!moment.isValid())
            moment = QDateTime::fromString(text.toString(), Qt::ISODate);
        if (!moment.isValid())
            return false;
        // The text carries no zone: its date and time are taken as written.
        const QDate start = date1904            ? QDate(1904, 1, 1)
            : moment.date() < QDate(1900, 3, 1) ? QDate(1899, 12, 31)
                                                : QDate(1899, 12, 30);
        serial = double(moment.date().toJulianDay() - start.toJulianDay())
            + moment.time().msecsSinceStartOfDay() / 86400000.0;
        return serial >= 0;
    }

    // The file is handed to the XML reader a piece at a time, so that what it holds at once is the
    // piece and the token it is reading, not the file.
    constexpr qint64 PieceBytes = 64 * 1024;
    // The most bytes a cell's text is written in: each of its characters as the longest character
    // reference ("&#1114111;"), with a piece to spare. A text token still unfinished past this is
    // longer than a cell holds.
    constexpr qint64 MaxCellTextBytes = MaxCellCharacters * 10 + PieceBytes;
    // No tag, comment or text between cells of a real file comes near this.
    constexpr qint64 MaxTokenBytes = 4 * 1024 * 1024;
    // The most worksheets read. Each costs little, but 200,000 empty ones (2.4 MB of file) take
    // seconds; no workbook a shop sends comes near this.
    constexpr int MostSheets = 65536;

    // XML allows no control character but the tab and the line breaks, not even written as a
    // character reference; the spreadsheet program writes them so all the same (CHAR(7) as
    // "&#7;", and its version for the Mac as the raw byte), and LibreOffice reads them. Such a
    // reference or byte reaches the XML reader as the stand-in U+FDD0 (a noncharacter: no text
    // holds it) followed by a letter, the control plus 0x40; a U+FDD0 the file holds itself as two
    // of them. The texts read are turned back by restored(). A byte below 0x20 is that control in
    // every encoding this rewriting is used for (UTF-8 and the single- and double-byte ones, whose
    // second bytes are 0x40 and above).
    class ControlReferences {
    public:
        // `utf8`: the file is UTF-8, so that its own U+FDD0 is told by its bytes; in the other
        // encodings it can only be written as a reference.
        explicit ControlReferences(bool utf8)
            : m_utf8(utf8)
        {
        }

        // The piece rewritten; what may be the start of a reference or of a U+FDD0 cut by the
        // piece's end waits for the next piece (`last`: there is none).
        QByteArray rewrite(const QByteArray& piece, bool last)
        {
            const QByteArray bytes = m_held + piece;
            m_held.clear();
            QByteArray out;
            out.reserve(bytes.size());
            qsizetype done = 0;
            for (qsizetype at = 0; at < bytes.size(); ++at) {
                const char ch = bytes[at];
                if (isControl(char32_t(uchar(ch)))) {
                    out += QByteArrayView(bytes).sliced(done, at - done);
                    out += StandInReference;
                    out += char(ch + 0x40);
                    done = at + 1;
                    continue;
                }
                if (ch != '&' && !(m_utf8 && ch == '\xEF'))
                    continue;
                const QByteArrayView rest = QByteArrayView(bytes).sliced(at);
                if (ch == '\xEF') {
                    if (rest.size() < 3 && !last && QByteArrayView(StandInUtf8).startsWith(rest)) {
                        out += QByteArrayView(bytes).sliced(done, at - done);
                        m_held = rest.toByteArray();
                        return out;
                    }
                    if (rest.startsWith(StandInUtf8)) {
                        out += QByteArrayView(bytes).sliced(done, at - done);
                        out += StandInReference;
                        out += StandInReference;
                        done = at + 3;
                        at += 2;
                    }
                    continue;
                }
                qsizetype end = 0;
                const char32_t code = reference(rest, end);
                if (end < 0) {
                    if (!last) {
                        out += QByteArrayView(bytes).sliced(done, at - done);
                        m_held = rest.toByteArray();
                        return out;
                    }
                    continue;
                }
                if (end == 0)
                    continue;
                if (isControl(code) || code == StandIn) {
                    out += QByteArrayView(bytes).sliced(done, at - done);
                    out += StandInReference;
                    if (code == StandIn)
                        out += StandInReference;
                    else
                        out += char(code + 0x40);
                    done = at + end;
                    at += end - 1;
                }
            }
            out += QByteArrayView(bytes).sliced(done);
            return out;
        }

        // A text read with its stand-ins turned back into the characters they stand for.
        static QString restored(const QString& text)
        {
            if (!text.contains(QChar(StandIn)))
                return text;
            QString out;
            out.reserve(text.size());
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text[i] != QChar(StandIn) || i + 1 == text.size()) {
                    out += text[i];
                    continue;
                }
                const char16_t next = text[++i].unicode();
                out += next == StandIn ? QChar(StandIn) : QChar(char16_t(next - 0x40));
            }
            return out;
        }

    private:
        static constexpr char16_t StandIn = 0xFDD0;
        static constexpr char StandInUtf8[] = "\xEF\xB7\x90";
        static constexpr char StandInReference[] = "&#xFDD0;";
        // The longest reference looked at: "&#x" or "&#" and eight digits, with the ";".
        static constexpr qsizetype LongestReference = 12;

        static bool isControl(char32_t code)
        {
            return code >= 1 && code < 0x20 && code != '\t' && code != '\n' && code != '\r';
        }

        // The character `text` starts with a reference to ("&#7;", "&#x1F;"), `end` its length; 0
        // when it is none, `end` -1 when the text ends before it is told.
        static char32_t reference(QByteArrayView text, qsizetype& end)
        {
            end = 0;
            qsizetype at = 1;
            if (at == text.size()) {
                end = -1;
                return 0;
            }
            if (text[at++] != '#')
                return 0;
            bool hex = false;
            if (at < text.size() && text[at] == 'x') {
                hex = true;
                ++at;
            }
            char32_t code = 0;
            const qsizetype digits = at;
            for (; at < text.size() && at < LongestReference; ++at) {
                const int digit = referenceDigit(text[at], hex);
                if (digit < 0)
                    break;
                code = code * (hex ? 16 : 10) + char32_t(digit);
            }
            if (at == text.size() && at < LongestReference) {
                end = -1;
                return 0;
            }
            if (at == digits || at == text.size() || text[at] != ';')
                return 0;
            end = at + 1;
            return code;
        }

        const bool m_utf8;
        QByteArray m_held;
    };

    class SpreadsheetXml {
    public:
        SpreadsheetXml(QIODevice& device, const QString& path, MemoryWorkbook& workbook, SheetLimits& limits)
            : m_device(device)
            , m_path(path)
            , m_workbook(workbook)
            , m_limits(limits)
        {
        }

        void read()
        {
            skipLeadingBlanks();
            m_workbook.keepFormulas(true);
            bool workbookSeen = false;
            for (QXmlStreamReader::TokenType token; (token = next()) != QXmlStreamReader::EndDocument;) {
                if (token == QXmlStreamReader::Invalid)
                    break;
                if (token != QXmlStreamReader::StartElement)
                    continue;
                if (!workbookSeen) {
                    if (!isSpreadsheet(u"Workbook"))
                        fail(QStringLiteral("不是XML工作簿"));
                    workbookSeen = true;
                } else if (m_xml.namespaceUri() == OfficeNamespace && m_xml.name() == u"Version") {
                    m_savedBySpreadsheet = true;
                } else if (m_xml.namespaceUri() == ExcelNamespace && m_xml.name() == u"Date1904") {
                    // Under <ExcelWorkbook>, ahead of the sheets, as the spreadsheet program writes it.
                    m_date1904 = true;
                    m_workbook.setDate1904(true);
                } else if (isSpreadsheet(u"NamedRange")) {
                    noteName();
                } else if (isSpreadsheet(u"Styles")) {
                    readStyles();
                } else if (isSpreadsheet(u"Worksheet")) {
                    readWorksheet();
                }
            }
            if (m_xml.hasError())
                fail(m_xml.errorString());
            if (!workbookSeen)
                fail(QStringLiteral("不是XML工作簿"));
        }

    private:
        // PHP pages often write a line break or blanks before the XML declaration; a spreadsheet
        // program reads such a file, so the blanks are passed over.
        void skipLeadingBlanks()
        {
            QByteArray head = m_device.peek(4096);
            if (!head.startsWith("\xFF\xFE") && !head.startsWith("\xFE\xFF") && !head.left(4).contains('\0'))
                m_controls.emplace(declaresUtf8(head));
            qsizetype mark = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
            qsizetype at = mark;
            while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n'))
                ++at;
            if (at > mark && at < head.size() && head[at] == '<')
                m_device.skip(at);
        }

        // Whether the declaration at the head of the file names UTF-8 or no encoding (which is
        // UTF-8).
        static bool declaresUtf8(const QByteArray& head)
        {
            const qsizetype start = head.indexOf("<?xml");
            const qsizetype end = head.indexOf("?>", start);
            if (start < 0 || end < 0)
                return true;
            const QByteArray declaration = head.sliced(start, end - start);
            qsizetype at = declaration.indexOf("encoding");
            if (at < 0)
                return true;
            at = declaration.indexOf('=', at);
            if (at < 0)
                return true;
            ++at;
            while (at < declaration.size() && declaration[at] == ' ')
                ++at;
            if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
                return true;
            const qsizetype close = declaration.indexOf(declaration[at], at + 1);
            const QByteArray name = declaration.sliced(at + 1, (close < 0 ? declaration.size() : close) - at - 1);
            return name.compare("UTF-8", Qt::CaseInsensitive) == 0 || name.compare("UTF8", Qt::CaseInsensitive) == 0;
        }

        // The next token, the file read on as the reader needs it. A token still unfinished after
        // more bytes than one of its kind takes in a real file is refused there, before the reader
        // has taken in the rest.
        QXmlStreamReader::TokenType next()
        {
            for (;;) {
                const QXmlStreamReader::TokenType token = m_xml.readNext();
                if (token != QXmlStreamReader::Invalid || m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError
                    || m_device.atEnd()) {
                    m_bytesSinceToken = 0;
                    // The XML reader keeps every open element: nesting a million deep costs it
                    // seconds and a hundred megabytes. Refused as the .xlsx reader refuses it.
                    if (token == QXmlStreamReader::StartElement && ++m_depth > MaxElementDepth)
                        fail(QStringLiteral("元素嵌套超过%1层").arg(MaxElementDepth));
                    if (token == QXmlStreamReader::EndElement)
                        --m_depth;
                    return token;
                }
                if (m_dataCell && m_bytesSinceToken > MaxCellTextBytes)
                    m_limits.checkLength(MaxCellCharacters + 1, m_dataCell->first, m_dataCell->second);
                if (m_bytesSinceToken > MaxTokenBytes)
                    fail(QStringLiteral("标记或文字太长"));
                const QByteArray piece = m_device.read(PieceBytes);
                if (piece.isEmpty())
                    return token;
                m_bytesSinceToken += piece.size();
                m_xml.addData(m_controls ? m_controls->rewrite(piece, m_device.atEnd()) : piece);
            }
        }

        // Qt's own walks read without next(), so their counterparts here.
        bool nextStartElement()
        {
            for (;;) {
                switch (next()) {
                case QXmlStreamReader::StartElement:
                    return true;
                case QXmlStreamReader::EndElement:
                case QXmlStreamReader::EndDocument:
                case QXmlStreamReader::Invalid:
                    return false;
                default:
                    break;
                }
            }
        }

        // Walks to the end of the element just started, however deep the file nests within it, by
        // counting the depth instead of a call per level; `characters` is handed the text met on
        // the way.
        void skipElement(const std::function<void(QStringView)>& characters = {})
        {
            for (int depth = 1; depth > 0;) {
                switch (next()) {
                case QXmlStreamReader::StartElement:
                    ++depth;
                    break;
                case QXmlStreamReader::EndElement:
                    --depth;
                    break;
                case QXmlStreamReader::Characters:
                case QXmlStreamReader::EntityReference:
                    if (characters)
                        characters(m_xml.text());
                    break;
                case QXmlStreamReader::EndDocument:
                case QXmlStreamReader::Invalid:
                    return;
                default:
                    break;
                }
            }
        }

        bool isSpreadsheet(QStringView name) const
        {
            return m_xml.namespaceUri() == SpreadsheetNamespace && m_xml.name() == name;
        }

        QStringView attribute(QStringView name) const
        {
            return m_xml.attributes().value(SpreadsheetNamespace, name.toString());
        }

        // A positive ss:Index or ss:MergeAcross; `otherwise` when the element has none.
        int number(QStringView name, int otherwise) const
        {
            const QStringView text = attribute(name);
            if (text.isEmpty())
                return otherwise;
            bool ok = false;
            const int value = text.toInt(&ok);
            if (!ok || value < 0)
                fail(QStringLiteral("%1“%2”无效").arg(name, text));
            return value;
        }

        [[noreturn]] void fail(const QString& what) const
        {
            QString where = m_place + QStringLiteral("第%1行").arg(m_xml.lineNumber());
            throw WorkbookError(damagedMessage(m_path, where, what));
        }

        // What each style's number format makes of a value, by the style's ss:ID: a date, a time
        // or a clock as for the other workbooks, or a number.
        void readStyles()
        {
            while (nextStartElement()) {
                if (!isSpreadsheet(u"Style")) {
                    skipElement();
                    continue;
                }
                // A style without an ID is no cell's: the cells without a style of their own are
                // filed under the empty name, and must not take its format.
                const QString id = attribute(u"ID").toString();
                while (nextStartElement()) {
                    if (isSpreadsheet(u"NumberFormat") && !id.isEmpty())
                        m_styleForms.insert(id, formOfNamed(attribute(u"Format").toString()));
                    skipElement();
                }
            }
        }

        // The copy LibreOffice calculates holds the cells and formulas, not the workbook's names: a
        // name a formula may use leaves LibreOffice the file to read. The names the spreadsheet
        // program gives a sheet's print titles and area, and its filter's range, are none a formula
        // uses.
        void noteName()
        {
            static const QStringList Own { QStringLiteral("Print_Titles"), QStringLiteral("Print_Area"),
                QStringLiteral("_FilterDatabase") };
            if (!Own.contains(attribute(u"Name").toString()))
                m_workbook.keepFormulas(false);
        }

        // The spreadsheet program names its common formats; the rest are format codes.
        static DateForm formOfNamed(const QString& format)
        {
            static const QStringList dates { QStringLiteral("Long Date"), QStringLiteral("Medium Date"),
                QStringLiteral("Short Date") };
            static const QStringList numbers { QStringLiteral("General"), QStringLiteral("General Number"),
                QStringLiteral("Currency"), QStringLiteral("Euro Currency"), QStringLiteral("Fixed"),
                QStringLiteral("Standard"), QStringLiteral("Percent"), QStringLiteral("Scientific"),
                QStringLiteral("Yes/No"), QStringLiteral("True/False"), QStringLiteral("On/Off") };
            if (dates.contains(format))
                return DateForm::Date;
            // The times as the shop's Chinese locale shows them.
            if (format == u"General Date")
                return DateForm::DateMinutes;
            if (format == u"Long Time")
                return DateForm::TwelveHourSecondsPadded;
            if (format == u"Medium Time")
                return DateForm::TwelveHourMinutes;
            if (format == u"Short Time")
                return DateForm::HoursMinutesOfDay;
            if (numbers.contains(format))
                return DateForm::None;
            return dateForm(CustomFormat, format);
        }

        void readWorksheet()
        {
            QString name = ControlReferences::restored(attribute(u"Name").toString());
            m_place.clear();
            if (++m_sheets > MostSheets)
                fail(QStringLiteral("工作表超过%1个").arg(MostSheets));
            if (name.isEmpty())
                name = QStringLiteral("Sheet%1").arg(m_sheets);
            MemorySheet& sheet = m_workbook.addSheet(name, m_date1904);
            m_place = QStringLiteral("工作表“%1” ").arg(name);
            m_limits.setSheetPlace(m_place);
            int row = 0;
            size_t nextCheck = 0;
            while (nextStartElement()) {
                if (isSpreadsheet(u"Names")) {
                    while (nextStartElement()) {
                        if (isSpreadsheet(u"NamedRange"))
                            noteName();
                        skipElement();
                    }
                    continue;
                }
                if (!isSpreadsheet(u"Table")) {
                    skipElement();
                    continue;
                }
                while (nextStartElement()) {
                    if (!isSpreadsheet(u"Row")) {
                        skipElement();
                        continue;
                    }
                    const int index = number(u"Index", row + 1);
                    if (index <= row)
                        fail(QStringLiteral("第%1行排在第%2行之后，行的顺序不对").arg(index).arg(row));
                    row = index;
                    m_limits.checkPlace(row, 1);
                    readRow(sheet, row);
                    if (sheet.cellCount() >= nextCheck) {
                        m_limits.checkMemory(sheet, row, quint64(m_device.pos()), quint64(m_device.size()));
                        nextCheck = sheet.cellCount() + 16384;
                    }
                }
            }
            m_limits.checkMemory(sheet, row);
            m_limits.sheetDone(sheet);
        }

        void readRow(MemorySheet& sheet, int row)
        {
            int column = 0;
            while (nextStartElement()) {
                if (!isSpreadsheet(u"Cell")) {
                    skipElement();
                    continue;
                }
                const int index = number(u"Index", column + 1);
                if (index <= column)
                    fail(QStringLiteral("单元格位置“%1”无效").arg(index));
                column = index;
                m_limits.checkPlace(row, column);
                const int across = number(u"MergeAcross", 0);
                const DateForm form = m_styleForms.value(attribute(u"StyleID").toString(), DateForm::None);
                const QString formulaText = ControlReferences::restored(attribute(u"Formula").toString());
                const bool formula = !formulaText.isEmpty();
                // An array formula is calculated otherwise than the same formula in a cell alone.
                if (formula && !attribute(u"ArrayRange").isEmpty())
                    m_workbook.keepFormulas(false);
                if (formula)
                    sheet.addFormula(row, column, a1Formula(formulaText, row, column));
                m_zeroNumber = false;
                bool data = false;
                while (nextStartElement()) {
                    if (isSpreadsheet(u"Data")) {
                        data = true;
                        readData(sheet, row, column, form);
                    } else {
                        skipElement();
                    }
                }
                if (formula && !(data && m_savedBySpreadsheet) && holdsPlaceholder(sheet, row, column, m_zeroNumber)) {
                    sheet.uncalculated().add(sheet.name(), row, column, true);
                    sheet.uncalculated().showBy(row, column, form);
                }
                column = int(std::min<qint64>(qint64(column) + across, MaxColumns + 1));
            }
        }

        // Programs that write this form without calculating leave a formula's <Data> out, or put a
        // 0 in it; a spreadsheet program calculates every formula on opening.
        // `zeroNumber`: the <Data> held the number 0, however the cell's style shows it ("0.00",
        // a date or a time: a library writes the same 0 under a column's date style).
        static bool holdsPlaceholder(const MemorySheet& sheet, int row, int column, bool zeroNumber)
        {
            return zeroNumber || sheet.cellKind(row, column) == CellKind::Empty;
        }

        // `form`: what the cell's style makes of a number or a date.
        void readData(MemorySheet& sheet, int row, int column, DateForm form)
        {
            const QString type = attribute(u"Type").toString();
            // Rich text keeps its characters in elements of its own within <Data>, nested as deep as
            // the file likes: they are walked one after the other, the depth counted, and the text
            // checked as it grows.
            QString text;
            m_dataCell = std::pair { row, column };
            skipElement([&](QStringView characters) {
                text += characters;
                m_limits.checkLength(text.size(), row, column);
            });
            m_dataCell.reset();
            if (m_xml.hasError())
                fail(m_xml.errorString());
            if (text.isEmpty())
                return;
            text = ControlReferences::restored(text);
            if (type == u"Number") {
                bool ok = false;
                const double value = QStringView(text).trimmed().toDouble(&ok);
                if (ok) {
                    m_zeroNumber = value == 0;
                    sheet.setFormattedNumber(row, column, value, form);
                    return;
                }
            } else if (type == u"DateTime") {
                double serial = 0;
                if (dateSerial(text, m_date1904, serial)) {
                    sheet.setFormattedNumber(row, column, serial, form == DateForm::None ? DateForm::Date : form);
                    return;
                }
            } else if (type == u"Boolean") {
                const QString value = text.trimmed();
                if (value == u"1" || value == u"0") {
                    sheet.setValue(row, column, value == u"1" ? 1 : 0, CellKind::Boolean);
                    return;
                }
            } else if (type == u"Error") {
                sheet.setCell(row, column, text, CellKind::Error);
                return;
            }
            sheet.setCell(row, column, text, CellKind::Text);
        }

        QIODevice& m_device;
        QXmlStreamReader m_xml;
        qint64 m_bytesSinceToken = 0;
        int m_depth = 0; // the elements open
        // The cell whose <Data> is being read.
        std::optional<std::pair<int, int>> m_dataCell;
        bool m_zeroNumber = false; // the cell being read held the number 0
        // The spreadsheet program gives its version among the document's properties, ahead of the
        // sheets, which scripts that copy its head leave out. What it writes in a formula's <Data>,
        // an empty text or a 0 too, is the result it calculated.
        bool m_savedBySpreadsheet = false;
        bool m_date1904 = false; // the workbook counts its dates from 1904
        int m_sheets = 0;
        QHash<QString, DateForm> m_styleForms;
        // Rewrites the file's control references; none for a file in UTF-16, where no byte is one.
        std::optional<ControlReferences> m_controls;
        const QString& m_path;
        MemoryWorkbook& m_workbook;
        SheetLimits& m_limits;
        QString m_place;
    };

} // namespace

bool opensSpreadsheetXml(QStringView head)
{
    // Past the declarations, comments and blanks before the first element.
    qsizetype at = 0;
    for (;;) {
        while (at < head.size() && head[at].isSpace())
            ++at;
        if (head.sliced(at).startsWith(u"<?")) {
            at = head.indexOf(u"?>", at);
        } else if (head.sliced(at).startsWith(u"<!--")) {
            at = head.indexOf(u"-->", at);
        } else if (head.sliced(at).startsWith(u"<!")) {
            at = head.indexOf(u'>', at);
        } else {
            break;
        }
        if (at < 0)
            return false;
        at = head.indexOf(u'>', at) + 1;
    }
    if (!head.sliced(at).startsWith(u'<'))
        return false;
    qsizetype end = at + 1;
    while (end < head.size() && !head[end].isSpace() && head[end] != u'>' && head[end] != u'/')
        ++end;
    const QStringView name = head.sliced(at + 1, end - at - 1);
    return (name == u"workbook" || name.endsWith(u":workbook"))
        && head.contains(u"urn:schemas-microsoft-com:office:spreadsheet");
}

std::unique_ptr<Workbook> readSpreadsheetXml(const QString& path, size_t memoryLimit)
{
    QFile file(openName(path));
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("无法打开文件：%1（%2）").arg(path, file.errorString()));
    auto workbook = std::make_unique<MemoryWorkbook>();
    SheetLimits limits(path, memoryLimit);
    SpreadsheetXml(file, path, *workbook, limits).read();
    return workbook;
}

} // namespace office::detail
