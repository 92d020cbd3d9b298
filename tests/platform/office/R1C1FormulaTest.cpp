// Formulas of XML workbooks of the 2003 kind come in R1C1 form, counted from their own cell; the
// copy LibreOffice calculates takes them in A1 form. Each row says why the A1 form is right.
#include "platform/office/R1C1Formula.h"

#include <gtest/gtest.h>

namespace {

struct FormulaCase {
    const char* name;
    const char* r1c1;
    int row; // the formula's cell
    int column;
    const char* a1;
};

void PrintTo(const FormulaCase& c, std::ostream* out) { *out << c.name; }

class R1C1FormulaTest : public ::testing::TestWithParam<FormulaCase> { };

TEST_P(R1C1FormulaTest, IsWrittenInA1Form)
{
    const FormulaCase& c = GetParam();
    EXPECT_EQ(office::detail::a1Formula(QString::fromUtf8(c.r1c1), c.row, c.column), QString::fromUtf8(c.a1));
}

INSTANTIATE_TEST_SUITE_P(Formulas, R1C1FormulaTest,
    ::testing::Values(
        // Absolute rows and columns take "$"; the texts in quotes stay as written.
        FormulaCase { "Absolute", R"(=IF(R2C4,"已付","未付"))", 5, 4, R"(=IF($D$2,"已付","未付"))" },
        FormulaCase { "AbsoluteRange", "=COUNTIF(R2C4:R3C4,TRUE)", 8, 4, "=COUNTIF($D$2:$D$3,TRUE)" },
        // Relative parts count from the formula's own cell (E5), without "$".
        FormulaCase { "Relative", "=RC[-1]*R[-3]C", 5, 5, "=D5*E2" },
        FormulaCase { "RelativeRange", "=SUM(R[-3]C:R[-1]C)", 5, 2, "=SUM(B2:B4)" },
        // A row given, the column the formula's own: "R2C" in D12 is D$2.
        FormulaCase { "MixedParts", "=AND(R2C,R3C)", 12, 4, "=AND(D$2,D$3)" },
        // Whole rows and columns, alone and as ranges.
        FormulaCase { "WholeRow", "=SUM(R2)", 5, 1, "=SUM($2:$2)" },
        FormulaCase { "WholeRows", "=SUM(R2:R[1])", 5, 1, "=SUM($2:6)" },
        FormulaCase { "WholeColumn", "=SUM(C[1])", 5, 1, "=SUM(B:B)" },
        FormulaCase { "WholeColumns", "=SUM(C1:C3)", 5, 9, "=SUM($A:$C)" },
        // Another sheet's cells, its name quoted or not; a quoted name is never read as cells.
        FormulaCase { "OtherSheet", "=订单!R1C1+'R1C1 表'!RC", 3, 2, "=订单!$A$1+'R1C1 表'!B3" },
        // Functions and names that begin like a reference stay as they are.
        FormulaCase { "FunctionsAndNames", "=ROUND(RC1,2)+COUNT(C2H5)+RATE(R1C1,1,1)", 2, 3,
            "=ROUND($A2,2)+COUNT(C2H5)+RATE($A$1,1,1)" },
        FormulaCase { "QuotesInText", R"(=R1C1&"a""RC""b")", 2, 2, R"(=$A$1&"a""RC""b")" },
        // An external workbook's name in brackets stays; its cells are converted.
        FormulaCase { "ExternalBook", "=[Book1.xls]Sheet1!R1C2", 1, 1, "=[Book1.xls]Sheet1!$B$1" },
        // A reference off the sheet is what a spreadsheet program shows for it.
        FormulaCase { "OffTheSheet", "=R[-5]C+1", 2, 1, "=#REF!+1" },
        FormulaCase { "LastColumn", "=R1C16384+RC[1]", 1, 16383, "=$XFD$1+XFD1" }),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
