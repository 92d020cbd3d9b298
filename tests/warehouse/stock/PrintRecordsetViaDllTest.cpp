// Printing the stock list through the print library: every row previewed, a missing library reported.
#include "warehouse/stock/PrintRecordsetViaDll.h"
#include "printdll/QuillonPreviews.h"
#include "support/AppFixture.h"
#include "warehouse/stock/QuillonBinding.h"
#include "warehouse/stock/StockTestData.h"

#include <gtest/gtest.h>

namespace {

using warehouse::PrintRecordsetViaDll;
using warehouse::QuillonBinding;
using warehouse::RecordsetControl;

using quillontest::previews;

// The headings and rows the one open preview lists, a row's cells joined by "|".
QStringList shownRows()
{
    // Row 0 holds the headings, so the first record is at index 1.
    QStringList rows;
    for (const QStringList& row : quillontest::shownTable())
        rows << row.join(QLatin1Char('|'));
    return rows;
}

class PrintRecordsetViaDllTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        stocktest::fillStock(db());
    }
    // Open previews and the binding's print data outlive a test, as the binding is one shared
    // instance. Both are cleared before the base class tears down, or the next test would find a
    // preview already open.
    void TearDown() override
    {
        quillontest::closePreviews();
        QuillonBinding::instance().ClearPrintData();
        AppFixture::TearDown();
    }
};

TEST_F(PrintRecordsetViaDllTest, LibraryPreviewsEveryStockRowWithNullCellsEmpty)
{
    RecordsetControl control;
    control.recordset = warehouse::allStockRows(db());
    // Set away from the start so that the check further down can show that printing leaves the
    // caller's position where it was.
    control.currentRecord = 2;
    PrintRecordsetViaDll(control, QStringLiteral("库存查询"));
    EXPECT_TRUE(dialogs.messages.empty());
    const QStringList shown = shownRows();
    // One row of headings and five stock rows; all are printed, not just those from the current
    // record on.
    ASSERT_EQ(shown.size(), 6);
    EXPECT_EQ(shown[0],
        QStringLiteral("编号|货物编号|货物名称|货物类别|货物规格|计量单位|库存数量|最低限量|最高限量|存放仓库"));
    EXPECT_EQ(shown[1], QStringLiteral("|A001|螺丝刀|工具|10mm|把|3|3|20|一号库"));
    EXPECT_EQ(shown[4], QStringLiteral("|A002|扳手|工具||个|2|2|10|一号库"));
    EXPECT_EQ(control.currentRecord, 2);

    // One preview at a time: a second print while it is open opens nothing and says nothing.
    PrintRecordsetViaDll(control, QStringLiteral("库存查询"));
    EXPECT_EQ(previews().size(), 1);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PrintRecordsetViaDllTest, AMissingLibraryOrFunctionIsReportedAndTheProgramGoesOn)
{
    RecordsetControl control;
    control.recordset = warehouse::allStockRows(db());
    // Two ways to fail: the first name can't be loaded at all, while the second is the C library,
    // which loads but lacks the print functions.
    for (const char* name : { "libquillon-moved-away.so", "libc.so.6" }) {
        QuillonBinding library { QString::fromUtf8(name) };
        // Printing twice with each binding shows that a failed attempt neither blocks the next one
        // nor silences its message: two libraries times two attempts make the four messages below.
        PrintRecordsetViaDll(control, QStringLiteral("库存查询"), library);
        PrintRecordsetViaDll(control, QStringLiteral("库存查询"), library);
    }
    ASSERT_EQ(dialogs.messages.size(), 4u);
    for (const ui::MessageRequest& m : dialogs.messages) {
        EXPECT_EQ(m.text, QStringLiteral("没有打印数据或打印数据未初始化!"));
        EXPECT_EQ(m.icon, ui::Icon::Information);
        EXPECT_EQ(m.title, QString());
    }
    EXPECT_TRUE(previews().empty());
}

TEST_F(PrintRecordsetViaDllTest, NothingToPrintIsSaidAndNothingOpens)
{
    struct Case {
        // Three states are told apart: no recordset at all, one without headings or records, and
        // one with headings but no records.
        std::optional<RecordsetControl::Recordset> recordset;
        const char* message;
    };
    // The wholly empty recordset has a message of its own; headings without records get the same
    // text as no recordset.
    const Case cases[] = {
        { std::nullopt, "没有打印数据或打印数据未初始化!" },
        { RecordsetControl::Recordset {}, "没有需打印的数据" },
        { RecordsetControl::Recordset { { "编号" }, {} }, "没有打印数据或打印数据未初始化!" },
    };
    for (const Case& c : cases) {
        // The recorder is shared by all cases, so it is emptied first and the count of one below
        // refers to this case alone.
        dialogs.messages.clear();
        RecordsetControl control;
        control.recordset = c.recordset;
        PrintRecordsetViaDll(control, QStringLiteral("库存查询"));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
        EXPECT_TRUE(previews().empty());
    }
}

TEST_F(PrintRecordsetViaDllTest, StockPageSetUpLoadsEveryStockRow)
{
    const RecordsetControl::Recordset rows = warehouse::allStockRows(db());
    EXPECT_EQ(rows.records.size(), 5u);
    // Records count from zero without a heading row, so this is the second stock row; column 9 is
    // its warehouse name and column 6 its quantity.
    EXPECT_EQ(rows.records[1][9].toString(), QStringLiteral("二号库"));
    EXPECT_EQ(rows.records[1][6].toString(), QStringLiteral("20"));
}

} // namespace
