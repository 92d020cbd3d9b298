// A structured reference that names no table is given the name of the table its formula stands in;
// nothing else in a formula changes.
#include "platform/office/XlsxTables.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct NamingCase {
    const char* name;
    const char* formula;
    const char* named;
};

void PrintTo(const NamingCase& c, std::ostream* out) { *out << c.name; }

class TableNameTest : public ::testing::TestWithParam<NamingCase> { };

TEST_P(TableNameTest, IsGivenWhereTheReferenceNamesNone)
{
    office::detail::SheetTable table;
    table.name = QStringLiteral("订单");
    table.columns = QStringList { QStringLiteral("商品"), QStringLiteral("金额"), QStringLiteral("Amount [net]") };
    EXPECT_EQ(office::detail::withTableName(QString::fromUtf8(GetParam().formula), table),
        QString::fromUtf8(GetParam().named));
}

INSTANTIATE_TEST_SUITE_P(Formulas, TableNameTest,
    ::testing::Values(NamingCase { "TotalsRow", "SUBTOTAL(109,[金额])", "SUBTOTAL(109,订单[金额])" },
        NamingCase { "Named", "SUBTOTAL(109,订单[金额])", "SUBTOTAL(109,订单[金额])" },
        NamingCase { "ThisRow", "[@金额]*2+[[#This Row],[金额]]", "订单[@金额]*2+订单[[#This Row],[金额]]" },
        NamingCase { "SpecialItem", "ROWS([#Data])", "ROWS(订单[#Data])" },
        // Column names are matched without regard to case, escapes read.
        NamingCase { "EscapedColumn", "SUM([amount '[net']])", "SUM(订单[amount '[net']])" },
        // A bracket that is no column of the table is not the table's.
        NamingCase { "OtherColumn", "SUM([备注])", "SUM([备注])" },
        // Another workbook's number before a sheet or a name stays a link.
        NamingCase { "OtherWorkbook", "[1]Sheet1!A1+[金额]", "[1]Sheet1!A1+订单[金额]" },
        NamingCase { "OtherWorkbookNamedAsAColumn", "[金额]Sheet1!A1", "[金额]Sheet1!A1" },
        NamingCase { "OtherWorkbooksName", "[金额]!Total", "[金额]!Total" },
        NamingCase { "QuotedSheet", "'[金额]Sheet'!A1", "'[金额]Sheet'!A1" },
        NamingCase { "Text", R"("[金额]"&[金额])", R"("[金额]"&订单[金额])" },
        NamingCase { "Unclosed", "SUM([金额", "SUM([金额" }),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
