#include "XlsCells.h"

#include "BiffRecords.h"
#include "CompoundFile.h"
#include "Decryption.h"
#include "FormulaText.h"
#include "PackageDecryption.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <map>
#include <new>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace xlsreader {

namespace {

    constexpr std::uint16_t Biff8 = 0x0600;
    constexpr std::uint16_t GlobalsPart = 0x0005;
    constexpr std::uint16_t WorksheetPart = 0x0010;
    constexpr std::uint8_t WorksheetKind = 0;
    constexpr std::uint8_t MacroSheetKind = 1;
    constexpr std::uint8_t ChartSheetKind = 2;
    // The BOF's history flags: saved on Windows or on a Mac at some time, and the highest version
    // that saved it. The spreadsheet program sets them when it saves; libraries that write the
    // format copy its BOF of 1997 (0, 0x41, 0xC1) and never do.
    constexpr std::uint32_t SavedOnWindows = 0x08;
    constexpr std::uint32_t SavedOnMac = 0x10;
    constexpr std::uint32_t HighestVersionSaved = 0x3C000;
    // A formula record's option flags, and the tag of a result that is an empty text.
    constexpr std::uint16_t AlwaysCalculate = 0x0001;
    constexpr std::uint16_t CalculateOnOpen = 0x0002;
    constexpr char EmptyResult = 3;
    // A formula record's fixed part ahead of its tokens' length, and the token that points a cell
    // at the shared formula (or array formula, or data table) whose first cell it names.
    constexpr std::size_t FormulaTokensAt = 20;
    constexpr std::uint8_t PointToShared = 0x01;
    // A SUPBOOK record's count of characters that marks the workbook's own sheets.
    constexpr std::uint16_t OwnSheets = 0x0401;
    // The most text the formulas of one file are turned into, bytes of their tokens counted too: a
    // real workbook's formulas take a few megabytes; a file of formulas made to be long and
    // shared by every cell is calculated from the file itself, as though its formulas were unknown.
    constexpr std::size_t FormulaWork = std::size_t(128) << 20;
    // In a cell's `truth`: its stored result is stale.
    constexpr std::uint8_t StaleBit = 2;

    double float64(std::string_view bytes, std::size_t at)
    {
        const std::uint64_t bits = std::uint64_t(u32(bytes, at)) | std::uint64_t(u32(bytes, at + 4)) << 32;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // A number packed in 30 bits: an integer or the upper bits of a double, maybe times 100.
    double rkNumber(std::uint32_t rk)
    {
        double value;
        if (rk & 2) {
            value = double(std::int32_t(rk) >> 2);
        } else {
            const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
            std::memcpy(&value, &bits, sizeof value);
        }
        return rk & 1 ? value / 100 : value;
    }

    void appendUtf8(std::string& out, char32_t ch)
    {
        if (ch < 0x80) {
            out.push_back(char(ch));
        } else if (ch < 0x800) {
            out.push_back(char(0xC0 | ch >> 6));
            out.push_back(char(0x80 | (ch & 0x3F)));
        } else if (ch < 0x10000) {
            out.push_back(char(0xE0 | ch >> 12));
            out.push_back(char(0x80 | (ch >> 6 & 0x3F)));
            out.push_back(char(0x80 | (ch & 0x3F)));
        } else {
            out.push_back(char(0xF0 | ch >> 18));
            out.push_back(char(0x80 | (ch >> 12 & 0x3F)));
            out.push_back(char(0x80 | (ch >> 6 & 0x3F)));
            out.push_back(char(0x80 | (ch & 0x3F)));
        }
    }

    constexpr char32_t Replacement = 0xFFFD;

    // A record and the CONTINUE records after it, read as one run of bytes, with what texts need
    // at a boundary: characters cut by it go on after a fresh option byte that says their width.
    class Pieces {
    public:
        explicit Pieces(std::string_view first) { m_parts.push_back(first); }
        void add(std::string_view part) { m_parts.push_back(part); }

        bool atEnd()
        {
            while (m_pos == m_parts[m_part].size() && m_part + 1 < m_parts.size()) {
                ++m_part;
                m_pos = 0;
            }
            return m_pos == m_parts[m_part].size();
        }

        std::uint8_t byte()
        {
            if (atEnd())
                throw DamagedFile {};
            return std::uint8_t(m_parts[m_part][m_pos++]);
        }

        std::uint16_t u16() { return std::uint16_t(byte() | byte() << 8); }
        std::uint32_t u32() { return std::uint32_t(u16()) | std::uint32_t(u16()) << 16; }

        void skip(std::size_t count)
        {
            while (count > 0) {
                if (atEnd())
                    throw DamagedFile {};
                const std::size_t step = std::min(count, m_parts[m_part].size() - m_pos);
                m_pos += step;
                count -= step;
            }
        }

        // A text of BIFF8: its length in one or two bytes, an option byte (wide characters, rich
        // text runs, Far-East phonetics), the characters, then the runs and phonetics, skipped.
        void unicodeText(int lengthBytes, std::string& out)
        {
            std::size_t count = lengthBytes == 1 ? byte() : u16();
            // A text of no characters where its record ends: writers leave its option byte out
            // (in a cell's record, and in the table of shared texts before a CONTINUE record),
            // and spreadsheet programs read an empty text.
            if (count == 0 && m_pos == m_parts[m_part].size())
                return;
            const std::uint8_t options = byte();
            const std::size_t runs = options & 8 ? u16() : 0;
            const std::size_t phonetics = options & 4 ? u32() : 0;
            bool wide = options & 1;
            while (count > 0) {
                if (m_pos == m_parts[m_part].size()) {
                    if (m_part + 1 >= m_parts.size())
                        throw DamagedFile {};
                    ++m_part;
                    m_pos = 0;
                    wide = byte() & 1;
                }
                const std::string_view part = m_parts[m_part];
                const auto* p = reinterpret_cast<const unsigned char*>(part.data() + m_pos);
                const std::size_t room = part.size() - m_pos;
                const std::size_t take = std::min(count, wide ? room / 2 : room);
                if (take == 0 && wide && room == 1 && m_part + 1 < m_parts.size()) {
                    // Half a character left at the record's end: the text goes on whole in the
                    // next record, as spreadsheet programs read it.
                    m_pos = part.size();
                    continue;
                }
                if (take == 0)
                    throw DamagedFile {};
                if (wide) {
                    for (std::size_t i = 0; i < take; ++i)
                        wideUnit(char16_t(p[2 * i] | p[2 * i + 1] << 8), out);
                    m_pos += 2 * take;
                } else {
                    for (std::size_t i = 0; i < take; ++i)
                        appendUtf8(out, p[i]);
                    m_pos += take;
                }
                count -= take;
            }
            endSurrogate(out);
            skip(4 * runs);
            skip(phonetics);
        }

    private:
        void wideUnit(char16_t unit, std::string& out)
        {
            if (m_high) {
                const char16_t high = m_high;
                m_high = 0;
                if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    appendUtf8(out, 0x10000 + ((char32_t(high) - 0xD800) << 10) + (unit - 0xDC00));
                    return;
                }
                appendUtf8(out, Replacement);
            }
            if (unit >= 0xD800 && unit <= 0xDBFF)
                m_high = unit;
            else
                appendUtf8(out, unit >= 0xDC00 && unit <= 0xDFFF ? Replacement : char32_t(unit));
        }

        void endSurrogate(std::string& out)
        {
            if (m_high)
                appendUtf8(out, Replacement);
            m_high = 0;
        }

        std::vector<std::string_view> m_parts;
        std::size_t m_part = 0;
        std::size_t m_pos = 0;
        char16_t m_high = 0;
    };

    // BIFF5 keeps its texts in the code page its CODEPAGE record names (936 for a Chinese
    // Excel 95); glibc's iconv turns them into UTF-8, a byte it cannot read into U+FFFD.
    class CodePageText {
    public:
        CodePageText() { set(1252); }
        ~CodePageText() { close(); }
        CodePageText(const CodePageText&) = delete;
        CodePageText& operator=(const CodePageText&) = delete;

        void set(std::uint16_t page)
        {
            close();
            std::string name;
            switch (page) {
            case 367:
                name = "ASCII";
                break;
            case 950:
                name = "BIG5";
                break;
            case 1200: // UTF-16, which a BIFF5 text cannot be: read its bytes as the default
            case 32769:
                name = "CP1252";
                break;
            case 10000:
            case 32768:
                name = "MACINTOSH";
                break;
            default:
                name = "CP" + std::to_string(page);
            }
            m_convert = iconv_open("UTF-8", name.c_str());
            if (m_convert == iconv_t(-1))
                m_convert = iconv_open("UTF-8", "CP1252");
        }

        void append(std::string_view bytes, std::string& out)
        {
            if (m_convert == iconv_t(-1)) {
                for (const char ch : bytes)
                    appendUtf8(out, std::uint8_t(ch));
                return;
            }
            iconv(m_convert, nullptr, nullptr, nullptr, nullptr);
            char* in = const_cast<char*>(bytes.data());
            std::size_t inLeft = bytes.size();
            char buffer[1024];
            while (inLeft > 0) {
                char* to = buffer;
                std::size_t toLeft = sizeof buffer;
                const std::size_t done = iconv(m_convert, &in, &inLeft, &to, &toLeft);
                const int error = errno;
                out.append(buffer, std::size_t(to - buffer));
                if (done != std::size_t(-1) || error == E2BIG)
                    continue;
                // A byte the code page has no character for, or a character cut by the end: it
                // stands after what the converter holds.
                flush(out);
                appendUtf8(out, Replacement);
                if (error != EILSEQ)
                    break;
                ++in;
                --inLeft;
            }
            flush(out);
        }

    private:
        // The converters of Vietnamese (1258) and Hebrew (1255) hold a letter back until they see
        // whether a combining mark follows it; at the end of a text it is given out.
        void flush(std::string& out)
        {
            char buffer[64];
            char* to = buffer;
            std::size_t toLeft = sizeof buffer;
            iconv(m_convert, nullptr, nullptr, &to, &toLeft);
            out.append(buffer, std::size_t(to - buffer));
        }

        void close()
        {
            if (m_convert != iconv_t(-1))
                iconv_close(m_convert);
            m_convert = iconv_t(-1);
        }

        iconv_t m_convert = iconv_t(-1);
    };

    struct Record {
        std::uint16_t type = 0;
        std::string_view data;
    };

    // The records of the workbook stream from a place in it: a type, a length and the data.
    class Records {
    public:
        // `started`, when given, is told where each record starts, for a refusal to name.
        Records(std::string_view stream, std::size_t from, std::size_t* started = nullptr)
            : m_stream(stream)
            , m_pos(from)
            , m_started(started)
        {
        }

        bool next(Record& record)
        {
            if (m_pos + 4 > m_stream.size())
                return false;
            if (m_started)
                *m_started = m_pos;
            const std::uint16_t length = u16(m_stream, m_pos + 2);
            if (m_pos + 4 + length > m_stream.size())
                throw DamagedFile {};
            record.type = u16(m_stream, m_pos);
            record.data = m_stream.substr(m_pos + 4, length);
            m_pos += 4 + std::size_t(length);
            return true;
        }

        // The record with the CONTINUE records that follow it.
        Pieces continued(std::string_view first)
        {
            Pieces pieces(first);
            Record record;
            while (m_pos + 4 <= m_stream.size() && u16(m_stream, m_pos) == Continue && next(record))
                pieces.add(record.data);
            return pieces;
        }

        std::size_t position() const { return m_pos; }

    private:
        std::string_view m_stream;
        std::size_t m_pos;
        std::size_t* m_started;
    };

    // An error value's text; a code the format does not list shows as #N/A, and Excel's
    // #GETTING_DATA (a result still on its way) as itself.
    const char* errorText(std::uint8_t code)
    {
        if (const char* text = errorValueText(code))
            return text;
        return code == 0x2B ? "#GETTING_DATA" : "#N/A";
    }

    struct SheetEntry {
        std::uint32_t offset = 0;
        std::uint8_t kind = 0;
        std::string name;
    };

    // Where a cell's text lies in the sheet's texts; a shared text's number in `at`.
    struct TextPlace {
        std::uint32_t at;
        std::uint32_t bytes;
    };

    // Sixteen bytes: a sheet of a million cells is gathered in 16 MB.
    struct Cell {
        std::uint16_t row = 0;
        std::uint16_t column = 0;
        CellType type = CellType::Number;
        // Bit 0: a truth value's value; bit 1: the stored result is stale (see isStale).
        std::uint8_t truth = 0;
        std::uint16_t format = 0;
        // A number's value, or its text, by its type.
        union {
            double number = 0;
            TextPlace text;
        };
    };

    // The stream as it is written: gathered here and handed on in large pieces.
    class Output {
    public:
        explicit Output(std::FILE* out)
            : m_out(out)
        {
        }
        ~Output() { flush(); }
        Output(const Output&) = delete;
        Output& operator=(const Output&) = delete;

        void byte(std::uint8_t value)
        {
            m_buffer.push_back(char(value));
            if (m_buffer.size() >= (std::size_t(1) << 16))
                flush();
        }

        void u16(std::uint16_t value)
        {
            byte(std::uint8_t(value));
            byte(std::uint8_t(value >> 8));
        }

        void u32(std::uint32_t value)
        {
            u16(std::uint16_t(value));
            u16(std::uint16_t(value >> 16));
        }

        void text(std::string_view text)
        {
            u32(std::uint32_t(text.size()));
            m_buffer.append(text);
        }

        void number(double value)
        {
            std::uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            u32(std::uint32_t(bits));
            u32(std::uint32_t(bits >> 32));
        }

        void flush()
        {
            std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out);
            m_buffer.clear();
        }

    private:
        std::FILE* m_out;
        std::string m_buffer;
    };

    class WorkbookReader {
    public:
        // `decrypted`: the stream was encrypted with the default password and is read decrypted.
        WorkbookReader(std::string_view stream, bool decrypted, Output& out)
            : m_stream(stream)
            , m_decrypted(decrypted)
            , m_out(out)
        {
        }

        int read()
        {
            try {
                return readParts();
            } catch (const DamagedFile&) {
                // Where it broke: the part and the record being read.
                m_out.byte('D');
                m_out.byte(std::uint8_t(m_place));
                m_out.u32(std::uint32_t(std::min<std::size_t>(m_recordAt, 0xFFFFFFFF)));
                m_out.text(m_place == DamagedPart::Sheet ? m_sheetName : std::string());
                throw;
            }
        }

    private:
        int readParts()
        {
            if (!readGlobals())
                return Protected;
            m_out.byte(m_date1904 ? 1 : 0);
            // The number formats once each, then which one each cell format uses: however many
            // cell formats share a long format code, the program reads it once.
            m_out.byte('F');
            m_out.u32(std::uint32_t(m_formats.size()));
            for (const auto& [id, code] : m_formats) {
                m_out.u16(id);
                m_out.text(code);
            }
            m_out.u32(std::uint32_t(m_cellFormats.size()));
            for (const std::uint16_t format : m_cellFormats)
                m_out.u16(format);
            // The shared texts once each: thousands of cells that name one long text cost the
            // program that text once, as they cost the file.
            m_out.byte('T');
            m_out.u32(std::uint32_t(m_sharedStarts.size() - 1));
            for (std::size_t i = 0; i + 1 < m_sharedStarts.size(); ++i)
                m_out.text(sharedText(i));
            m_resultsWorkedOut = !m_savedByCalculator && holdsWorkedOutResults();
            // Only BIFF8's formula tokens are turned into text.
            m_formulasWhole = m_formulasWhole && m_biff8;
            for (const SheetEntry& sheet : m_sheets)
                m_book.sheets.push_back(sheet.kind == WorksheetKind ? std::optional(sheet.name) : std::nullopt);
            for (const SheetEntry& sheet : m_sheets)
                m_partStarts.push_back(sheet.offset);
            std::sort(m_partStarts.begin(), m_partStarts.end());
            for (const SheetEntry& sheet : m_sheets) {
                // Chart sheets, macro sheets and modules hold no cells; chart and macro sheets are
                // named in their places, as a spreadsheet program opens them as sheets.
                if (sheet.kind == ChartSheetKind || sheet.kind == MacroSheetKind) {
                    m_out.byte('K');
                    m_out.text(sheet.name);
                } else if (sheet.kind == WorksheetKind && !readSheet(sheet)) {
                    return Damaged;
                }
            }
            if (m_formulasWhole)
                m_out.byte('W');
            m_out.byte('E');
            return Read;
        }

        std::string_view sharedText(std::size_t index) const
        {
            return std::string_view(m_sharedTexts)
                .substr(m_sharedStarts[index], m_sharedStarts[index + 1] - m_sharedStarts[index]);
        }

        std::string text(Pieces& pieces, int lengthBytes)
        {
            std::string out;
            if (m_biff8) {
                pieces.unicodeText(lengthBytes, out);
                return out;
            }
            const std::size_t length = lengthBytes == 1 ? pieces.byte() : pieces.u16();
            std::string bytes;
            for (std::size_t i = 0; i < length; ++i)
                bytes.push_back(char(pieces.byte()));
            m_codePage.append(bytes, out);
            return out;
        }

        // The workbook's part ahead of the sheets; false when it is encrypted.
        bool readGlobals()
        {
            m_place = DamagedPart::Globals;
            Records records(m_stream, 0, &m_recordAt);
            Record record;
            if (!records.next(record) || record.type != Bof || u16(record.data, 2) != GlobalsPart)
                throw DamagedFile {};
            m_biff8 = u16(record.data, 0) == Biff8;
            if (m_biff8 && record.data.size() >= 12
                && (u32(record.data, 8) & (SavedOnWindows | SavedOnMac | HighestVersionSaved)) != 0)
                m_savedByCalculator = true;
            if (m_biff8 && record.data.size() >= 16)
                m_lastSavedBy = (u32(record.data, 12) >> 8 & 0x0F) + 8;
            while (records.next(record)) {
                switch (record.type) {
                case Eof:
                    m_workbookStale
                        = m_lastSavedBy >= 12 && m_recalcEngine != 0 && m_recalcEngine / 10000 < m_lastSavedBy;
                    return true;
                case FilePass:
                    if (!m_decrypted)
                        return false;
                    break;
                case CodePage:
                    if (!m_biff8)
                        m_codePage.set(u16(record.data, 0));
                    break;
                case DateMode:
                    m_date1904 = u16(record.data, 0) == 1;
                    break;
                case SupBook:
                    m_ownBooks.push_back(record.data.size() >= 4 && u16(record.data, 2) == OwnSheets);
                    break;
                case ExternSheet:
                    readExternSheet(records.continued(record.data));
                    break;
                case RecalcId:
                    m_savedByCalculator = true;
                    m_recalcEngine = u32(record.data, 4);
                    break;
                case BoundSheet: {
                    SheetEntry sheet;
                    sheet.offset = u32(record.data, 0);
                    sheet.kind = std::uint8_t(u16(record.data, 4) >> 8);
                    Pieces name(record.data.substr(std::min<std::size_t>(6, record.data.size())));
                    sheet.name = text(name, 1);
                    m_sheets.push_back(std::move(sheet));
                    break;
                }
                case Format: {
                    Pieces code(record.data.substr(std::min<std::size_t>(2, record.data.size())));
                    std::string codeText = text(code, m_biff8 ? 2 : 1);
                    m_formats.emplace_back(u16(record.data, 0), std::move(codeText));
                    break;
                }
                case CellFormat:
                    // Cells name their format in 16 bits: more are of no use.
                    if (m_cellFormats.size() < 0x10000)
                        m_cellFormats.push_back(u16(record.data, 2));
                    break;
                case SharedStrings:
                    m_place = DamagedPart::SharedTexts;
                    readSharedStrings(records.continued(record.data));
                    m_place = DamagedPart::Globals;
                    break;
                default:
                    break;
                }
            }
            throw DamagedFile {};
        }

        // The sheets 3D references name, by the workbook each entry names (SUPBOOK) and the first
        // and last of its sheets. A table that cannot be read leaves the formulas unread.
        void readExternSheet(Pieces pieces)
        {
            try {
                m_book.references.clear();
                for (std::uint16_t count = pieces.u16(); count > 0; --count) {
                    const std::uint16_t book = pieces.u16(), first = pieces.u16(), last = pieces.u16();
                    // 0xFFFE names the workbook rather than a sheet, 0xFFFF a sheet deleted.
                    const bool own = book < m_ownBooks.size() && m_ownBooks[book] && first < 0xFFFE && last < 0xFFFE;
                    m_book.references.push_back(
                        own ? std::optional(FormulaBook::SheetSpan { first, last }) : std::nullopt);
                }
            } catch (const DamagedFile&) {
                m_formulasWhole = false;
            }
        }

        void readSharedStrings(Pieces pieces)
        {
            pieces.u32();
            const std::uint32_t count = pieces.u32();
            // A second table replaces the first, as the last one read is the one cells name.
            m_sharedTexts.clear();
            m_sharedStarts.assign(1, 0);
            for (std::uint32_t i = 0; i < count && !pieces.atEnd(); ++i) {
                pieces.unicodeText(2, m_sharedTexts);
                m_sharedStarts.push_back(m_sharedTexts.size());
            }
        }

        void addNumber(std::string_view data, double value)
        {
            addNumber(u16(data, 0), u16(data, 2), u16(data, 4), value);
        }

        void addNumber(std::uint16_t row, std::uint16_t column, std::uint16_t format, double value)
        {
            // No spreadsheet program writes a number that is not finite; a formula whose result
            // is one shows #NUM!, and so does such a number here, never a number an import takes.
            if (!std::isfinite(value)) {
                addText(row, column, CellType::Error, errorText(0x24));
                return;
            }
            Cell& cell = addCell(row, column, CellType::Number);
            cell.number = value;
            cell.format = format;
        }

        Cell& addCell(std::string_view data, CellType type) { return addCell(u16(data, 0), u16(data, 2), type); }

        Cell& addCell(std::uint16_t row, std::uint16_t column, CellType type)
        {
            Cell cell;
            cell.row = row;
            cell.column = column;
            cell.type = type;
            return m_cells.emplace_back(cell);
        }

        void addText(std::string_view data, CellType type, std::string_view value)
        {
            addText(u16(data, 0), u16(data, 2), type, value);
        }

        void addText(std::uint16_t row, std::uint16_t column, CellType type, std::string_view value)
        {
            // An empty text shows as an empty cell.
            if (value.empty())
                return;
            Cell& cell = addCell(row, column, type);
            cell.text = { std::uint32_t(m_texts.size()), std::uint32_t(value.size()) };
            m_texts += value;
        }

        void addTruth(std::string_view data, bool value) { addCell(data, CellType::Boolean).truth = value ? 1 : 0; }

        // Whether the result a spreadsheet program stored for this formula is one it calculates
        // again when it loads the file, so that what it shows is not what is stored ([MS-XLS]
        // 2.4.127 Formula, 2.4.331 Uncalced, 2.4.215 RecalcId; CalcMode 2.4.34):
        // - a sheet holding an UNCALCED record had formulas pending recalculation when it was
        //   saved: its stored results are the old ones, and the next (automatic) calculation,
        //   the one on loading, replaces them;
        // - fAlwaysCalc "specifies whether the formula needs to be calculated during the next
        //   recalculation": the spreadsheet program sets it on formulas whose result changes by
        //   itself (NOW, INDIRECT, OFFSET, links), which it calculates again on loading;
        // - RECALCID names the engine that last calculated the whole workbook, and "if the value
        //   is less than the recalculation engine identifier associated with the application, the
        //   application will recalculate the results of all formulas ... immediately after
        //   loading". Every version newer than a file's writer does so, but where the writer's own
        //   engine calculated it, it calculates the same results again. Where the engine named is
        //   older than the version that saved the file (the BOF's verLastXLSaved), that version
        //   never calculated the workbook in full, and its results may be stale. The engine's id
        //   is its version times 10000 and a build (Excel 2010's 145621); versions from 2007 on
        //   are compared, whose ids take that form.
        // A sheet whose CALCMODE is manual is calculated by nothing on loading: what it stores is
        // what it shows. Libraries that write .xls without calculating set the formula flags on
        // every formula whatever they hold (see isPlaceholderResult): their flags say nothing.
        bool isStale(std::string_view data) const
        {
            if (!m_savedByCalculator || m_manualSheet || data.size() < 16)
                return false;
            return m_workbookStale || m_uncalcedSheet || (u16(data, 14) & AlwaysCalculate) != 0;
        }

        // Marks the cell just added from a formula record as stale when it is.
        void markStaleIf(std::string_view formula)
        {
            if (!m_cells.empty() && isStale(formula))
                m_cells.back().truth |= StaleBit;
        }

        // Libraries that write .xls without calculating it put a placeholder where the result goes:
        // Spreadsheet::WriteExcel and the PEAR and PHP writers a 0 with "calculate on open" set,
        // xlwt an empty result. A spreadsheet program stores an empty text's or a 0's result the
        // same way, and may ask for a calculation on opening too (LibreOffice does for every
        // formula), but says it saved the file: it names the calculation engine that worked the
        // results out (RECALCID: Excel for Windows from 2000 on, LibreOffice) or fills the BOF's
        // history (Excel for Windows and for Mac), which those libraries never do. Some versions for
        // the Mac fill neither: their files hold results other formulas worked out (a number, a
        // text, a truth value, an error), which xlwt, writing an empty result for every formula,
        // never holds; there an empty result is one too.
        bool isPlaceholderResult(std::string_view data) const
        {
            if (data.size() < 16 || m_savedByCalculator)
                return false;
            if (u16(data, 12) != 0xFFFF)
                return float64(data, 6) == 0 && (u16(data, 14) & CalculateOnOpen) != 0;
            return data[6] == EmptyResult && !m_resultsWorkedOut;
        }

        // Whether a formula of any worksheet holds a result that is no writer's placeholder (see
        // isPlaceholderResult). Each sheet's records are looked at once, within the bytes the
        // stream holds; a part that cannot be read is read, and refused, later.
        bool holdsWorkedOutResults() const
        {
            std::size_t work = 0;
            for (const SheetEntry& sheet : m_sheets) {
                if (sheet.kind != WorksheetKind || sheet.offset >= m_stream.size())
                    continue;
                Records records(m_stream, sheet.offset);
                Record record;
                try {
                    for (bool pendingText = false; records.next(record) && record.type != Eof;) {
                        const std::string_view data = record.data;
                        if (pendingText && record.type == FormulaText && data.size() >= 2 && u16(data, 0) > 0)
                            return true;
                        pendingText = false;
                        if (record.type != Formula || data.size() < 16)
                            continue;
                        if (u16(data, 12) != 0xFFFF ? float64(data, 6) != 0 : data[6] == 1 || data[6] == 2)
                            return true;
                        pendingText = u16(data, 12) == 0xFFFF && data[6] == 0;
                    }
                } catch (const DamagedFile&) {
                    // read, and refused, with the sheet
                }
                work += records.position() - sheet.offset;
                if (work > m_stream.size())
                    return false;
            }
            return false;
        }

        // The bytes from a part's start to the next part's, or to the stream's end.
        std::size_t partBytes(std::uint32_t offset) const
        {
            const auto next = std::upper_bound(m_partStarts.begin(), m_partStarts.end(), offset);
            const std::size_t end
                = std::min<std::size_t>(next == m_partStarts.end() ? m_stream.size() : *next, m_stream.size());
            return offset < end ? end - offset : 0;
        }

        // Says which sheet is not where the workbook places it, and why; the read ends there.
        bool sheetFault(const SheetEntry& sheet, SheetFault fault)
        {
            m_out.byte('X');
            m_out.byte(std::uint8_t(fault));
            m_out.u32(sheet.offset);
            m_out.text(sheet.name);
            return false;
        }

        // False, the fault written, when the sheet is not at its place in the stream: a sheet
        // the workbook lists is never left out without a word.
        bool readSheet(const SheetEntry& sheet)
        {
            if (sheet.offset >= m_stream.size())
                return sheetFault(sheet, SheetFault::PastTheStream);
            m_place = DamagedPart::Sheet;
            m_sheetName = sheet.name;
            Records records(m_stream, sheet.offset, &m_recordAt);
            Record record;
            bool atStart = false;
            try {
                atStart = records.next(record) && record.type == Bof && record.data.size() >= 4;
            } catch (const DamagedFile&) {
                // the bytes there are no record at all
            }
            if (!atStart)
                return sheetFault(sheet, SheetFault::NoStart);
            if (u16(record.data, 2) != WorksheetPart)
                return sheetFault(sheet, SheetFault::NotAWorksheet);
            m_cells.clear();
            m_texts.clear();
            // Room for the cells the sheet's records can hold, a cell record taking 14 bytes or
            // more: a sheet of a million cells is gathered without copying them again and again.
            m_cells.reserve(partBytes(sheet.offset) / 14);
            std::uint32_t rows = 0, columns = 0;
            // A formula whose text result follows in a record of its own.
            bool textPending = false;
            std::string_view pendingCell;
            m_uncalcedSheet = m_manualSheet = false;
            m_formulaCells.clear();
            m_sharedFormulas.clear();
            // Embedded charts are parts of their own inside the sheet, each from BOF to EOF.
            int depth = 1;
            while (depth > 0 && records.next(record)) {
                const std::string_view data = record.data;
                switch (record.type) {
                case Bof:
                case Bof2:
                case Bof3:
                case Bof4:
                    ++depth;
                    continue;
                case Eof:
                    --depth;
                    continue;
                default:
                    if (depth != 1)
                        continue;
                }
                switch (record.type) {
                case Uncalced:
                    m_uncalcedSheet = true;
                    break;
                case CalcMode:
                    m_manualSheet = u16(data, 0) == 0;
                    break;
                case Dimensions:
                    if (m_biff8) {
                        rows = u32(data, 4);
                        columns = u16(data, 10);
                    } else {
                        rows = u16(data, 2);
                        columns = u16(data, 6);
                    }
                    break;
                case Number:
                    addNumber(data, float64(data, 6));
                    break;
                case Rk:
                    addNumber(data, rkNumber(u32(data, 6)));
                    break;
                case MulRk: {
                    if (data.size() < 6)
                        throw DamagedFile {};
                    const std::size_t count = (data.size() - 6) / 6;
                    const std::uint16_t row = u16(data, 0), first = u16(data, 2);
                    for (std::size_t i = 0; i < count; ++i)
                        addNumber(row, std::uint16_t(first + i), u16(data, 4 + 6 * i), rkNumber(u32(data, 6 + 6 * i)));
                    break;
                }
                case LabelSst: {
                    const std::uint32_t index = u32(data, 6);
                    if (std::size_t(index) + 1 >= m_sharedStarts.size())
                        throw DamagedFile {};
                    if (m_sharedStarts[index + 1] == m_sharedStarts[index])
                        break;
                    addCell(data, CellType::SharedText).text = { index, 0 };
                    break;
                }
                case Label:
                case RichLabel: {
                    Pieces value(data.substr(std::min<std::size_t>(6, data.size())));
                    addText(data, CellType::Text, text(value, 2));
                    break;
                }
                case BoolErr:
                    if (u16(data, 6) >> 8)
                        addText(data, CellType::Error, errorText(std::uint8_t(data[6])));
                    else
                        addTruth(data, data[6] != 0);
                    break;
                case SharedFormula:
                    noteSharedFormula(data);
                    break;
                case Formula:
                case Formula3:
                case Formula4:
                    if (record.type == Formula)
                        noteFormula(data);
                    textPending = false;
                    // The cached result: a double, or a tagged value whose top two bytes are 0xFFFF.
                    if (isPlaceholderResult(data)) {
                        const bool empty = u16(data, 12) == 0xFFFF;
                        Cell& cell = addCell(data, empty ? CellType::EmptyPlaceholder : CellType::ZeroPlaceholder);
                        cell.format = u16(data, 4);
                    } else if (u16(data, 12) != 0xFFFF) {
                        addNumber(data, float64(data, 6));
                        markStaleIf(data);
                    } else if (data[6] == 0) {
                        textPending = true;
                        pendingCell = data;
                    } else if (data[6] == 1) {
                        addTruth(data, data[8] != 0);
                        markStaleIf(data);
                    } else if (data[6] == 2) {
                        addText(data, CellType::Error, errorText(std::uint8_t(data[8])));
                        markStaleIf(data);
                    } else if (data[6] == EmptyResult && isStale(data)) {
                        // Shown as an empty cell until calculated, as an empty text's placeholder.
                        addCell(data, CellType::EmptyPlaceholder).format = u16(data, 4);
                    }
                    break;
                case FormulaText:
                    if (textPending) {
                        textPending = false;
                        Pieces value = records.continued(data);
                        const std::string result = text(value, 2);
                        if (result.empty() && isStale(pendingCell))
                            addCell(pendingCell, CellType::EmptyPlaceholder).format = u16(pendingCell, 4);
                        addText(pendingCell, CellType::Text, result);
                        if (!result.empty())
                            markStaleIf(pendingCell);
                    }
                    break;
                default:
                    break;
                }
            }
            // Each sheet's records are read once: sheets that name overlapping places in the
            // stream cannot make the work grow past the stream's size.
            m_work += records.position() - sheet.offset;
            if (m_work > m_stream.size() + (std::size_t(1) << 20))
                throw DamagedFile {};
            readFormulaTexts();
            writeSheet(sheet.name, rows, columns);
            return true;
        }

        // A formula cell's tokens, turned into text once the sheet's shared formulas are known.
        void noteFormula(std::string_view data)
        {
            if (!m_formulasWhole)
                return;
            if (data.size() < FormulaTokensAt + 2 || data.size() - FormulaTokensAt - 2 < u16(data, FormulaTokensAt)) {
                m_formulasWhole = false;
                return;
            }
            m_formulaCells.push_back(
                { u16(data, 0), u16(data, 2), data.substr(FormulaTokensAt + 2, u16(data, FormulaTokensAt)) });
        }

        // SHRFMLA: the tokens of the cells that point to its first cell, their relative references
        // counted from each of them.
        void noteSharedFormula(std::string_view data)
        {
            if (!m_formulasWhole)
                return;
            if (data.size() < 10 || data.size() - 10 < u16(data, 8)) {
                m_formulasWhole = false;
                return;
            }
            m_sharedFormulas[std::uint32_t(u16(data, 0)) << 8 | std::uint8_t(data[4])] = data.substr(10, u16(data, 8));
        }

        // The text of every formula cell of the sheet, in order of rows, then columns; none, and no
        // more for the sheets to come, at the first formula that cannot be turned in full (one
        // pointing to an array formula or a data table among them).
        void readFormulaTexts()
        {
            m_formulaTexts.clear();
            if (!m_formulasWhole)
                return;
            const auto before = [](const FormulaCell& a, const FormulaCell& b) {
                return a.row != b.row ? a.row < b.row : a.column < b.column;
            };
            std::stable_sort(m_formulaCells.begin(), m_formulaCells.end(), before);
            for (std::size_t i = 0; i < m_formulaCells.size(); ++i) {
                const FormulaCell& cell = m_formulaCells[i];
                // A cell written twice keeps its last formula, as it keeps its last value.
                if (i + 1 < m_formulaCells.size() && !before(cell, m_formulaCells[i + 1]))
                    continue;
                std::string_view tokens = cell.tokens;
                if (!tokens.empty() && std::uint8_t(tokens[0]) == PointToShared) {
                    const auto shared = tokens.size() == 5
                        ? m_sharedFormulas.find(std::uint32_t(u16(tokens, 1)) << 8 | (u16(tokens, 3) & 0xFF))
                        : m_sharedFormulas.end();
                    if (shared == m_sharedFormulas.end() || u16(tokens, 3) > 0xFF) {
                        m_formulasWhole = false;
                        break;
                    }
                    tokens = shared->second;
                }
                m_formulaWork += tokens.size();
                std::optional<std::string> text = formulaText(tokens, m_book, cell.row, cell.column, m_formulaWork);
                if (!text || m_formulaWork > FormulaWork) {
                    m_formulasWhole = false;
                    break;
                }
                m_formulaTexts.push_back({ cell.row, cell.column, std::move(*text) });
            }
            if (!m_formulasWhole)
                m_formulaTexts.clear();
        }

        void writeSheet(const std::string& name, std::uint32_t rows, std::uint32_t columns)
        {
            const auto before
                = [](const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; };
            // Programs other than Excel write cells in the order they were given; a cell written
            // twice keeps the last value, as a spreadsheet program shows it.
            if (!std::is_sorted(m_cells.begin(), m_cells.end(), before))
                std::stable_sort(m_cells.begin(), m_cells.end(), before);
            for (const Cell& cell : m_cells) {
                rows = std::max(rows, std::uint32_t(cell.row) + 1);
                columns = std::max(columns, std::uint32_t(cell.column) + 1);
            }
            for (const CellFormulaText& formula : m_formulaTexts) {
                rows = std::max(rows, std::uint32_t(formula.row) + 1);
                columns = std::max(columns, std::uint32_t(formula.column) + 1);
            }
            m_out.byte('S');
            m_out.text(name);
            m_out.u32(rows);
            m_out.u32(columns);
            for (std::size_t i = 0; i < m_cells.size(); ++i) {
                const Cell& cell = m_cells[i];
                if (i + 1 < m_cells.size() && !before(cell, m_cells[i + 1]))
                    continue;
                m_out.byte('C');
                m_out.u32(cell.row);
                m_out.u32(cell.column);
                m_out.byte(std::uint8_t(cell.type) | ((cell.truth & StaleBit) != 0 ? StaleResult : 0));
                switch (cell.type) {
                case CellType::Number:
                    m_out.number(cell.number);
                    m_out.u16(cell.format);
                    break;
                case CellType::Boolean:
                    m_out.byte(cell.truth & 1);
                    break;
                case CellType::SharedText:
                    m_out.u32(cell.text.at);
                    break;
                case CellType::EmptyPlaceholder:
                    break;
                case CellType::ZeroPlaceholder:
                    m_out.u16(cell.format);
                    break;
                default:
                    m_out.text(std::string_view(m_texts).substr(cell.text.at, cell.text.bytes));
                }
            }
            for (const CellFormulaText& formula : m_formulaTexts) {
                m_out.byte('R');
                m_out.u32(formula.row);
                m_out.u32(formula.column);
                m_out.text(formula.text);
            }
        }

        std::string_view m_stream;
        bool m_decrypted;
        Output& m_out;
        bool m_biff8 = true;
        bool m_date1904 = false;
        bool m_savedByCalculator = false;
        // The file's formulas hold results worked out by their writer (holdsWorkedOutResults).
        bool m_resultsWorkedOut = false;
        // What is being read, for the refusal of a damaged file.
        DamagedPart m_place = DamagedPart::Globals;
        std::string m_sheetName;
        std::size_t m_recordAt = 0;
        // The version that last saved the file (8 for 97 ... 15 for 2013), and the engine that
        // last calculated it in full (RECALCID), 0 for none.
        std::uint32_t m_lastSavedBy = 0;
        std::uint32_t m_recalcEngine = 0;
        // Every formula's stored result is stale; the sheet being read held UNCALCED; its
        // calculation is manual.
        bool m_workbookStale = false;
        bool m_uncalcedSheet = false;
        bool m_manualSheet = false;
        CodePageText m_codePage;
        std::vector<SheetEntry> m_sheets;
        // Where each sheet's part starts, in order.
        std::vector<std::uint32_t> m_partStarts;
        std::vector<std::pair<std::uint16_t, std::string>> m_formats;
        std::vector<std::uint16_t> m_cellFormats;
        std::string m_sharedTexts;
        // Where each shared text starts in m_sharedTexts, and after the last one where it ends.
        std::vector<std::size_t> m_sharedStarts { 0 };
        std::vector<Cell> m_cells;
        std::string m_texts;
        std::size_t m_work = 0;
        // The formulas: whether every one read so far was turned into text, what their references
        // name, the sheet's formula cells and shared formulas (by their first cell, row << 8 |
        // column), and the sheet's texts.
        struct FormulaCell {
            std::uint16_t row;
            std::uint16_t column;
            std::string_view tokens;
        };
        struct CellFormulaText {
            std::uint16_t row;
            std::uint16_t column;
            std::string text;
        };
        bool m_formulasWhole = true;
        FormulaBook m_book;
        std::vector<bool> m_ownBooks;
        std::vector<FormulaCell> m_formulaCells;
        std::map<std::uint32_t, std::string_view> m_sharedFormulas;
        std::vector<CellFormulaText> m_formulaTexts;
        std::size_t m_formulaWork = 0;
    };

    // Whether the file is a compound file holding an encrypted Office package (an .xlsx saved
    // with a password): its directory lists a stream named "EncryptedPackage". Looked for in
    // every 128-byte entry's place, so that it is told even when the rest of the file is not read.
    bool isEncryptedPackage(std::string_view file)
    {
        static const char16_t name[] = u"EncryptedPackage";
        constexpr std::size_t nameBytes = sizeof name; // 34, terminator included
        for (std::size_t at = 0; at + 128 <= file.size(); at += 128) {
            if (u16(file, at + 64) != nameBytes)
                continue;
            bool same = true;
            for (std::size_t i = 0; same && i < nameBytes / 2; ++i)
                same = u16(file, at + 2 * i) == name[i];
            if (same)
                return true;
        }
        return false;
    }

    // A stream's name as UTF-8 for the message (a name holds at most 31 characters).
    std::string utf8(std::u16string_view name)
    {
        std::string out;
        for (const char16_t unit : name) {
            const unsigned ch = unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit;
            if (ch < 0x80) {
                out += char(ch);
            } else if (ch < 0x800) {
                out += char(0xC0 | ch >> 6);
                out += char(0x80 | (ch & 0x3F));
            } else {
                out += char(0xE0 | ch >> 12);
                out += char(0x80 | (ch >> 6 & 0x3F));
                out += char(0x80 | (ch & 0x3F));
            }
        }
        return out;
    }

    // The file is damaged in `part`, at `offset` of it: the stream's start and its 'D' record.
    int writeDamage(Output& output, std::FILE* out, DamagedPart part, std::uint64_t offset, std::string_view name)
    {
        for (const char ch : std::string_view(StreamMagic, 4))
            output.byte(std::uint8_t(ch));
        output.byte(StreamVersion);
        output.byte('D');
        output.byte(std::uint8_t(part));
        output.u32(std::uint32_t(std::min<std::uint64_t>(offset, 0xFFFFFFFF)));
        output.text(name);
        output.flush();
        std::fflush(out);
        return Damaged;
    }

    // An encrypted .xlsx: the package decrypted with the default password, handed back whole for
    // the program to read as an .xlsx. Protected when another password (or a method not read here)
    // locks it, or when not even its compound file can be read to tell.
    int writeDecryptedPackage(std::string_view file, std::FILE* out)
    {
        std::string plain;
        Output output(out);
        try {
            const CompoundFile compound(file);
            std::string infoStorage, packageStorage;
            std::string_view info, package;
            if (!compound.stream(u"EncryptionInfo", infoStorage, info)
                || !compound.stream(u"EncryptedPackage", packageStorage, package))
                return Protected;
            if (decryptPackage(info, package, plain) == PackageEncryption::Locked)
                return Protected;
        } catch (const DamagedFile&) {
            return Protected;
        } catch (const DamagedEncryption& damage) {
            const DamagedPart part = damage.fault == EncryptionFault::Description ? DamagedPart::EncryptionInfo
                : damage.fault == EncryptionFault::PackageLength                  ? DamagedPart::EncryptedPackage
                                                                                  : DamagedPart::AlteredPackage;
            return writeDamage(output, out, part, damage.offset, {});
        } catch (const std::bad_alloc&) {
            return TooLarge;
        }
        if (plain.size() > 0xFFFFFFFF)
            return TooLarge;
        for (const char ch : std::string_view(StreamMagic, 4))
            output.byte(std::uint8_t(ch));
        output.byte(StreamVersion);
        output.byte('P');
        output.u32(std::uint32_t(plain.size()));
        output.flush();
        std::fwrite(plain.data(), 1, plain.size(), out);
        output.byte('E');
        output.flush();
        return std::fflush(out) == 0 && !std::ferror(out) ? Read : Damaged;
    }

} // namespace

int writeXlsCells(std::string_view file, std::FILE* out)
{
    if (isEncryptedPackage(file))
        return writeDecryptedPackage(file, out);
    int status = Damaged;
    try {
        const CompoundFile compound(file);
        std::string storage;
        std::string_view stream;
        if (!compound.stream(u"Workbook", storage, stream) && !compound.stream(u"Book", storage, stream))
            return Damaged;
        std::string plain;
        const Encryption encryption = decryptWorkbook(stream, plain);
        if (encryption == Encryption::Locked)
            return Protected;
        if (encryption == Encryption::Decrypted)
            stream = plain;
        Output output(out);
        for (const char ch : std::string_view(StreamMagic, 4))
            output.byte(std::uint8_t(ch));
        output.byte(StreamVersion);
        status = WorkbookReader(stream, encryption == Encryption::Decrypted, output).read();
        output.flush();
    } catch (const DamagedCompound& damage) {
        // The compound file's own structures are read before any of the stream is written.
        Output output(out);
        return writeDamage(output, out,
            DamagedPart(std::uint8_t(DamagedPart::CompoundHeader) - 1 + std::uint8_t(damage.part)), damage.offset,
            utf8(damage.stream));
    } catch (const DamagedFile&) {
        return Damaged;
    } catch (const std::bad_alloc&) {
        // More than the address space main() allows.
        return TooLarge;
    }
    return std::fflush(out) == 0 && !std::ferror(out) ? status : Damaged;
}

int writeXlsCells(const char* path, std::FILE* out)
{
    // The file is mapped, not copied: its workbook stream is then mostly read where it lies.
    const int file = ::open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return Damaged;
    struct stat info { };
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(file);
        return Damaged;
    }
    const std::size_t size = std::size_t(info.st_size);
    if (size == 0) {
        ::close(file);
        return writeXlsCells(std::string_view(), out);
    }
    void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file, 0);
    ::close(file);
    if (bytes == MAP_FAILED)
        return errno == ENOMEM ? TooLarge : Damaged;
    const int status = writeXlsCells(std::string_view(static_cast<const char*>(bytes), size), out);
    ::munmap(bytes, size);
    return status;
}

} // namespace xlsreader
