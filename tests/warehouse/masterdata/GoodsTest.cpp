// The goods page: adding goods refused in order, stored values, number columns, goods kept while named.
#include "warehouse/masterdata/Goods.h"
#include "platform/Decimal.h"
#include "platform/db/Database.h"
#include "support/AppFixture.h"
#include "warehouse/DocumentTypes.h"
#include "warehouse/WarehouseSchema.h"
#include "warehouse/WarehouseTestData.h"

#include <limits>

#include <gtest/gtest.h>

namespace {

using namespace warehouse;
using warehousetest::addDocumentLine;
using warehousetest::count;
using warehousetest::refusalOf;

// Registers, lists, edits and deletes goods and their categories against the fixture's database,
// and checks the row store and number texts behind the lists on their own. Where a call must be
// refused, refusalOf yields the message to compare. goods() supplies a registration that passes
// the checks, so a test alters just the fields it is about. Quantities are held as whole
// ten-thousandths: 25000 stands for 2.5.
class GoodsTest : public testsupport::AppFixture {
protected:
    static NewGoods goods(const QString& code)
    {
        NewGoods g;
        g.code = code;
        g.name = QStringLiteral("螺丝");
        g.unit = QStringLiteral("个");
        return g;
    }
};

TEST_F(GoodsTest, AddGoodsRefusesInOrder)
{
    struct Case {
        std::function<void(NewGoods&)> change;
        const char* refusal;
    };
    // The first case clears both code and name and still gets the code's message, which fixes the
    // order of the checks; the second does the same for name and unit. The safety stock cases fill
    // one limit at a time, so the demand moves from minimum to maximum to reorder point. The later
    // cases leave the flag off: a limit that is filled in is checked even when none is required.
    const Case cases[] = {
        { [](NewGoods& g) {
             g.code.clear();
             g.name.clear();
         },
            "请填写货物编号!" },
        { [](NewGoods& g) {
             g.name.clear();
             g.unit.clear();
         },
            "请填写货物名称!" },
        { [](NewGoods& g) { g.unit.clear(); }, "请填写计量单位!" },
        { [](NewGoods& g) { g.safetyStock = true; }, "请填写最低限量!" },
        { [](NewGoods& g) {
             g.safetyStock = true;
             g.minimum = "1";
         },
            "请填写最高限量!" },
        { [](NewGoods& g) {
             g.safetyStock = true;
             g.minimum = "1";
             g.maximum = "9";
         },
            "请填写补货点数据!" },
        { [](NewGoods& g) { g.minimum = "五"; }, "请输入有效数字！" },
        // A limit is a stock quantity: a fifth place or a sign is refused as the documents refuse it.
        { [](NewGoods& g) { g.minimum = "0.00001"; }, "最低限量 请填写数值类型!" },
        { [](NewGoods& g) { g.maximum = "-1"; }, "最高限量 请填写数值类型!" },
        { [](NewGoods& g) { g.reorderPoint = "-0.5"; }, "补货点 请填写数值类型!" },
    };
    for (const Case& c : cases) {
        NewGoods g = goods(QStringLiteral("G1"));
        c.change(g);
        EXPECT_EQ(refusalOf([&] { addGoods(db(), g); }), QString::fromUtf8(c.refusal)) << c.refusal;
    }
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM 货物信息")), 0);
}

TEST_F(GoodsTest, StoredGoodsKeepQuotesLimitsAndTheFlag)
{
    NewGoods g = goods(QStringLiteral("G'1"));
    g.name = QStringLiteral("\"大\"螺丝");
    g.category = QStringLiteral("五金");
    g.safetyStock = true;
    g.minimum = QStringLiteral("2.5");
    g.maximum = QStringLiteral("100");
    g.reorderPoint = QStringLiteral("10");
    addGoods(db(), g);
    addGoods(db(), goods(QStringLiteral(" ")));
    // Codes are compared without regard to case, so g'1 collides with the stored G'1; the message
    // quotes the code as typed.
    EXPECT_EQ(
        refusalOf([&] { addGoods(db(), goods(QStringLiteral("g'1"))); }), QStringLiteral("货物编号 g'1 已经登记过了!"));
    const MasterRows rows = listGoods(db());
    ASSERT_EQ(rows.lists().size(), 2u);
    // The cells run code, name, category, specification, unit, reorder point, minimum, maximum,
    // remark, flag, so 10 stands before 2.5 and 100. The flag reads 0 when off and -1 when on.
    EXPECT_EQ(rows.lists()[0], (QStringList { " ", "螺丝", "", "", "个", "", "", "", "", "0" }));
    EXPECT_EQ(rows.lists()[1], (QStringList { "G'1", "\"大\"螺丝", "五金", "", "个", "10", "2.5", "100", "", "-1" }));
}

TEST_F(GoodsTest, GridCellsOfNumberColumnsTakeOnlyNumbers)
{
    addGoods(db(), goods(QStringLiteral("G1")));
    // Starting from the listed row keeps the other cells valid, so each refusal is caused by the
    // cell changed last. Index 9 is the safety stock flag, 6 the minimum and 0 the code.
    QStringList row = listGoods(db()).lists().at(0);
    row[9] = QStringLiteral("1");
    EXPECT_EQ(refusalOf([&] { storeRow(db(), goodsTable(), QStringLiteral("G1"), row); }),
        QStringLiteral("设置安全库存只能是-1或0!"));
    row[9] = QStringLiteral("-1");
    row[6] = QStringLiteral("abc");
    EXPECT_EQ(refusalOf([&] { storeRow(db(), goodsTable(), QStringLiteral("G1"), row); }),
        QStringLiteral("请输入有效数字！"));
    row[6] = QStringLiteral("3");
    // The row is found by the code passed in, and the changed code cell is dropped: the list still
    // shows G1 while the minimum becomes 3.
    row[0] = QStringLiteral("改过的编号");
    storeRow(db(), goodsTable(), QStringLiteral("G1"), row);
    EXPECT_EQ(listGoods(db()).lists().at(0).value(0), QStringLiteral("G1"));
    EXPECT_EQ(listGoods(db()).lists().at(0).value(6), QStringLiteral("3"));
    EXPECT_EQ(listGoods(db()).lists().at(0).value(9), QStringLiteral("-1"));
}

TEST(MasterRowsTest, DecimalTextsAreTheDecimalsOwn)
{
    // The largest qint64 is paired with its negative; the smallest is left out because it has no
    // positive counterpart. Trailing zeros are dropped: 25000 gives 2.5 and -99990 gives -9.999.
    for (const qint64 units : { qint64(0), qint64(1), qint64(-1), qint64(10), qint64(25000), qint64(-5000),
             qint64(10000), qint64(-10000), qint64(123456789), qint64(1000000000000), qint64(-99990),
             std::numeric_limits<qint64>::max(), -std::numeric_limits<qint64>::max() }) {
        std::string text;
        appendDecimalText(text, units);
        EXPECT_EQ(QString::fromStdString(text), platform::Decimal::fromUnits(units).toString()) << units;
    }
}

TEST_F(GoodsTest, ListedCellsShowWhatTheirColumnShowsForAnyStoredValue)
{
    // Values the page never writes but a file may hold: each cell shows what shownText gives.
    db().execute(QStringLiteral("INSERT INTO 货物信息 (编号, 货物名称, 货物类别, 计量单位, 补货点, 最低限量, "
                                "最高限量, 备注, 设置安全库存) VALUES"
                                " (1, 2.5, '', x'E89EBA', 12345, 2.5, 'abc', 7, 'x'),"
                                " ('G2', '螺丝😀', NULL, '个', -15000, NULL, -1, NULL, 0),"
                                " ('G3', '', 'A', '个', 9223372036854775807, 0, '', x'', 3.5)"));
    const MasterTable& table = goodsTable();
    // Reads the same rows straight from the table. The columns must stand in the order of
    // table.columns, since one index serves both, and the sort must match that of listGoods for
    // the lists to compare equal.
    db::Statement query = db().prepare(
        QStringLiteral("SELECT 编号, 货物名称, 货物类别, 货物规格, 计量单位, 补货点, 最低限量, 最高限量, 备注,"
                       " 设置安全库存 FROM 货物信息 ORDER BY 编号"));
    std::vector<QStringList> expected;
    while (query.step()) {
        QStringList row;
        for (int c = 0; c < 10; ++c)
            row << shownText(table.columns[static_cast<size_t>(c)], query.columnValue(c));
        expected.push_back(row);
    }
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(listGoods(db()).lists(), expected);
    // The comparison above relies on shownText for its expected side, so a few texts are spelled
    // out here. For G2, -15000 shows as -1.5, NULL as an empty text and -1 as -0.0001.
    EXPECT_EQ(expected[1].mid(5, 5), (QStringList { "-1.5", "", "-0.0001", "", "0" }));
}

TEST(MasterRowsTest, AChangedTextKeepsTheListedOne)
{
    MasterRows rows(2);
    rows.appendRow({ QStringLiteral("G1"), QStringLiteral("螺丝") });
    rows.appendRow({ QStringLiteral("G2") });
    rows.setText(0, 0, QStringLiteral("改"));
    rows.setText(1, 1, QStringLiteral("垫片"));
    // Rows 0 and 1 exist, so row 2 is past the end: the text is dropped and no row is added.
    rows.setText(2, 0, QStringLiteral("past the end"));
    EXPECT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.lists(), (std::vector<QStringList> { { "改", "螺丝" }, { "G2", "垫片" } }));
    EXPECT_EQ(rows.listedText(0, 0), QStringLiteral("G1"));
    rows.setText(0, 0, QStringLiteral("G1"));
    EXPECT_EQ(rows.row(0), (QStringList { "G1", "螺丝" }));
    EXPECT_EQ(rows.text(0, 2), QString());
}

TEST_F(GoodsTest, GoodsNamedByStockOrAnyDocumentIsKept)
{
    // Every document kind, requests and returns included: the document lists find a line through
    // its goods, so a pending request whose goods went would be lost from them. Bill-of-materials
    // lines too: a goods registered again under the code would take them over.
    // (Count rows go with the goods instead: DeletionAfterCountTest.)
    QStringList tables = { QStringLiteral("库存状况"), QStringLiteral("配料产品") };
    tables << documentTables();
    // Each table is tried alone. The deletion that succeeds at the end shows that the one row was
    // the sole obstacle, and it frees the code G1 for the next round. The rows say g1 in lower
    // case, so the match must ignore case.
    for (const QString& table : tables) {
        addGoods(db(), goods(QStringLiteral("G1")));
        if (table == QStringLiteral("库存状况"))
            db::exec(db(), QStringLiteral("INSERT INTO 库存状况 (货物编号, 库存数量, 仓库编号) VALUES ('g1', 1, 1)"));
        else if (table == QStringLiteral("配料产品"))
            db::exec(db(), QStringLiteral("INSERT INTO 配料产品 (编号, 产品半成品名称) VALUES ('g1', '成品')"));
        else
            addDocumentLine(db(), table, QStringLiteral("g1"), QStringLiteral("H"), 1);
        EXPECT_EQ(refusalOf([&] { deleteGoods(db(), QStringLiteral("G1")); }),
            QStringLiteral("其它表单用了此货物信息,不能删除!"))
            << table.toStdString();
        db::exec(db(), QStringLiteral("DELETE FROM %1").arg(table));
        EXPECT_TRUE(deleteGoods(db(), QStringLiteral("G1")));
    }
}

TEST_F(GoodsTest, CategoriesAreUniqueAndKeptWhileGoodsUseThem)
{
    EXPECT_EQ(
        refusalOf([&] { addGoodsCategory(db(), QString(), QStringLiteral("备")); }), QStringLiteral("请填写类别名称!"));
    addGoodsCategory(db(), QStringLiteral("五金"), QStringLiteral("备"));
    addGoodsCategory(db(), QStringLiteral("O'Neil"), QString());
    EXPECT_EQ(refusalOf([&] { addGoodsCategory(db(), QStringLiteral("五金"), QString()); }),
        QStringLiteral("类别 五金 已经登记过了!"));
    addGoods(db(), goods(QStringLiteral("G1")));
    // From here 五金 is in use and O'Neil is not, so the first must stay and the second may go.
    changeGoodsCategory(db(), QStringLiteral("G1"), QStringLiteral("五金"));
    EXPECT_EQ(refusalOf([&] { deleteGoodsCategory(db(), QStringLiteral("五金")); }),
        QStringLiteral("其它表单用了此货物类别信息,不能删除!"));
    deleteGoodsCategory(db(), QStringLiteral("O'Neil"));
    // The remark is still 备, so the refused second registration with an empty remark overwrote
    // nothing.
    EXPECT_EQ(listCategories(db()).lists(), (std::vector<QStringList> { { "五金", "备" } }));
}

TEST_F(GoodsTest, SortFlagsAreSharedByColumnPositionAcrossGrids)
{
    // Specifications are sorted as text, character by character: M10 comes before M6 and M8
    // because 1 precedes 6.
    for (const char* spec : { "M8", "M10", "M6" }) {
        NewGoods g = goods(QString::fromUtf8(spec) + QStringLiteral("号"));
        g.specification = QString::fromUtf8(spec);
        addGoods(db(), g);
    }
    // Holds a flag for a column position. The first flip of 3 returns true for ascending, the
    // second false; a grid that uses the same object carries on from there.
    HeaderSortAscending flags;
    auto specs = [&](const MasterOrder& order) {
        QStringList out;
        for (const QStringList& row : listGoods(db(), order).lists())
            out << row.value(3);
        return out.join(',');
    };
    EXPECT_EQ(specs({ 3, flags.flip(3) }), QStringLiteral("M10,M6,M8"));
    // The next click at position 3, in any grid of the window, sorts descending.
    EXPECT_FALSE(flags.flip(3));
}

} // namespace
