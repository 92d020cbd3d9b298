// A legacy workbook's formula tokens turned into the text a spreadsheet shows for them, one row per
// kind of token, and nothing at all for a formula holding anything not turned in full.
#include "xlsreader/FormulaText.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

using xlsreader::FormulaBook;

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (const int value : values)
        out += char(value);
    return out;
}

std::string u16(int value) { return bytes({ value & 0xFF, value >> 8 & 0xFF }); }

// The tokens, by their number and what follows.
std::string ref(int row, int column, bool rowRelative, bool columnRelative, int token = 0x24)
{
    return bytes({ token }) + u16(row) + u16(column | (columnRelative ? 0x4000 : 0) | (rowRelative ? 0x8000 : 0));
}
std::string area(int firstRow, int lastRow, int firstColumn, int lastColumn, int token = 0x25)
{
    return bytes({ token }) + u16(firstRow) + u16(lastRow) + u16(firstColumn | 0xC000) + u16(lastColumn | 0xC000);
}
std::string integer(int value) { return bytes({ 0x1E }) + u16(value); }
std::string func(int id) { return bytes({ 0x41 }) + u16(id); }
std::string funcVar(int count, int id) { return bytes({ 0x42, count }) + u16(id); }
std::string attr(int kind, int data = 0) { return bytes({ 0x19, kind }) + u16(data); }
std::string wideText(const std::u16string& text)
{
    std::string out = bytes({ 0x17, int(text.size()), 1 });
    for (const char16_t unit : text)
        out += u16(unit);
    return out;
}

// The workbook of the 3D references: 订单, "Sheet 2", a chart sheet and 2024; EXTERNSHEET entry 0
// names 订单, 1 "Sheet 2", 2 another workbook, 3 the chart sheet, 4 订单 to "Sheet 2", 5 2024.
FormulaBook book()
{
    FormulaBook b;
    b.sheets = { std::string("订单"), std::string("Sheet 2"), std::nullopt, std::string("2024") };
    b.references = { FormulaBook::SheetSpan { 0, 0 }, FormulaBook::SheetSpan { 1, 1 }, std::nullopt,
        FormulaBook::SheetSpan { 2, 2 }, FormulaBook::SheetSpan { 0, 1 }, FormulaBook::SheetSpan { 3, 3 } };
    return b;
}

struct TokenCase {
    const char* name;
    std::string tokens;
    const char* text; // null: not turned
};

void PrintTo(const TokenCase& c, std::ostream* out) { *out << c.name; }

// Every formula sits in E5 (row 4, column 4), from which a shared formula's references count.
const TokenCase TokenCases[] = {
    { "Int", integer(5), "=5" },
    { "Num", bytes({ 0x1F, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F }), "=1.5" },
    { "NumShortestText", bytes({ 0x1F, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F }), "=0.1" },
    { "NumExponent", bytes({ 0x1F, 0x40, 0x8C, 0xB5, 0x78, 0x1D, 0xAF, 0x15, 0x44 }), "=1E+20" },
    { "StrWide", wideText(u"已付"), "=\"已付\"" },
    { "StrLatin1QuoteDoubled", bytes({ 0x17, 3, 0, 'a', '"', 'b' }), "=\"a\"\"b\"" },
    { "Bool", bytes({ 0x1D, 1 }), "=TRUE" },
    { "Err", bytes({ 0x1C, 0x2A }), "=#N/A" },
    { "RefRelative", ref(1, 3, true, true), "=D2" },
    { "RefAbsolute", ref(1, 3, false, false), "=$D$2" },
    { "RefMixed", ref(1, 3, true, false), "=$D2" },
    { "RefValueAndArrayClass", ref(0, 0, true, true, 0x44) + ref(0, 1, true, true, 0x64) + bytes({ 0x03 }), "=A1+B1" },
    { "Area", area(0, 2, 0, 1), "=A1:B3" },
    { "RefNCountsFromTheCell", ref(0xFFFF, 0xFF, true, true, 0x2C), "=D4" },
    { "RefNAbsoluteStays", ref(1, 3, false, false, 0x2C), "=$D$2" },
    { "AreaNCountsFromTheCell", bytes({ 0x2D }) + u16(0xFFFE) + u16(0) + u16(0xC000 | 0xFC) + u16(0xC000 | 0xFD),
        "=A3:B5" },
    { "Ref3dOwnSheet", bytes({ 0x3A }) + u16(0) + u16(0) + u16(0xC001), "=订单!B1" },
    { "Ref3dQuotedName", bytes({ 0x3A }) + u16(1) + u16(0) + u16(1), "='Sheet 2'!$B$1" },
    { "Ref3dNameOfDigits", bytes({ 0x3A }) + u16(5) + u16(0) + u16(0xC000), "='2024'!A1" },
    { "Area3dAcrossSheets", bytes({ 0x3B }) + u16(4) + u16(0) + u16(1) + u16(0xC000) + u16(0xC000),
        "='订单:Sheet 2'!A1:A2" },
    { "RefErr", bytes({ 0x2A, 0, 0, 0, 0 }), "=#REF!" },
    { "AreaErr3d", bytes({ 0x3D }) + u16(0) + std::string(8, '\0'), "=#REF!" },
    { "Binary", ref(0, 0, true, true) + ref(0, 1, true, true) + integer(2) + bytes({ 0x05, 0x03 }), "=A1+B1*2" },
    { "Comparisons",
        ref(0, 0, true, true) + integer(1) + bytes({ 0x0C }) + ref(0, 0, true, true) + integer(2) + bytes({ 0x0E })
            + bytes({ 0x08 }),
        "=A1>=1&A1<>2" },
    { "UnaryPercentParen", integer(5) + bytes({ 0x14, 0x13 }) + integer(2) + bytes({ 0x06, 0x15 }), "=(-5%/2)" },
    { "RangeOperator", ref(0, 0, true, true) + ref(2, 1, true, true) + bytes({ 0x11 }), "=A1:B3" },
    { "MissArg", ref(0, 0, true, true) + bytes({ 0x16 }) + integer(1) + funcVar(3, 1), "=IF(A1,,1)" },
    { "Func", ref(2, 5, true, true) + func(2), "=ISNA(F3)" },
    { "FuncVarWithIfJumps",
        ref(1, 3, true, true) + attr(0x02, 7) + wideText(u"已付") + attr(0x08, 9) + wideText(u"未付") + attr(0x08, 3)
            + funcVar(3, 1),
        "=IF(D2,\"已付\",\"未付\")" },
    { "AttrSum", area(0, 2, 0, 0) + attr(0x10), "=SUM(A1:A3)" },
    { "AttrSpaceLeavesTheText", attr(0x40, 0x0100) + integer(1) + attr(0x41, 0x0100) + func(63) + bytes({ 0x03 }),
        "=1+RAND()" },
    { "AttrChoose",
        integer(2) + attr(0x04, 1) + u16(0) + u16(0) + integer(7) + attr(0x08, 0) + integer(8) + attr(0x08, 0)
            + funcVar(3, 100),
        "=CHOOSE(2,7,8)" },
    { "MemFuncSkipped", bytes({ 0x29 }) + u16(0) + ref(0, 0, true, true), "=A1" },
    // Refused: whatever is not turned in full.
    { "Name", bytes({ 0x23, 1, 0, 0, 0 }), nullptr },
    { "NameX", bytes({ 0x39 }) + u16(0) + u16(1) + u16(0), nullptr },
    { "ArrayConstant", bytes({ 0x60 }) + std::string(7, '\0'), nullptr },
    { "DataTable", bytes({ 0x02 }) + u16(0) + u16(0), nullptr },
    { "PointToShared", bytes({ 0x01 }) + u16(0) + u16(0), nullptr },
    { "UnknownFunction", func(54), nullptr },
    { "AddInFunction", bytes({ 0x23, 1, 0, 0, 0 }) + funcVar(1, 255), nullptr },
    { "MacroCommand", integer(1) + funcVar(1, 0x8000 | 4), nullptr },
    { "TooManyArguments", integer(1) + integer(2) + funcVar(2, 2), nullptr },
    { "VariableFunctionAsFixed", integer(1) + func(1), nullptr },
    { "OtherWorkbook", bytes({ 0x3A }) + u16(2) + u16(0) + u16(0), nullptr },
    { "ChartSheet", bytes({ 0x3A }) + u16(3) + u16(0) + u16(0), nullptr },
    { "UnknownExternSheet", bytes({ 0x3A }) + u16(9) + u16(0) + u16(0), nullptr },
    { "UnknownError", bytes({ 0x1C, 0x2B }), nullptr },
    { "UnknownToken", bytes({ 0x18, 0x01 }), nullptr },
    { "CutShort", bytes({ 0x1F, 0, 0 }), nullptr },
    { "TwoValuesLeft", integer(1) + integer(2), nullptr },
    { "OperatorWithoutOperands", integer(1) + bytes({ 0x03 }), nullptr },
    { "Empty", "", nullptr },
};

class XlsFormulaTextTest : public ::testing::TestWithParam<TokenCase> { };

TEST_P(XlsFormulaTextTest, IsTheSpreadsheetsTextOrNothing)
{
    const TokenCase& c = GetParam();
    std::size_t work = 0;
    const std::optional<std::string> text = xlsreader::formulaText(c.tokens, book(), 4, 4, work);
    if (c.text) {
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, c.text);
    } else {
        EXPECT_FALSE(text.has_value()) << *text;
    }
}

INSTANTIATE_TEST_SUITE_P(Tokens, XlsFormulaTextTest, ::testing::ValuesIn(TokenCases),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A formula's text is bounded as a cell's is: tokens that would make more are not turned.
TEST(XlsFormulaTextBoundTest, ALongerTextThanACellHoldsIsNotTurned)
{
    std::string tokens = wideText(std::u16string(255, u'字'));
    for (int i = 0; i < 40; ++i)
        tokens += wideText(std::u16string(255, u'字')) + bytes({ 0x08 });
    std::size_t work = 0;
    EXPECT_FALSE(xlsreader::formulaText(tokens, book(), 0, 0, work).has_value());
    EXPECT_GT(work, 0u);
}

} // namespace
