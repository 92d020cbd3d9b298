#include "FormulaText.h"

#include "BiffRecords.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace xlsreader {

namespace {

    // A worksheet function by its number in the file format's function table, with the fewest and
    // most arguments it takes: PtgFunc names those of a fixed count, PtgFuncVar the others with
    // the count given. Macro-sheet functions and numbers no worksheet function has are left out.
    struct Function {
        std::uint16_t id;
        const char* name;
        std::uint8_t fewest;
        std::uint8_t most;
    };

    constexpr Function Functions[] = {
        { 0, "COUNT", 0, 30 },
        { 1, "IF", 2, 3 },
        { 2, "ISNA", 1, 1 },
        { 3, "ISERROR", 1, 1 },
        { 4, "SUM", 0, 30 },
        { 5, "AVERAGE", 1, 30 },
        { 6, "MIN", 1, 30 },
        { 7, "MAX", 1, 30 },
        { 8, "ROW", 0, 1 },
        { 9, "COLUMN", 0, 1 },
        { 10, "NA", 0, 0 },
        { 11, "NPV", 2, 30 },
        { 12, "STDEV", 1, 30 },
        { 13, "DOLLAR", 1, 2 },
        { 14, "FIXED", 2, 3 },
        { 15, "SIN", 1, 1 },
        { 16, "COS", 1, 1 },
        { 17, "TAN", 1, 1 },
        { 18, "ATAN", 1, 1 },
        { 19, "PI", 0, 0 },
        { 20, "SQRT", 1, 1 },
        { 21, "EXP", 1, 1 },
        { 22, "LN", 1, 1 },
        { 23, "LOG10", 1, 1 },
        { 24, "ABS", 1, 1 },
        { 25, "INT", 1, 1 },
        { 26, "SIGN", 1, 1 },
        { 27, "ROUND", 2, 2 },
        { 28, "LOOKUP", 2, 3 },
        { 29, "INDEX", 2, 4 },
        { 30, "REPT", 2, 2 },
        { 31, "MID", 3, 3 },
        { 32, "LEN", 1, 1 },
        { 33, "VALUE", 1, 1 },
        { 34, "TRUE", 0, 0 },
        { 35, "FALSE", 0, 0 },
        { 36, "AND", 1, 30 },
        { 37, "OR", 1, 30 },
        { 38, "NOT", 1, 1 },
        { 39, "MOD", 2, 2 },
        { 40, "DCOUNT", 3, 3 },
        { 41, "DSUM", 3, 3 },
        { 42, "DAVERAGE", 3, 3 },
        { 43, "DMIN", 3, 3 },
        { 44, "DMAX", 3, 3 },
        { 45, "DSTDEV", 3, 3 },
        { 46, "VAR", 1, 30 },
        { 47, "DVAR", 3, 3 },
        { 48, "TEXT", 2, 2 },
        { 49, "LINEST", 1, 4 },
        { 50, "TREND", 1, 4 },
        { 51, "LOGEST", 1, 4 },
        { 52, "GROWTH", 1, 4 },
        { 56, "PV", 3, 5 },
        { 57, "FV", 3, 5 },
        { 58, "NPER", 3, 5 },
        { 59, "PMT", 3, 5 },
        { 60, "RATE", 3, 6 },
        { 61, "MIRR", 3, 3 },
        { 62, "IRR", 1, 2 },
        { 63, "RAND", 0, 0 },
        { 64, "MATCH", 2, 3 },
        { 65, "DATE", 3, 3 },
        { 66, "TIME", 3, 3 },
        { 67, "DAY", 1, 1 },
        { 68, "MONTH", 1, 1 },
        { 69, "YEAR", 1, 1 },
        { 70, "WEEKDAY", 1, 2 },
        { 71, "HOUR", 1, 1 },
        { 72, "MINUTE", 1, 1 },
        { 73, "SECOND", 1, 1 },
        { 74, "NOW", 0, 0 },
        { 75, "AREAS", 1, 1 },
        { 76, "ROWS", 1, 1 },
        { 77, "COLUMNS", 1, 1 },
        { 78, "OFFSET", 3, 5 },
        { 82, "SEARCH", 2, 3 },
        { 83, "TRANSPOSE", 1, 1 },
        { 86, "TYPE", 1, 1 },
        { 97, "ATAN2", 2, 2 },
        { 98, "ASIN", 1, 1 },
        { 99, "ACOS", 1, 1 },
        { 100, "CHOOSE", 2, 30 },
        { 101, "HLOOKUP", 3, 4 },
        { 102, "VLOOKUP", 3, 4 },
        { 105, "ISREF", 1, 1 },
        { 109, "LOG", 1, 2 },
        { 111, "CHAR", 1, 1 },
        { 112, "LOWER", 1, 1 },
        { 113, "UPPER", 1, 1 },
        { 114, "PROPER", 1, 1 },
        { 115, "LEFT", 1, 2 },
        { 116, "RIGHT", 1, 2 },
        { 117, "EXACT", 2, 2 },
        { 118, "TRIM", 1, 1 },
        { 119, "REPLACE", 4, 4 },
        { 120, "SUBSTITUTE", 3, 4 },
        { 121, "CODE", 1, 1 },
        { 124, "FIND", 2, 3 },
        { 125, "CELL", 1, 2 },
        { 126, "ISERR", 1, 1 },
        { 127, "ISTEXT", 1, 1 },
        { 128, "ISNUMBER", 1, 1 },
        { 129, "ISBLANK", 1, 1 },
        { 130, "T", 1, 1 },
        { 131, "N", 1, 1 },
        { 140, "DATEVALUE", 1, 1 },
        { 141, "TIMEVALUE", 1, 1 },
        { 142, "SLN", 3, 3 },
        { 143, "SYD", 4, 4 },
        { 144, "DDB", 4, 5 },
        { 148, "INDIRECT", 1, 2 },
        { 162, "CLEAN", 1, 1 },
        { 163, "MDETERM", 1, 1 },
        { 164, "MINVERSE", 1, 1 },
        { 165, "MMULT", 2, 2 },
        { 167, "IPMT", 4, 6 },
        { 168, "PPMT", 4, 6 },
        { 169, "COUNTA", 0, 30 },
        { 183, "PRODUCT", 0, 30 },
        { 184, "FACT", 1, 1 },
        { 189, "DPRODUCT", 3, 3 },
        { 190, "ISNONTEXT", 1, 1 },
        { 193, "STDEVP", 1, 30 },
        { 194, "VARP", 1, 30 },
        { 195, "DSTDEVP", 3, 3 },
        { 196, "DVARP", 3, 3 },
        { 197, "TRUNC", 1, 2 },
        { 198, "ISLOGICAL", 1, 1 },
        { 199, "DCOUNTA", 3, 3 },
        { 204, "USDOLLAR", 1, 2 },
        { 205, "FINDB", 2, 3 },
        { 206, "SEARCHB", 2, 3 },
        { 207, "REPLACEB", 4, 4 },
        { 208, "LEFTB", 1, 2 },
        { 209, "RIGHTB", 1, 2 },
        { 210, "MIDB", 3, 3 },
        { 211, "LENB", 1, 1 },
        { 212, "ROUNDUP", 2, 2 },
        { 213, "ROUNDDOWN", 2, 2 },
        { 214, "ASC", 1, 1 },
        { 215, "DBCS", 1, 1 },
        { 216, "RANK", 2, 3 },
        { 219, "ADDRESS", 2, 5 },
        { 220, "DAYS360", 2, 3 },
        { 221, "TODAY", 0, 0 },
        { 222, "VDB", 5, 7 },
        { 227, "MEDIAN", 1, 30 },
        { 228, "SUMPRODUCT", 1, 30 },
        { 229, "SINH", 1, 1 },
        { 230, "COSH", 1, 1 },
        { 231, "TANH", 1, 1 },
        { 232, "ASINH", 1, 1 },
        { 233, "ACOSH", 1, 1 },
        { 234, "ATANH", 1, 1 },
        { 235, "DGET", 3, 3 },
        { 244, "INFO", 1, 1 },
        { 247, "DB", 4, 5 },
        { 252, "FREQUENCY", 2, 2 },
        { 261, "ERROR.TYPE", 1, 1 },
        { 269, "AVEDEV", 1, 30 },
        { 270, "BETADIST", 3, 5 },
        { 271, "GAMMALN", 1, 1 },
        { 272, "BETAINV", 3, 5 },
        { 273, "BINOMDIST", 4, 4 },
        { 274, "CHIDIST", 2, 2 },
        { 275, "CHIINV", 2, 2 },
        { 276, "COMBIN", 2, 2 },
        { 277, "CONFIDENCE", 3, 3 },
        { 278, "CRITBINOM", 3, 3 },
        { 279, "EVEN", 1, 1 },
        { 280, "EXPONDIST", 3, 3 },
        { 281, "FDIST", 3, 3 },
        { 282, "FINV", 3, 3 },
        { 283, "FISHER", 1, 1 },
        { 284, "FISHERINV", 1, 1 },
        { 285, "FLOOR", 2, 2 },
        { 286, "GAMMADIST", 4, 4 },
        { 287, "GAMMAINV", 3, 3 },
        { 288, "CEILING", 2, 2 },
        { 289, "HYPGEOMDIST", 4, 4 },
        { 290, "LOGNORMDIST", 3, 3 },
        { 291, "LOGINV", 3, 3 },
        { 292, "NEGBINOMDIST", 3, 3 },
        { 293, "NORMDIST", 4, 4 },
        { 294, "NORMSDIST", 1, 1 },
        { 295, "NORMINV", 3, 3 },
        { 296, "NORMSINV", 1, 1 },
        { 297, "STANDARDIZE", 3, 3 },
        { 298, "ODD", 1, 1 },
        { 299, "PERMUT", 2, 2 },
        { 300, "POISSON", 3, 3 },
        { 301, "TDIST", 3, 3 },
        { 302, "WEIBULL", 4, 4 },
        { 303, "SUMXMY2", 2, 2 },
        { 304, "SUMX2MY2", 2, 2 },
        { 305, "SUMX2PY2", 2, 2 },
        { 306, "CHITEST", 2, 2 },
        { 307, "CORREL", 2, 2 },
        { 308, "COVAR", 2, 2 },
        { 309, "FORECAST", 3, 3 },
        { 310, "FTEST", 2, 2 },
        { 311, "INTERCEPT", 2, 2 },
        { 312, "PEARSON", 2, 2 },
        { 313, "RSQ", 2, 2 },
        { 314, "STEYX", 2, 2 },
        { 315, "SLOPE", 2, 2 },
        { 316, "TTEST", 4, 4 },
        { 317, "PROB", 3, 4 },
        { 318, "DEVSQ", 1, 30 },
        { 319, "GEOMEAN", 1, 30 },
        { 320, "HARMEAN", 1, 30 },
        { 321, "SUMSQ", 0, 30 },
        { 322, "KURT", 1, 30 },
        { 323, "SKEW", 1, 30 },
        { 324, "ZTEST", 2, 3 },
        { 325, "LARGE", 2, 2 },
        { 326, "SMALL", 2, 2 },
        { 327, "QUARTILE", 2, 2 },
        { 328, "PERCENTILE", 2, 2 },
        { 329, "PERCENTRANK", 2, 3 },
        { 330, "MODE", 1, 30 },
        { 331, "TRIMMEAN", 2, 2 },
        { 332, "TINV", 2, 2 },
        { 336, "CONCATENATE", 0, 30 },
        { 337, "POWER", 2, 2 },
        { 342, "RADIANS", 1, 1 },
        { 343, "DEGREES", 1, 1 },
        { 344, "SUBTOTAL", 2, 30 },
        { 345, "SUMIF", 2, 3 },
        { 346, "COUNTIF", 2, 2 },
        { 347, "COUNTBLANK", 1, 1 },
        { 350, "ISPMT", 4, 4 },
        { 351, "DATEDIF", 3, 3 },
        { 354, "ROMAN", 1, 2 },
        { 358, "GETPIVOTDATA", 2, 30 },
        { 359, "HYPERLINK", 1, 2 },
        { 360, "PHONETIC", 1, 1 },
        { 361, "AVERAGEA", 1, 30 },
        { 362, "MAXA", 1, 30 },
        { 363, "MINA", 1, 30 },
        { 364, "STDEVPA", 1, 30 },
        { 365, "VARPA", 1, 30 },
        { 366, "STDEVA", 1, 30 },
        { 367, "VARA", 1, 30 },
        { 368, "BAHTTEXT", 1, 1 },
        { 379, "RTD", 3, 30 },
    };

    const Function* function(std::uint16_t id)
    {
        const auto* found = std::lower_bound(std::begin(Functions), std::end(Functions), id,
            [](const Function& f, std::uint16_t wanted) { return f.id < wanted; });
        return found != std::end(Functions) && found->id == id ? found : nullptr;
    }

    // The token numbers (ptg) of the parsed expression. A token of a class (reference, value or
    // array: 0x20, 0x40, 0x60 added to its base) is known by its base alone: the class says how
    // the spreadsheet evaluates it, never how it is written.
    enum Token : std::uint8_t {
        Exp = 0x01,
        Add = 0x03,
        Sub = 0x04,
        Mul = 0x05,
        Div = 0x06,
        Power = 0x07,
        Concat = 0x08,
        Lt = 0x09,
        Le = 0x0A,
        Eq = 0x0B,
        Ge = 0x0C,
        Gt = 0x0D,
        Ne = 0x0E,
        Isect = 0x0F,
        Union = 0x10,
        Range = 0x11,
        Uplus = 0x12,
        Uminus = 0x13,
        Percent = 0x14,
        Paren = 0x15,
        MissArg = 0x16,
        Str = 0x17,
        Attr = 0x19,
        Err = 0x1C,
        Bool = 0x1D,
        Int = 0x1E,
        Num = 0x1F,
        Func = 0x21,
        FuncVar = 0x22,
        Ref = 0x24,
        Area = 0x25,
        MemArea = 0x26,
        MemErr = 0x27,
        MemNoMem = 0x28,
        MemFunc = 0x29,
        RefErr = 0x2A,
        AreaErr = 0x2B,
        RefN = 0x2C,
        AreaN = 0x2D,
        Ref3d = 0x3A,
        Area3d = 0x3B,
        RefErr3d = 0x3C,
        AreaErr3d = 0x3D,
    };

    // PtgAttr's kinds, by their bits.
    constexpr std::uint8_t AttrChoose = 0x04;
    constexpr std::uint8_t AttrSum = 0x10;
    // Past the worksheet's 256 columns and 65,536 rows of the format.
    constexpr std::uint16_t Columns = 256;

    void appendUtf8(std::string& out, char32_t ch)
    {
        if (ch < 0x80) {
            out += char(ch);
        } else if (ch < 0x800) {
            out += char(0xC0 | ch >> 6);
            out += char(0x80 | (ch & 0x3F));
        } else if (ch < 0x10000) {
            out += char(0xE0 | ch >> 12);
            out += char(0x80 | (ch >> 6 & 0x3F));
            out += char(0x80 | (ch & 0x3F));
        } else {
            out += char(0xF0 | ch >> 18);
            out += char(0x80 | (ch >> 12 & 0x3F));
            out += char(0x80 | (ch >> 6 & 0x3F));
            out += char(0x80 | (ch & 0x3F));
        }
    }

    std::string columnLetters(unsigned column)
    {
        std::string letters;
        for (unsigned n = column + 1; n > 0; n = (n - 1) / 26)
            letters.insert(letters.begin(), char('A' + (n - 1) % 26));
        return letters;
    }

    // A number as the shortest text that reads back as the same double, whatever the locale.
    std::string numberText(double value)
    {
        char text[32];
        const std::to_chars_result end = std::to_chars(std::begin(text), std::end(text), value);
        std::string out(text, end.ptr);
        std::replace(out.begin(), out.end(), 'e', 'E');
        return out;
    }

    class Decoder {
    public:
        Decoder(
            std::string_view rgce, const FormulaBook& book, std::uint16_t row, std::uint16_t column, std::size_t& work)
            : m_rgce(rgce)
            , m_book(book)
            , m_row(row)
            , m_column(column)
            , m_work(work)
        {
        }

        std::optional<std::string> decode()
        {
            while (m_at < m_rgce.size()) {
                if (!token())
                    return std::nullopt;
            }
            if (m_stack.size() != 1)
                return std::nullopt;
            return "=" + m_stack.front();
        }

    private:
        bool has(std::size_t count) const { return m_rgce.size() - m_at >= count; }
        std::uint8_t byte() { return std::uint8_t(m_rgce[m_at++]); }
        std::uint16_t u16()
        {
            const std::uint16_t value = std::uint16_t(byte());
            return std::uint16_t(value | byte() << 8);
        }

        // Pushes a text built of `parts`, within the bound on a formula's text.
        bool push(std::string text)
        {
            if (text.size() + 1 > MaxFormulaBytes)
                return false;
            m_work += text.size();
            m_stack.push_back(std::move(text));
            return true;
        }

        std::string pop()
        {
            std::string top = std::move(m_stack.back());
            m_stack.pop_back();
            return top;
        }

        bool binary(const char* op)
        {
            if (m_stack.size() < 2)
                return false;
            std::string right = pop();
            std::string left = pop();
            return push(left + op + right);
        }

        bool call(const char* name, std::size_t count)
        {
            if (m_stack.size() < count)
                return false;
            std::string text = name;
            text += '(';
            for (std::size_t i = m_stack.size() - count; i < m_stack.size(); ++i) {
                if (text.size() > MaxFormulaBytes)
                    return false;
                if (i > m_stack.size() - count)
                    text += ',';
                text += m_stack[i];
            }
            m_stack.resize(m_stack.size() - count);
            return push(text + ')');
        }

        // A cell's address from a row and the column field (its bits 14 and 15 say whether the
        // column and row are relative); `offsets`: relative parts are counted from the formula's
        // cell, wrapping round the sheet's edges as the spreadsheet wraps them.
        std::optional<std::string> cell(std::uint16_t row, std::uint16_t columnField, bool offsets) const
        {
            const bool rowRelative = (columnField & 0x8000) != 0;
            const bool columnRelative = (columnField & 0x4000) != 0;
            unsigned column = columnField & 0x3FFF;
            if (offsets && columnRelative)
                column = (m_column + unsigned(std::int8_t(column & 0xFF))) % Columns;
            if (offsets && rowRelative)
                row = std::uint16_t(m_row + row);
            if (column >= Columns)
                return std::nullopt;
            return (columnRelative ? "" : "$") + columnLetters(column) + (rowRelative ? "" : "$")
                + std::to_string(unsigned(row) + 1);
        }

        std::optional<std::string> area(bool offsets)
        {
            const std::uint16_t firstRow = u16(), lastRow = u16(), firstColumn = u16(), lastColumn = u16();
            const std::optional<std::string> first = cell(firstRow, firstColumn, offsets);
            const std::optional<std::string> last = cell(lastRow, lastColumn, offsets);
            if (!first || !last)
                return std::nullopt;
            return *first + ":" + *last;
        }

        // The sheets an EXTERNSHEET entry names, with the "!" after them; nothing for any but the
        // workbook's own worksheets.
        std::optional<std::string> sheets(std::uint16_t entry) const
        {
            if (entry >= m_book.references.size() || !m_book.references[entry])
                return std::nullopt;
            const FormulaBook::SheetSpan span = *m_book.references[entry];
            if (span.first > span.last || span.last >= m_book.sheets.size() || !m_book.sheets[span.first]
                || !m_book.sheets[span.last])
                return std::nullopt;
            const std::string& first = *m_book.sheets[span.first];
            if (span.first == span.last)
                return sheetNameInFormula(first) + "!";
            const std::string& last = *m_book.sheets[span.last];
            const std::string both = first + ":" + last;
            // Quoted as one where either needs it.
            if (sheetNameInFormula(first) == first && sheetNameInFormula(last) == last)
                return both + "!";
            return sheetNameInFormula(both) + "!";
        }

        std::optional<std::string> text()
        {
            if (!has(2))
                return std::nullopt;
            const std::size_t count = byte();
            const bool wide = (byte() & 1) != 0;
            if (!has(count * (wide ? 2 : 1)))
                return std::nullopt;
            std::string out = "\"";
            char16_t high = 0;
            for (std::size_t i = 0; i < count; ++i) {
                const char16_t unit = wide ? char16_t(u16()) : char16_t(byte());
                if (high != 0) {
                    if (unit >= 0xDC00 && unit <= 0xDFFF) {
                        appendUtf8(out, 0x10000 + ((char32_t(high) - 0xD800) << 10) + (unit - 0xDC00));
                        high = 0;
                        continue;
                    }
                    appendUtf8(out, 0xFFFD);
                    high = 0;
                }
                if (unit >= 0xD800 && unit <= 0xDBFF)
                    high = unit;
                else if (unit >= 0xDC00 && unit <= 0xDFFF)
                    appendUtf8(out, 0xFFFD);
                else if (unit == u'"')
                    out += "\"\"";
                else
                    appendUtf8(out, unit);
            }
            if (high != 0)
                appendUtf8(out, 0xFFFD);
            return out + "\"";
        }

        // One token read and applied to the stack; false for what is not turned in full.
        bool token()
        {
            const std::uint8_t id = byte();
            const std::uint8_t base = id < 0x20 ? id : std::uint8_t((id & 0x1F) | 0x20);
            switch (base) {
            case Add:
                return binary("+");
            case Sub:
                return binary("-");
            case Mul:
                return binary("*");
            case Div:
                return binary("/");
            case Power:
                return binary("^");
            case Concat:
                return binary("&");
            case Lt:
                return binary("<");
            case Le:
                return binary("<=");
            case Eq:
                return binary("=");
            case Ge:
                return binary(">=");
            case Gt:
                return binary(">");
            case Ne:
                return binary("<>");
            case Isect:
                return binary(" ");
            case Union:
                return binary(",");
            case Range:
                return binary(":");
            case Uplus:
            case Uminus:
                return !m_stack.empty() && push((base == Uplus ? "+" : "-") + pop());
            case Percent:
                return !m_stack.empty() && push(pop() + "%");
            case Paren:
                return !m_stack.empty() && push("(" + pop() + ")");
            case MissArg:
                return push({});
            case Str: {
                std::optional<std::string> quoted = text();
                return quoted && push(std::move(*quoted));
            }
            case Attr:
                return attribute();
            case Err: {
                if (!has(1))
                    return false;
                const char* error = errorValueText(byte());
                return error && push(error);
            }
            case Bool:
                return has(1) && push(byte() != 0 ? "TRUE" : "FALSE");
            case Int:
                return has(2) && push(std::to_string(u16()));
            case Num: {
                if (!has(8))
                    return false;
                std::uint64_t bits = 0;
                for (int i = 0; i < 8; ++i)
                    bits |= std::uint64_t(byte()) << (8 * i);
                double value;
                std::memcpy(&value, &bits, sizeof value);
                return std::isfinite(value) && push(numberText(value));
            }
            case Func: {
                if (!has(2))
                    return false;
                const Function* f = function(u16());
                return f && f->fewest == f->most && call(f->name, f->fewest);
            }
            case FuncVar: {
                if (!has(3))
                    return false;
                const std::size_t count = byte() & 0x7F;
                const std::uint16_t tab = u16();
                // The top bit marks a command-equivalent function of macro sheets; 255 is an add-in
                // or user-defined function, named by the token under its arguments.
                const Function* f = tab & 0x8000 ? nullptr : function(tab);
                return f && count >= f->fewest && count <= f->most && call(f->name, count);
            }
            case Ref:
            case RefN: {
                if (!has(4))
                    return false;
                const std::uint16_t row = u16(), column = u16();
                const std::optional<std::string> address = cell(row, column, base == RefN);
                return address && push(*address);
            }
            case Area:
            case AreaN: {
                if (!has(8))
                    return false;
                const std::optional<std::string> range = area(base == AreaN);
                return range && push(*range);
            }
            case Ref3d:
            case Area3d: {
                if (!has(base == Ref3d ? 6 : 10))
                    return false;
                const std::optional<std::string> sheet = sheets(u16());
                if (!sheet)
                    return false;
                std::optional<std::string> where;
                if (base == Ref3d) {
                    const std::uint16_t row = u16(), column = u16();
                    where = cell(row, column, false);
                } else {
                    where = area(false);
                }
                return where && push(*sheet + *where);
            }
            case RefErr:
            case AreaErr:
            case RefErr3d:
            case AreaErr3d: {
                const std::size_t size = base == RefErr ? 4 : base == AreaErr ? 8 : base == RefErr3d ? 6 : 10;
                if (!has(size))
                    return false;
                m_at += size;
                return push("#REF!");
            }
            // What the spreadsheet kept of a subexpression's result, ahead of the subexpression's
            // own tokens, which follow and are turned as they come.
            case MemArea:
            case MemErr:
            case MemNoMem:
                if (!has(6))
                    return false;
                m_at += 6;
                return true;
            case MemFunc:
                if (!has(2))
                    return false;
                m_at += 2;
                return true;
            default:
                // PtgExp and PtgTbl (read by the caller, never inside an expression), names,
                // array constants, the extended tokens, and numbers no token has.
                return false;
            }
        }

        // PtgAttr: the jumps of IF and CHOOSE, volatility and spaces leave the text as it is; a
        // SUM of one argument is written as that.
        bool attribute()
        {
            if (!has(3))
                return false;
            const std::uint8_t kind = byte();
            const std::uint16_t data = u16();
            if (kind & AttrChoose) {
                const std::size_t jumps = std::size_t(data) + 1;
                if (!has(2 * jumps))
                    return false;
                m_at += 2 * jumps;
                return true;
            }
            if (kind & AttrSum)
                return call("SUM", 1);
            return true;
        }

        std::string_view m_rgce;
        const FormulaBook& m_book;
        std::uint16_t m_row;
        std::uint16_t m_column;
        std::size_t& m_work;
        std::size_t m_at = 0;
        std::vector<std::string> m_stack;
    };

    // Whether a code point is one a spreadsheet leaves a sheet name unquoted for: letters and the
    // ideographs and syllables of the scripts its users write names in.
    bool plainCharacter(char32_t ch)
    {
        if (ch < 0x80)
            return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_'
                || ch == '.';
        return (ch >= 0xC0 && ch <= 0x24F && ch != 0xD7 && ch != 0xF7) || (ch >= 0x3040 && ch <= 0x30FF)
            || (ch >= 0x3400 && ch <= 0x4DBF) || (ch >= 0x4E00 && ch <= 0x9FFF) || (ch >= 0xAC00 && ch <= 0xD7AF)
            || (ch >= 0xF900 && ch <= 0xFAFF);
    }

    // The code points of valid UTF-8; nothing for bytes that are not.
    std::optional<std::u32string> codePoints(std::string_view text)
    {
        std::u32string out;
        for (std::size_t i = 0; i < text.size();) {
            const auto lead = std::uint8_t(text[i]);
            const int length = lead < 0x80 ? 1
                : (lead >> 5) == 6         ? 2
                : (lead >> 4) == 14        ? 3
                : (lead >> 3) == 30        ? 4
                                           : 0;
            if (length == 0 || i + std::size_t(length) > text.size())
                return std::nullopt;
            char32_t ch = length == 1 ? lead : lead & (0xFF >> (length + 1));
            for (int k = 1; k < length; ++k)
                ch = ch << 6 | (std::uint8_t(text[i + std::size_t(k)]) & 0x3F);
            out += ch;
            i += std::size_t(length);
        }
        return out;
    }

    // "A1" .. "XFD1048576" and "R1C1", "R", "C", "RC", "R1", "C1": names a spreadsheet reads as a
    // cell's or a row's or column's address.
    bool readsAsAddress(std::string_view name)
    {
        std::size_t letters = 0;
        while (letters < name.size() && std::isalpha(static_cast<unsigned char>(name[letters])))
            ++letters;
        const bool digitsAfter = letters < name.size()
            && std::all_of(name.begin() + std::ptrdiff_t(letters), name.end(),
                [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)) != 0; });
        if (letters >= 1 && letters <= 3 && digitsAfter)
            return true;
        std::size_t at = 0;
        const auto part = [&](char upper) {
            if (at >= name.size() || std::toupper(static_cast<unsigned char>(name[at])) != upper)
                return false;
            ++at;
            while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at])))
                ++at;
            return true;
        };
        const bool row = part('R');
        const bool column = part('C');
        return (row || column) && at == name.size();
    }

} // namespace

std::string sheetNameInFormula(std::string_view name)
{
    const std::optional<std::u32string> points = codePoints(name);
    const bool plain = points && !points->empty() && !((*points)[0] >= '0' && (*points)[0] <= '9')
        && (*points)[0] != '.' && std::all_of(points->begin(), points->end(), plainCharacter) && !readsAsAddress(name);
    if (plain)
        return std::string(name);
    std::string quoted = "'";
    for (const char ch : name) {
        quoted += ch;
        if (ch == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

std::optional<std::string> formulaText(
    std::string_view rgce, const FormulaBook& book, std::uint16_t row, std::uint16_t column, std::size_t& work)
{
    return Decoder(rgce, book, row, column, work).decode();
}

} // namespace xlsreader
