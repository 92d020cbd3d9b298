#include "platform/office/CellText.h"
#include "platform/office/MemoryWorkbook.h"
#include "platform/office/XlsxPackage.h"
#include "platform/office/XmlPullReader.h"

#include <QHash>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <future>
#include <new>
#include <optional>
#include <utility>

namespace office::detail {

namespace {

    using Token = XmlPullReader::Token;

    // UTF-8 takes at most three bytes for each character a cell holds (four for two).
    constexpr size_t MaxCellBytes = 3 * MaxCellCharacters;
    // What a text of the shared-string table costs besides its characters: where it ends in the
    // table, and the cell it is there for.
    constexpr size_t MinimumStringBytes = sizeof(quint32) + CellBytes;

    // How much of a streamed part is read before what it has cost is taken for what all of it will
    // cost, and again between such checks.
    constexpr quint64 SampleBytes = 4 << 20;

    template <typename Number> bool parseNumber(std::string_view text, Number& number);
    QString textOf(std::string_view utf8);

    // For each cell format (the s attribute of a cell), how it shows a number: as a number, a date,
    // a time of day or a duration. The part is read
    // as it is inflated: workbooks with tens of thousands of formats are real (spreadsheet programs
    // pile them up), and a tree of them would cost many times their XML.
    std::vector<DateForm> readDateForms(const ZipReader& zip, const WorkbookParts& parts, const QString& fileName)
    {
        // Spreadsheet programs keep at most 64,000 cell formats.
        constexpr size_t MostFormats = 1 << 20;
        std::vector<DateForm> dateForms;
        const QString path = parts.stylesPath.isEmpty() ? QStringLiteral("xl/styles.xml") : parts.stylesPath;
        const auto stream = zip.stream(path);
        if (!stream)
            return dateForms;
        QHash<int, QString> customFormats;
        // How each number format shows a number, decided once: a million cell formats may share
        // one format of megabytes.
        QHash<int, DateForm> dateFormats;
        try {
            XmlPullReader xml(*stream);
            bool inFormats = false, inCellFormats = false;
            for (Token token; (token = xml.next()) != Token::EndOfDocument;) {
                if (token == Token::EndElement) {
                    if (xml.depth() == 2)
                        inFormats = inCellFormats = false;
                    continue;
                }
                if (token != Token::StartElement)
                    continue;
                const std::string_view name = xml.name();
                if (xml.depth() == 2) {
                    inFormats = sameName(name, "numFmts");
                    inCellFormats = sameName(name, "cellXfs");
                } else if (xml.depth() == 3 && inFormats && sameName(name, "numFmt")) {
                    int id = -1;
                    parseNumber(xml.attribute("numFmtId"), id);
                    std::string code;
                    XmlPullReader::decodeAttribute(xml.attribute("formatCode"), code);
                    customFormats.insert(id, textOf(code));
                    dateFormats.remove(id);
                } else if (xml.depth() == 3 && inCellFormats && sameName(name, "xf")) {
                    int id = 0;
                    parseNumber(xml.attribute("numFmtId"), id);
                    auto known = dateFormats.constFind(id);
                    if (known == dateFormats.constEnd())
                        known = dateFormats.insert(id, dateForm(id, customFormats.value(id)));
                    dateForms.push_back(*known);
                    if (dateForms.size() > MostFormats)
                        throw WorkbookError(damagedMessage(fileName, path, QStringLiteral("单元格格式太多")));
                }
            }
        } catch (const XmlSyntaxError& error) {
            throw WorkbookError(damagedMessage(fileName, path, error.description()));
        } catch (const std::bad_alloc&) {
            throw WorkbookError(tooLargeMessage(fileName, path));
        }
        return dateForms;
    }

    template <typename Number> bool parseNumber(std::string_view text, Number& number)
    {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n'))
            text.remove_suffix(1);
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), number);
        return !text.empty() && parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
    }

    QString textOf(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

    // The text of a string item; the escapes are looked for in the bytes, where it is cheap.
    QString itemText(std::string_view utf8)
    {
        QString text = textOf(utf8);
        return utf8.find("_x") == std::string::npos ? text : decodeEscapes(text);
    }

    QString cellName(int row, int column) { return columnLetters(column) + QString::number(row); }

    // What the reader has used of the memory it may use, across the shared strings and sheets.
    struct MemoryUse {
        size_t limit;
        size_t done = 0; // shared strings and the sheets read before
        // The most a sheet was foreseen to cost, with what was read before it.
        long double largestProjection = 0;
    };

    // A sheet that holds a cell takes a block of cells at least: before sheet `next` is read, the
    // sheets after it are charged that, so that a workbook of more sheets than memory holds is
    // refused at once, not after reading thousands of them.
    void chargeSheetsToCome(const WorkbookParts& parts, size_t next, const MemoryUse& memory, const QString& fileName)
    {
        const size_t toCome = parts.sheets.size() - next - 1;
        if (memory.done + toCome * FirstBlockBytes > memory.limit)
            throw WorkbookError(tooLargeMessage(fileName, QStringLiteral("共%1个工作表").arg(parts.sheets.size())));
    }

    // Shared strings: <sst><si> with its own <t>, or the <t> of each rich-text run <r>; the
    // phonetic runs <rPh> are left out.
    std::shared_ptr<SharedStrings> readSharedStrings(
        const ZipReader& zip, const WorkbookParts& parts, const QString& fileName, MemoryUse& memory)
    {
        auto strings = std::make_shared<SharedStrings>();
        QString path = parts.sharedStringsPath;
        if (path.isEmpty() && zip.contains(QStringLiteral("xl/sharedStrings.xml")))
            path = QStringLiteral("xl/sharedStrings.xml");
        if (path.isEmpty())
            return strings;
        const auto stream = zip.stream(path);
        if (!stream)
            return strings;
        const auto where = [&] { return QStringLiteral("%1 第%2条").arg(path).arg(strings->size() + 1); };
        // The rest of the part costs what the part has cost so far, in proportion to its inflated
        // bytes: a table that goes on as it began and will not fit is refused once a few megabytes
        // of it show that, not after a gigabyte has been read to reach the budget.
        quint64 nextSample = SampleBytes;
        const auto fits = [&](size_t cost) {
            const quint64 read = stream->bytesRead();
            if (read < nextSample || stream->size() <= read)
                return true;
            nextSample = read + SampleBytes;
            const long double projected = static_cast<long double>(cost) * stream->size() / read;
            return memory.done + projected <= memory.limit;
        };
        try {
            XmlPullReader xml(*stream);
            std::string text;
            bool inItem = false, inRun = false, collecting = false;
            for (Token token; (token = xml.next()) != Token::EndOfDocument;) {
                if (token == Token::Text) {
                    if (collecting) {
                        xml.appendText(text);
                        if (text.size() > MaxCellBytes)
                            throw WorkbookError(damagedMessage(fileName, where(), tooLongText()));
                    }
                } else if (token == Token::StartElement) {
                    const int depth = xml.depth();
                    const std::string_view name = xml.name();
                    if (depth == 1 && sameName(name, "sst")) {
                        // The table says how many texts it holds: one that could not fit is
                        // refused before a single text is read.
                        size_t count = 0;
                        if (parseNumber(xml.attribute("uniqueCount"), count)) {
                            if (count > (memory.limit - std::min(memory.limit, memory.done)) / MinimumStringBytes)
                                throw WorkbookError(tooLargeMessage(fileName, path));
                            strings->reserve(count);
                        }
                    } else if (depth == 2 && sameName(name, "si")) {
                        inItem = true;
                        text.clear();
                    } else if (inItem && depth == 3 && sameName(name, "r")) {
                        inRun = true;
                    } else if (inItem && sameName(name, "t") && (depth == 3 || (depth == 4 && inRun))) {
                        collecting = true;
                    }
                } else {
                    const int depth = xml.depth();
                    if (collecting && sameName(xml.name(), "t")) {
                        collecting = false;
                    } else if (depth == 3 && inRun) {
                        inRun = false;
                    } else if (depth == 2 && inItem) {
                        inItem = false;
                        // Most texts have no escapes and go from the bytes straight into the table.
                        bool kept = false;
                        if (text.find("_x") == std::string::npos) {
                            if (text.size() > MaxCellCharacters && textOf(text).size() > MaxCellCharacters)
                                throw WorkbookError(damagedMessage(fileName, where(), tooLongText()));
                            kept = strings->appendUtf8(text);
                        } else {
                            const QString item = itemText(text);
                            if (item.size() > MaxCellCharacters)
                                throw WorkbookError(damagedMessage(fileName, where(), tooLongText()));
                            kept = strings->append(item);
                        }
                        // Each text is charged as it is kept, with the cell it will fill.
                        const size_t cost = strings->memoryBytes() + strings->size() * CellBytes;
                        if (!kept || memory.done + cost > memory.limit
                            || !fits(strings->usedBytes() + strings->size() * CellBytes))
                            throw WorkbookError(tooLargeMessage(fileName, where()));
                    }
                }
            }
        } catch (const XmlSyntaxError& error) {
            throw WorkbookError(damagedMessage(fileName, where(), error.description()));
        } catch (const std::bad_alloc&) {
            throw WorkbookError(tooLargeMessage(fileName, where()));
        }
        memory.done += strings->memoryBytes() + strings->size() * CellBytes;
        return strings;
    }

    enum class ValueType { Number, Shared, Inline, Formula, Boolean, Error, IsoDate };

    ValueType valueType(std::string_view t)
    {
        if (t == "s")
            return ValueType::Shared;
        if (t == "inlineStr")
            return ValueType::Inline;
        if (t == "str")
            return ValueType::Formula;
        if (t == "b")
            return ValueType::Boolean;
        if (t == "e")
            return ValueType::Error;
        if (t == "d")
            return ValueType::IsoDate;
        return ValueType::Number;
    }

    // Reads one sheet part as it is inflated: rows of cells into the sheet, nothing else kept.
    class SheetReader {
    public:
        // Without `sharedStrings` (the table being read beside the sheet), a shared-string number
        // is kept unchecked, and the largest one is told by largestSharedIndex().
        // Formula cells whose results the file does not hold are counted into the sheet's
        // uncalculated formulas; with `calculateOnLoad` every formula cell is. While `keepFormulas`
        // holds, every formula is kept in the sheet for the copy LibreOffice calculates; it is
        // cleared where the sheet holds what that copy would not (keepFormula()). `readOtherwise`
        // is set by a cell LibreOffice reads otherwise than the program (earlyDate()).
        SheetReader(const QString& fileName, const SheetPart& part, const SharedStrings* sharedStrings,
            const std::vector<DateForm>& dateForms, MemoryUse& memory, MemorySheet& sheet, bool calculateOnLoad,
            bool& keepFormulas, bool& readOtherwise)
            : m_fileName(fileName)
            , m_part(part)
            , m_sharedStrings(sharedStrings)
            , m_dateForms(dateForms)
            , m_memory(memory)
            , m_sheet(sheet)
            , m_calculateOnLoad(calculateOnLoad)
            , m_keepFormulas(keepFormulas)
            , m_readOtherwise(readOtherwise)
        {
        }

        void read(ZipEntryStream& stream)
        {
            m_stream = &stream;
            m_partBytes = stream.size();
            try {
                XmlPullReader xml(stream);
                for (Token token; (token = xml.next()) != Token::EndOfDocument;) {
                    if (token == Token::StartElement)
                        start(xml);
                    else if (token == Token::EndElement)
                        end(xml);
                    else if (m_collecting)
                        collectText(xml);
                }
            } catch (const XmlSyntaxError& error) {
                QString after;
                if (m_inCell)
                    after = QStringLiteral(" 单元格%1").arg(cellName(m_cellRow, m_column));
                else if (m_column > 0)
                    after = QStringLiteral(" 单元格%1之后").arg(cellName(m_cellRow, m_column));
                else if (m_row > 0)
                    after = QStringLiteral(" 第%1行").arg(m_row);
                throw WorkbookError(damagedMessage(m_fileName, sheetPlace() + after, error.description()));
            } catch (const std::bad_alloc&) {
                throw WorkbookError(tooLargeMessage(m_fileName, sheetPlace() + QStringLiteral(" 第%1行").arg(m_row)));
            }
            m_memory.done += charge(m_sheet.memoryBytes());
        }

        qint64 largestSharedIndex() const { return m_largestShared; }

    private:
        QString sheetPlace() const { return QStringLiteral("工作表“%1”（%2）").arg(m_part.name, m_part.path); }

        [[noreturn]] void failAtCell(const QString& what) const
        {
            throw WorkbookError(damagedMessage(
                m_fileName, sheetPlace() + QStringLiteral(" 单元格%1").arg(cellName(m_cellRow, m_column)), what));
        }

        [[noreturn]] void failAtRow(const QString& what) const
        {
            throw WorkbookError(damagedMessage(m_fileName, sheetPlace() + QStringLiteral(" 第%1行").arg(m_row), what));
        }

        void collectText(const XmlPullReader& xml)
        {
            std::string& text = m_formulaText ? m_formula : m_inlineText ? m_inline : m_value;
            xml.appendText(text);
            if (text.size() > MaxCellBytes)
                failAtCell(tooLongText());
        }

        // A text longer than a cell holds, counted as the spreadsheet counts (UTF-16 units).
        void checkLength(const QString& text) const
        {
            if (text.size() > MaxCellCharacters)
                failAtCell(tooLongText());
        }

        void start(const XmlPullReader& xml)
        {
            const int depth = xml.depth();
            const std::string_view name = xml.name();
            if (depth == 2) {
                if (sameName(name, "sheetData")) {
                    m_inData = true;
                    if (!m_reserved) {
                        // No <dimension>: guess from the part's size, on the large side (a row
                        // of eight cells takes 240 bytes of XML at least); room not filled costs
                        // no memory.
                        reserveRows(size_t(m_partBytes / 240));
                    }
                } else if (sameName(name, "dimension")) {
                    reserveFor(xml.attribute("ref"));
                } else if (sameName(name, "tableParts")) {
                    // A formula may name a table or its columns, which the copy does not hold.
                    m_keepFormulas = false;
                }
                return;
            }
            if (!m_inData)
                return;
            if (depth == 3 && sameName(name, "row")) {
                startRow(xml.attribute("r"));
                // SUBTOTAL and AGGREGATE leave hidden rows out, and the copy hides none.
                const std::string_view hidden = xml.attribute("hidden");
                if (hidden == "1" || hidden == "true")
                    m_keepFormulas = false;
            } else if (depth == 4 && sameName(name, "c")) {
                startCell(xml);
            } else if (depth == 5 && m_inCell) {
                if (sameName(name, "v")) {
                    m_hasValue = true;
                    m_collecting = true;
                    m_inlineText = m_formulaText = false;
                } else if (sameName(name, "is")) {
                    m_hasInline = true;
                } else if (sameName(name, "f")) {
                    m_hasFormula = true;
                    // A shared formula's cells after the first hold none of its text, and an
                    // array's or a data table's are calculated otherwise than a formula alone.
                    const std::string_view type = xml.attribute("t");
                    if (!type.empty() && type != "normal")
                        m_keepFormulas = false;
                    m_collecting = m_formulaText = true;
                    m_inlineText = false;
                }
            } else if (m_hasInline && depth == 6 && sameName(name, "r")) {
                m_inRun = true;
            } else if (m_hasInline && sameName(name, "t") && (depth == 6 || (depth == 7 && m_inRun))) {
                m_collecting = true;
                m_inlineText = true;
                m_formulaText = false;
            }
        }

        void end(const XmlPullReader& xml)
        {
            const int depth = xml.depth();
            if (depth == 2) {
                m_inData = false;
            } else if (!m_inData) {
                return;
            } else if (depth == 4 && m_inCell) {
                m_inCell = false;
                storeCell();
            } else if (depth == 3) {
                if (m_memory.done + charge(m_sheet.memoryBytes()) > m_memory.limit || !restFits())
                    throw WorkbookError(
                        tooLargeMessage(m_fileName, sheetPlace() + QStringLiteral(" 第%1行").arg(m_row)));
            } else if (depth == 6 && m_inRun) {
                m_inRun = false;
            } else if (m_collecting && (depth == 5 || sameName(xml.name(), "t"))) {
                m_collecting = false;
            }
        }

        // A cell is charged what it costs packed and what it costs at least once it is read out
        // of the sheet, so that a sheet of hundreds of millions of tiny cells, which packs small,
        // is still refused before it has taken minutes.
        size_t charge(size_t sheetBytes) const { return sheetBytes + m_sheet.cellCount() * CellBytes; }

        // The rest of the part costs what the part has cost so far, in proportion to its inflated
        // bytes: a sheet that goes on as it began and will not fit is refused once a few megabytes
        // of it show that, not after a gigabyte has been read to reach the budget.
        bool restFits()
        {
            const quint64 read = m_stream->bytesRead();
            if (read < m_nextSample || m_stream->size() <= read)
                return true;
            m_nextSample = read + SampleBytes;
            const long double projected
                = static_cast<long double>(charge(m_sheet.usedBytes())) * m_stream->size() / read;
            m_memory.largestProjection = std::max(m_memory.largestProjection, m_memory.done + projected);
            return m_memory.done + projected <= m_memory.limit;
        }

        // The <dimension> gives the used range ahead of the cells; room for them is made at
        // once, when it fits in memory at all.
        void reserveFor(std::string_view reference)
        {
            const size_t colon = reference.find(':');
            int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
            if (!parseCellReference(reference.substr(0, colon), firstRow, firstColumn))
                return;
            if (colon == std::string_view::npos) {
                lastRow = firstRow;
                lastColumn = firstColumn;
            } else if (!parseCellReference(reference.substr(colon + 1), lastRow, lastColumn)) {
                return;
            }
            if (lastRow < firstRow || lastColumn < firstColumn)
                return;
            const size_t rows = size_t(lastRow - firstRow) + 1;
            reserveRows(rows);
        }

        void reserveRows(size_t rows)
        {
            // A size or dimension beyond any real sheet makes room for a real sheet's worth only.
            // Cells and texts go into blocks that grow without copying; only the row index is
            // made room for.
            rows = std::min(rows, size_t(MaxRows));
            m_reserved = true;
            if (m_memory.done + rows * 8 <= m_memory.limit)
                m_sheet.reserveRows(rows);
        }

        void startRow(std::string_view reference)
        {
            // Row and cell references are optional; without them, each follows the one before.
            int row = m_row + 1;
            if (!reference.empty() && !parseNumber(reference, row))
                row = 0;
            m_column = 0;
            if (row < 1 || row > MaxRows)
                failAtRow(QStringLiteral("行号“%1”无效").arg(textOf(reference)));
            // A row written twice in a row (some report generators do) is one row, as a
            // spreadsheet program repairs it: the second's cells join the first's.
            if (row < m_row)
                failAtRow(QStringLiteral("第%1行排在第%2行之后，行的顺序不对").arg(row).arg(m_row));
            m_row = row;
        }

        void startCell(const XmlPullReader& xml)
        {
            if (m_row == 0)
                failAtRow(QStringLiteral("单元格不在行内"));
            const std::string_view reference = xml.attribute("r");
            m_cellRow = m_row;
            if (!reference.empty()) {
                if (!parseCellReference(reference, m_cellRow, m_column))
                    failAtRow(QStringLiteral("单元格引用“%1”无效").arg(textOf(reference)));
            } else if (++m_column > MaxColumns) {
                failAtRow(QStringLiteral("列数超过%1").arg(MaxColumns));
            }
            m_type = valueType(xml.attribute("t"));
            m_style = 0;
            parseNumber(xml.attribute("s"), m_style);
            m_inCell = true;
            m_hasValue = m_hasInline = m_hasFormula = m_inRun = m_collecting = m_formulaText = false;
            m_value.clear();
            m_inline.clear();
            m_formula.clear();
        }

        struct RecentText {
            std::string bytes;
            MemorySheet::TextRef text;
            bool used = false;
            bool metAgain = false;
        };

        // Files without a shared-string table hold every text in its cell, and repeat many (order
        // states, carriers, notes, a few thousand item titles); a text met before is kept once
        // while it stays among the recent ones. Texts go from the bytes into the sheet without a
        // QString of their own.
        MemorySheet::TextRef inlineText()
        {
            // Room for a thousand texts at first and for sixteen thousand once a thousand are kept,
            // so that a workbook of thousands of small sheets does not make room it never fills.
            if (m_recentTexts.size() < RecentTexts && m_keptInline >= m_recentTexts.size())
                m_recentTexts = std::vector<RecentText>(m_recentTexts.empty() ? FirstRecentTexts : RecentTexts);
            // A text may be in any of four places, so that a few texts met often do not push
            // each other out; a text met once (an order number, an address) gives way first to
            // the next one.
            const size_t hash = std::hash<std::string_view>()(m_inline);
            RecentText* const set = &m_recentTexts[hash & (m_recentTexts.size() - 1) & ~(RecentWays - 1)];
            RecentText* victim = nullptr;
            for (size_t way = 0; way < RecentWays; ++way) {
                RecentText& recent = set[way];
                if (recent.used && recent.bytes == m_inline) {
                    recent.metAgain = true;
                    return recent.text;
                }
                if (!victim && (!recent.used || !recent.metAgain))
                    victim = &recent;
            }
            if (!victim) {
                // Every text here met again: each starts over, one gives way.
                for (size_t way = 0; way < RecentWays; ++way)
                    set[way].metAgain = false;
                victim = &set[(hash >> 20) & (RecentWays - 1)];
            }
            victim->metAgain = false;
            ++m_keptInline;
            return keepInline(*victim);
        }

        MemorySheet::TextRef keepInline(RecentText& recent)
        {
            if (m_inline.find("_x") != std::string::npos) {
                const QString text = itemText(m_inline);
                checkLength(text);
                recent.text = m_sheet.keepText(text);
            } else if (std::all_of(m_inline.begin(), m_inline.end(), [](char ch) { return quint8(ch) < 0x80; })) {
                if (m_inline.size() > size_t(MaxCellCharacters))
                    failAtCell(tooLongText());
                recent.text = m_sheet.keepLatin1(m_inline);
            } else {
                // UTF-8 never takes fewer bytes than UTF-16 takes units.
                m_decoded.resize(qsizetype(m_inline.size()));
                QStringDecoder decoder(
                    QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
                const QChar* end = decoder.appendToBuffer(
                    m_decoded.data(), QByteArrayView(m_inline.data(), qsizetype(m_inline.size())));
                const QStringView text(m_decoded.constData(), end - m_decoded.constData());
                if (text.size() > MaxCellCharacters)
                    failAtCell(tooLongText());
                recent.text = m_sheet.keepText(text);
            }
            recent.bytes.assign(m_inline);
            recent.used = true;
            return recent.text;
        }

        QString valueText() const
        {
            QString text = textOf(m_value);
            checkLength(text);
            return text;
        }

        // An empty <v/> is how some programs write a cell without a value.
        bool valueIsBlank() const
        {
            if (m_type == ValueType::Formula)
                return m_value.empty(); // a formula's text may be blanks
            return std::all_of(
                m_value.begin(), m_value.end(), [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n'; });
        }

        // A formula's result is in the file unless its value is missing or empty (an empty text
        // result is written as an empty value of a text-typed cell), or the workbook asks to be
        // calculated on opening, as programs that never calculate write it over a placeholder 0.
        // There a 0 is the placeholder; any other value is a result the writer worked out itself.
        void countUncalculatedFormula()
        {
            const bool noResult = !m_hasValue || (m_value.empty() && m_type != ValueType::Formula);
            if (!m_calculateOnLoad && !noResult)
                return;
            double number = 1;
            const bool placeholderZero
                = m_type == ValueType::Number && parseNumber(std::string_view(m_value), number) && number == 0;
            m_sheet.uncalculated().add(m_part.name, m_cellRow, m_column, noResult || placeholderZero);
            m_sheet.uncalculated().showBy(m_cellRow, m_column, styleForm());
        }

        // What the number format of the cell being read makes of a number.
        DateForm styleForm() const { return m_style < m_dateForms.size() ? m_dateForms[m_style] : DateForm::None; }

        // A date of January or February 1900 by its serial: the spreadsheet program counts its days
        // from 1900-01-01 as day 1, LibreOffice from 1899-12-30 as day 0, so LibreOffice reading
        // the file takes each such day for the one before (DAY of 1900-01-05 is 4). From 1 March
        // 1900 on the two agree, past the 29 February 1900 only the spreadsheet program counts;
        // a time alone (below 1) stands on no day. A workbook counting from 1904 LibreOffice
        // reads by that count.
        static bool earlyDate(double serial, DateForm form)
        {
            return form != DateForm::None && serial >= 1 && serial < 61;
        }

        // The formula of the cell just read, in A1 form as the file holds it, kept for the copy.
        // A bracket (another workbook's cells, a table's columns) names what the copy does not
        // hold; a formula without text is a shared one's; a cell met out of order is refused
        // where it is stored.
        void keepFormula()
        {
            if (!m_keepFormulas)
                return;
            const std::vector<SheetFormula>& kept = m_sheet.formulas();
            if (m_formula.empty() || m_formula.find('[') != std::string::npos
                || (!kept.empty()
                    && std::pair(kept.back().row, kept.back().column) >= std::pair(m_cellRow, m_column))) {
                m_keepFormulas = false;
                return;
            }
            const QString text = textOf(m_formula);
            checkLength(text);
            m_sheet.addFormula(m_cellRow, m_column, QLatin1Char('=') + text);
        }

        void storeCell()
        {
            const int row = m_cellRow, column = m_column;
            bool stored = true;
            if (m_hasFormula) {
                countUncalculatedFormula();
                keepFormula();
            }
            if (m_type == ValueType::Inline) {
                stored = m_hasInline ? m_sheet.setKeptText(row, column, inlineText(), CellKind::Text)
                                     : m_sheet.setCell(row, column, valueText(), CellKind::Text);
            } else if (!m_hasValue || valueIsBlank()) {
                // A formatted cell without a value still counts as used; so does one whose value
                // element is empty, which spreadsheet programs show as an empty cell.
                m_sheet.touch(row, column);
            } else {
                switch (m_type) {
                case ValueType::Shared: {
                    quint32 index = 0;
                    const bool parsed = parseNumber(std::string_view(m_value), index);
                    if (!m_sharedStrings)
                        m_largestShared = std::max(m_largestShared, parsed ? qint64(index) : qint64(1) << 40);
                    else if (!parsed || index >= m_sharedStrings->size())
                        failAtCell(QStringLiteral("共享字符串序号“%1”超出范围（共%2条）")
                                       .arg(valueText())
                                       .arg(m_sharedStrings->size()));
                    stored = m_sheet.setSharedText(row, column, index);
                    break;
                }
                case ValueType::Formula:
                    stored = m_sheet.setCell(row, column, valueText(), CellKind::Text);
                    break;
                case ValueType::Boolean:
                    stored = m_sheet.setValue(row, column, m_value != "0" && m_value != "false", CellKind::Boolean);
                    break;
                case ValueType::Error:
                    stored = m_sheet.setCell(row, column, valueText(), CellKind::Error);
                    break;
                case ValueType::IsoDate: {
                    // The spreadsheet program keeps an ISO date as its serial and shows it by the
                    // cell's format, as any number: without a date format, the number.
                    const std::optional<double> serial = dateTextSerial(valueText(), m_sheet.date1904());
                    if (!serial) {
                        stored = m_sheet.setCell(row, column, isoDateText(valueText()), CellKind::Date);
                        break;
                    }
                    if (earlyDate(*serial, styleForm()))
                        m_readOtherwise = true;
                    stored = m_sheet.setFormattedNumber(row, column, *serial, styleForm());
                    break;
                }
                default: {
                    double number = 0;
                    if (!parseNumber(std::string_view(m_value), number))
                        failAtCell(QStringLiteral("数值“%1”无效").arg(valueText()));
                    if (earlyDate(number, styleForm()))
                        m_readOtherwise = true;
                    stored = m_sheet.setFormattedNumber(row, column, number, styleForm(), m_hasFormula);
                }
                }
            }
            if (!stored)
                failAtCell(QStringLiteral("单元格排在已读到的单元格之后或重复出现，顺序不对"));
        }

        const QString& m_fileName;
        const SheetPart& m_part;
        const SharedStrings* m_sharedStrings;
        qint64 m_largestShared = -1;
        const std::vector<DateForm>& m_dateForms;
        MemoryUse& m_memory;
        MemorySheet& m_sheet;
        bool m_calculateOnLoad;
        bool& m_keepFormulas;
        bool& m_readOtherwise;

        QString m_decoded;
        static constexpr size_t FirstRecentTexts = 1024;
        static constexpr size_t RecentTexts = 16384;
        static constexpr size_t RecentWays = 4;
        std::vector<RecentText> m_recentTexts;
        size_t m_keptInline = 0;
        const ZipEntryStream* m_stream = nullptr;
        quint64 m_nextSample = SampleBytes;
        quint64 m_partBytes = 0;
        bool m_reserved = false;
        bool m_inData = false;
        int m_row = 0;
        int m_cellRow = 0;
        int m_column = 0;
        bool m_inCell = false;
        ValueType m_type = ValueType::Number;
        size_t m_style = 0;
        bool m_hasValue = false;
        bool m_hasInline = false;
        bool m_hasFormula = false;
        bool m_inRun = false;
        bool m_collecting = false;
        bool m_inlineText = false;
        bool m_formulaText = false;
        std::string m_value;
        std::string m_inline;
        std::string m_formula;
    };

} // namespace

namespace {

    // A sheet the workbook lists whose part the file lacks: that sheet is refused, the others read
    // (a spreadsheet program opens them).
    QString missingPartMessage(const QString& fileName, const SheetPart& part)
    {
        return damagedMessage(fileName, QStringLiteral("工作表“%1”（%2）").arg(part.name, part.path),
            QStringLiteral("文件中没有这一部分"));
    }

    // The workbook read part after part: shared strings, formats, then each sheet. Every refusal
    // of a damaged or too large file is made here.
    std::unique_ptr<MemoryWorkbook> readInTurn(
        const ZipReader& zip, const WorkbookParts& parts, const QString& path, size_t memoryLimit)
    {
        MemoryUse memory { memoryLimit };
        const std::shared_ptr<const SharedStrings> sharedStrings = readSharedStrings(zip, parts, path, memory);
        const std::vector<DateForm> dateForms = readDateForms(zip, parts, path);
        auto workbook = std::make_unique<MemoryWorkbook>();
        bool keepFormulas = !parts.formulasReadMoreThanCells;
        bool readOtherwise = false;
        for (size_t next = 0; next < parts.sheets.size(); ++next) {
            const SheetPart& part = parts.sheets[next];
            chargeSheetsToCome(parts, next, memory, path);
            const auto stream = zip.stream(part.path);
            if (!stream) {
                workbook->refuseSheet(part.name, missingPartMessage(path, part));
                // A formula may read the sheet, which the copy would lack.
                keepFormulas = false;
                continue;
            }
            MemorySheet& sheet = workbook->addSheet(part.name, parts.date1904);
            sheet.shareStrings(sharedStrings);
            SheetReader(path, part, sharedStrings.get(), dateForms, memory, sheet, parts.calculateOnLoad, keepFormulas,
                readOtherwise)
                .read(*stream);
        }
        workbook->keepFormulas(keepFormulas && readOtherwise && !parts.date1904);
        return workbook;
    }

    // The shared strings read on a thread of their own, from a second view of the file, while the
    // sheets are read here: a workbook that spreadsheet programs save with a table of all its texts
    // takes the time of the larger of the two, not of both. Null when anything is amiss (a damaged
    // part, a number beyond the table, the two together beyond the memory allowed): the workbook
    // is then read in turn, which refuses it as it always has.
    std::unique_ptr<MemoryWorkbook> readSideBySide(
        const ZipReader& zip, const WorkbookParts& parts, const QString& path, size_t memoryLimit)
    {
        MemoryUse stringsMemory { memoryLimit };
        auto strings = std::async(std::launch::async, [&]() -> std::shared_ptr<SharedStrings> {
            try {
                const ZipReader own(path);
                return readSharedStrings(own, parts, path, stringsMemory);
            } catch (...) {
                return nullptr;
            }
        });
        MemoryUse sheetMemory { memoryLimit };
        auto workbook = std::make_unique<MemoryWorkbook>();
        std::vector<MemorySheet*> sheets;
        qint64 largestShared = -1;
        bool read = true;
        bool keepFormulas = !parts.formulasReadMoreThanCells;
        bool readOtherwise = false;
        try {
            const std::vector<DateForm> dateForms = readDateForms(zip, parts, path);
            for (size_t next = 0; next < parts.sheets.size(); ++next) {
                const SheetPart& part = parts.sheets[next];
                chargeSheetsToCome(parts, next, sheetMemory, path);
                const auto stream = zip.stream(part.path);
                if (!stream) {
                    workbook->refuseSheet(part.name, missingPartMessage(path, part));
                    keepFormulas = false;
                    continue;
                }
                MemorySheet& sheet = workbook->addSheet(part.name, parts.date1904);
                sheets.push_back(&sheet);
                SheetReader reader(path, part, nullptr, dateForms, sheetMemory, sheet, parts.calculateOnLoad,
                    keepFormulas, readOtherwise);
                reader.read(*stream);
                largestShared = std::max(largestShared, reader.largestSharedIndex());
            }
        } catch (const InflationError&) {
            // Read in turn it would inflate as far, and be refused by the bound on the work of
            // the whole file, which this read has used up, not naming the part that inflates.
            throw;
        } catch (...) {
            read = false;
        }
        const std::shared_ptr<SharedStrings> table = strings.get();
        if (!read || !table || largestShared >= qint64(table->size())
            || stringsMemory.done + sheetMemory.done > memoryLimit
            || stringsMemory.done + sheetMemory.largestProjection > memoryLimit)
            return nullptr;
        const std::shared_ptr<const SharedStrings> shared = table;
        for (MemorySheet* sheet : sheets)
            sheet->shareStrings(shared);
        workbook->keepFormulas(keepFormulas && readOtherwise && !parts.date1904);
        return workbook;
    }

} // namespace

namespace {

    // Each part is inflated once an open: two sheets that name one part, in whatever spelling, or
    // a sheet that is the table of texts or of formats, make no workbook a spreadsheet program
    // writes, and reading the part again for each would take the work of all of them.
    void checkPartsAreDistinct(const ZipReader& zip, const WorkbookParts& parts, const QString& fileName)
    {
        QHash<qint64, QString> named;
        const auto claim = [&](const QString& path, const QString& what) {
            const qint64 entry = zip.entryIndex(path);
            if (entry < 0)
                return; // a missing part is refused where it is read
            const auto first = named.constFind(entry);
            if (first != named.constEnd())
                throw WorkbookError(damagedMessage(fileName, QStringLiteral("%1（%2）").arg(what, path),
                    QStringLiteral("与%1是同一部分").arg(first.value())));
            named.insert(entry, what);
        };
        if (!parts.sharedStringsPath.isEmpty())
            claim(parts.sharedStringsPath, QStringLiteral("共享字符串表"));
        if (!parts.stylesPath.isEmpty())
            claim(parts.stylesPath, QStringLiteral("单元格格式表"));
        for (const SheetPart& part : parts.sheets)
            claim(part.path, QStringLiteral("工作表“%1”").arg(part.name));
    }

} // namespace

namespace {

    std::unique_ptr<Workbook> readPackage(const ZipReader& zip, const QString& path, size_t memoryLimit)
    {
        const WorkbookParts parts = readWorkbookParts(zip, path);
        checkPartsAreDistinct(zip, parts, path);
        std::unique_ptr<MemoryWorkbook> workbook;
        if (!parts.sharedStringsPath.isEmpty() && zip.contains(parts.sharedStringsPath))
            workbook = readSideBySide(zip, parts, path, memoryLimit);
        if (!workbook)
            workbook = readInTurn(zip, parts, path, memoryLimit);
        workbook->setListedSheets(parts.listedNames);
        workbook->setDate1904(parts.date1904);
        return workbook;
    }

} // namespace

std::unique_ptr<Workbook> readXlsx(const QString& path, size_t memoryLimit)
{
    return readPackage(ZipReader(path), path, memoryLimit);
}

std::unique_ptr<Workbook> readXlsx(const QByteArray& package, const QString& path, size_t memoryLimit)
{
    return readPackage(ZipReader(package, path), path, memoryLimit);
}

} // namespace office::detail
