// The stock queries: one warehouse's rows, filters with bound texts, totals and limit alerts.
#include "warehouse/stock/StockQueries.h"
#include "platform/Refusal.h"
#include "platform/db/Settings.h"
#include "support/AppFixture.h"
#include "warehouse/stock/StockTestData.h"

#include <gtest/gtest.h>

namespace {

using warehouse::StockAlert;
using warehouse::StockFilter;
using warehouse::StockList;

// Runs the stock queries over the goods, stock rows and warehouses that fillStock stores before
// each test, and compares whole lists at once. rows flattens a list to one text per row and codes
// keeps only the first cell, so every expected list also fixes the order of the rows. A test that
// needs more than the fixture adds or deletes rows itself before it queries. The last tests leave
// the lists and cover finding a warehouse by name and keeping the default one.
QStringList rows(const StockList& list)
{
    QStringList out;
    // An empty cell keeps its separators: A002 has no specification and reads "工具||个".
    for (int r = 0; r < list.rowCount(); ++r)
        out << list.row(r).join(QLatin1Char('|'));
    return out;
}

// Takes the first cell of each row, which holds the goods code in the lists it is used on; a row
// without cells would break front().
QStringList codes(const StockList& list)
{
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r)
        out << list.row(r).front();
    return out;
}

class StockQueriesTest : public testsupport::AppFixture {
protected:
    // fillStock writes through db(), so it comes after the base set-up.
    void SetUp() override
    {
        AppFixture::SetUp();
        stocktest::fillStock(db());
    }
};

// B001 has no stock row in warehouse 1 and is therefore missing from the list, while A002 shows
// its limits although its safety stock is off.
TEST_F(StockQueriesTest, SingleWarehouseListsItsStockRowsWithGoodsAndWarehouseName)
{
    const StockList list = warehouse::singleWarehouseStock(db(), 1, {});
    EXPECT_EQ(list.headers,
        (QStringList { "货物编号", "货物名称", "货物类别", "货物规格", "计量单位", "库存数量", "最低限量", "最高限量",
            "存放仓库" }));
    EXPECT_EQ(list.widths, (std::vector<int> { 1800, 2000, 1400, 1400, 900, 1000, 900, 900, 3500 }));
    EXPECT_TRUE(list.centred);
    // The three numbers are stock, minimum and maximum; the reorder point is not among the
    // columns.
    EXPECT_EQ(rows(list),
        (QStringList { "A001|螺丝刀|工具|10mm|把|3|3|20|一号库", "A002|扳手|工具||个|2|2|10|一号库",
            "B002|O'Brien胶|耗材|5_m|支|9|1|8|一号库" }));
    EXPECT_EQ(rows(warehouse::singleWarehouseStock(db(), 2, {})),
        (QStringList { "A001|螺丝刀|工具|10mm|把|20|3|20|二号库" }));
    // A warehouse number that does not exist gives an empty list, not a refusal.
    EXPECT_EQ(warehouse::singleWarehouseStock(db(), 9, {}).rowCount(), 0);
}

TEST_F(StockQueriesTest, StockRowsWithoutGoodsOrWarehouseAreNotListed)
{
    // Z999 has stock but no goods row, and warehouse 8 below has stock but no warehouse row. Both
    // inserts succeed, so it is the query that has to drop such rows.
    stocktest::addStock(db(), QStringLiteral("Z999"), 1, "1");
    stocktest::addStock(db(), QStringLiteral("A001"), 8, "1");
    EXPECT_EQ(codes(warehouse::singleWarehouseStock(db(), 1, {})), (QStringList { "A001", "A002", "B002" }));
    EXPECT_EQ(warehouse::singleWarehouseStock(db(), 8, {}).rowCount(), 0);
}

TEST_F(StockQueriesTest, FiltersMatchAnywhereWithWildcardsAndBoundTexts)
{
    // A field left out of the filter stays at its default and sets no condition, so each case
    // tests only the fields it names.
    struct Case {
        StockFilter filter;
        QStringList codes;
    };
    // Warehouse 1 holds A001 3, A002 2 and B002 9. Conditions must hold together: 刀 fits only A001
    // and 耗材 only B002, so the pair finds nothing. Quantities may have a fraction (2 <= 2.5 but 3
    // is not) and blanks around them. A sign of 无限制 ignores the quantity, and an empty quantity
    // ignores the sign.
    const Case cases[] = {
        { { .name = QStringLiteral("丝") }, { "A001" } },
        { { .category = QStringLiteral("工") }, { "A001", "A002" } },
        { { .specification = QStringLiteral("1_mm") }, { "A001" } }, // "_" is any one character
        { { .specification = QStringLiteral("5%m") }, { "B002" } }, // "%" is any run
        { { .name = QStringLiteral("O'Brien") }, { "B002" } }, // an apostrophe is text
        { { .name = QStringLiteral("刀"), .category = QStringLiteral("耗材") }, {} },
        { { .comparison = QStringLiteral(">="), .quantity = QStringLiteral("3") }, { "A001", "B002" } },
        { { .comparison = QStringLiteral("<="), .quantity = QStringLiteral("2.5") }, { "A002" } },
        { { .comparison = QStringLiteral("="), .quantity = QStringLiteral("9") }, { "B002" } },
        { { .comparison = QStringLiteral(">"), .quantity = QStringLiteral(" 3 ") }, { "B002" } },
        { { .comparison = QStringLiteral("<"), .quantity = QStringLiteral("3") }, { "A002" } },
        { { .comparison = QStringLiteral("无限制"), .quantity = QStringLiteral("3") }, { "A001", "A002", "B002" } },
        { { .comparison = QStringLiteral(">="), .quantity = QString() }, { "A001", "A002", "B002" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(warehouse::singleWarehouseStock(db(), 1, c.filter)), c.codes)
            << c.filter.name.toStdString() << c.filter.category.toStdString() << c.filter.specification.toStdString()
            << c.filter.comparison.toStdString() << c.filter.quantity.toStdString();
}

TEST_F(StockQueriesTest, UnknownSignsAndValuesAreRefusedBeforeAnyQuery)
{
    struct Case {
        const char* comparison;
        const char* quantity;
        const char* refusal;
    };
    // Sign and quantity are judged separately. The second case has an empty quantity, which would
    // lift the condition for a known sign, yet the unknown sign is still refused.
    const Case cases[] = {
        { "<>", "1", "存放数量的比较只能选 >、<、=、>=、<= 或 无限制!" },
        { "=0 or 1=1", "", "存放数量的比较只能选 >、<、=、>=、<= 或 无限制!" },
        { "=", "0 or 1=1", "存放数量必须是数字!" },
        { ">", "abc", "存放数量必须是数字!" },
    };
    for (const Case& c : cases) {
        const StockFilter filter { .comparison = QString::fromUtf8(c.comparison),
            .quantity = QString::fromUtf8(c.quantity) };
        // Only a Refusal is caught: a query that runs through reaches ADD_FAILURE, and an
        // exception of another type, such as a database error, fails the test by itself.
        try {
            warehouse::singleWarehouseStock(db(), 1, filter);
            ADD_FAILURE() << c.comparison << " " << c.quantity << " was taken";
        } catch (const platform::Refusal& refusal) {
            EXPECT_EQ(refusal.text(), QString::fromUtf8(c.refusal)) << c.comparison;
            EXPECT_EQ(refusal.title(), QStringLiteral("操作结果提示"));
        }
    }
}

TEST_F(StockQueriesTest, TotalsListEveryGoodsByCodeWithZeroForNoStock)
{
    // A000 is stored last but must be listed first, which shows that the order comes from the code
    // and not from insertion.
    stocktest::addGoods(db(), QStringLiteral("A000"), QStringLiteral("新货"), QStringLiteral("工具"), QVariant(),
        QStringLiteral("个"), "0", "0", "0", false);
    const StockList list = warehouse::stockTotals(db());
    EXPECT_EQ(list.headers,
        (QStringList {
            "货物编号", "货物名称", "货物类别", "货物规格", "计量单位", "库存总量", "最低限量", "最高限量" }));
    EXPECT_EQ(list.widths, (std::vector<int> { 1800, 2000, 1400, 1400, 900, 1000, 900, 900 }));
    // The total adds up all warehouses: A001 has 3 + 20 + 5 = 28. A000 and B001 have no stock row
    // and still appear, with 0.
    EXPECT_EQ(rows(list),
        (QStringList { "A000|新货|工具||个|0|0|0", "A001|螺丝刀|工具|10mm|把|28|3|20", "A002|扳手|工具||个|2|2|10",
            "B001|胶带|耗材|50%宽|卷|0|1|100", "B002|O'Brien胶|耗材|5_m|支|9|1|8" }));
}

TEST_F(StockQueriesTest, TotalsOfNoGoodsIsOnlyTheHeading)
{
    // The stock rows stay behind; without goods they must not produce a total.
    db::exec(db(), QStringLiteral("DELETE FROM 货物信息"));
    EXPECT_EQ(warehouse::stockTotals(db()).rowCount(), 0);
}

TEST_F(StockQueriesTest, AlertsListTheGoodsAtEachLimitIncludingEquality)
{
    struct Case {
        qint64 warehouse;
        StockAlert alert;
        QStringList rows;
    };
    // Zero stock means having no stock row in that warehouse, and it ignores the safety switch:
    // A002 is listed for warehouse 2 although its switch is off. The other alerts need the switch
    // on and include equality: 3 at minimum 3, 20 at maximum 20, 5 at reorder point 5. B002 with 9
    // over a maximum of 8 shows that going past the limit counts too. A001 has 5 in warehouse 3,
    // above its minimum of 3, so nothing is listed there.
    const Case cases[] = {
        { 1, StockAlert::ZeroStock, { "B001|胶带|耗材|50%宽|卷|1|100|" } },
        { 2, StockAlert::ZeroStock,
            { "A002|扳手|工具||个|2|10|", "B001|胶带|耗材|50%宽|卷|1|100|", "B002|O'Brien胶|耗材|5_m|支|1|8|" } },
        // A002 stands at its minimum in 一号库 but has no safety stock.
        { 1, StockAlert::AtMinimum, { "A001|螺丝刀|工具|10mm|把|3|3|一号库|常用" } },
        { 1, StockAlert::AtMaximum, { "B002|O'Brien胶|耗材|5_m|支|9|8|一号库|" } },
        { 2, StockAlert::AtMaximum, { "A001|螺丝刀|工具|10mm|把|20|20|二号库|常用" } },
        { 1, StockAlert::AtReorderPoint, { "A001|螺丝刀|工具|10mm|把|3|5|一号库|常用" } },
        { 3, StockAlert::AtReorderPoint, { "A001|螺丝刀|工具|10mm|把|5|5|三号库|常用" } },
        { 3, StockAlert::AtMinimum, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows(warehouse::stockAlerts(db(), c.warehouse, c.alert)), c.rows)
            << c.warehouse << " " << int(c.alert);
}

TEST_F(StockQueriesTest, AlertListsHaveTheirOwnHeadingsAndWidths)
{
    struct Case {
        StockAlert alert;
        QStringList headers;
        std::vector<int> widths;
    };
    // The zero stock list has eight columns, without stock and warehouse; the others have nine.
    // The name column is 2300 wide at the minimum and 2400 elsewhere.
    const Case cases[] = {
        { StockAlert::ZeroStock,
            { "编号", "货物名称", "货物类别", "货物规格", "计量单位", "最低限量", "最高限量", "备注" },
            { 2000, 2400, 1500, 1500, 900, 900, 900, 4300 } },
        { StockAlert::AtMinimum,
            { "编号", "货物名称", "货物类别", "货物规格", "计量单位", "库存数量", "最低限量", "存放仓库", "备注" },
            { 2000, 2300, 1500, 1500, 900, 900, 900, 2000, 2200 } },
        { StockAlert::AtMaximum,
            { "编号", "货物名称", "货物类别", "货物规格", "计量单位", "库存数量", "最高限量", "存放仓库", "备注" },
            { 2000, 2400, 1500, 1500, 900, 900, 900, 2000, 2200 } },
        { StockAlert::AtReorderPoint,
            { "编号", "货物名称", "货物类别", "货物规格", "计量单位", "库存数量", "补货点", "存放仓库", "备注" },
            { 2000, 2400, 1500, 1500, 900, 900, 900, 2000, 2200 } },
    };
    for (const Case& c : cases) {
        const StockList list = warehouse::stockAlerts(db(), 1, c.alert);
        EXPECT_EQ(list.headers, c.headers);
        EXPECT_EQ(list.widths, c.widths);
        // The alert lists are not centred, unlike the list of a single warehouse.
        EXPECT_FALSE(list.centred);
    }
}

TEST_F(StockQueriesTest, WarehouseIsFoundByItsExactName)
{
    EXPECT_EQ(warehouse::warehouseIdByName(db(), QStringLiteral("二号库")), 2);
    // Part of a name finds nothing, in contrast to the text filters of the stock list.
    EXPECT_EQ(warehouse::warehouseIdByName(db(), QStringLiteral("二号")), std::nullopt);
    stocktest::addWarehouse(db(), 4, QStringLiteral("O'Neil库"));
    EXPECT_EQ(warehouse::warehouseIdByName(db(), QStringLiteral("O'Neil库")), 4);

    // Of two of one name, the entry chosen; a chosen number of another name, or none, gives the first.
    stocktest::addWarehouse(db(), 6, QStringLiteral("CK01 总仓"));
    // Number 5 is stored after 6, so the 5 expected below is the lowest number and not the
    // earliest row.
    stocktest::addWarehouse(db(), 5, QStringLiteral("CK01 总仓"));
    const QString twice = QStringLiteral("CK01 总仓");
    EXPECT_EQ(warehouse::warehouseIdByName(db(), twice, 6), 6);
    EXPECT_EQ(warehouse::warehouseIdByName(db(), twice, 5), 5);
    // Warehouse 2 exists but bears another name, so the choice is dropped and the name decides.
    EXPECT_EQ(warehouse::warehouseIdByName(db(), twice, 2), 5);
    EXPECT_EQ(warehouse::warehouseIdByName(db(), twice), 5);
    EXPECT_EQ(warehouse::warehouseIdByName(db(), QStringLiteral("二号库"), 6), 2);
}

TEST_F(StockQueriesTest, DefaultWarehouseIsStoredAndReplaced)
{
    const QString uid = QStringLiteral("98");
    warehouse::setDefaultWarehouse(db(), QStringLiteral("一号库"));
    // The second call must replace the first; the count below would be 2 if it added another row.
    // The apostrophe must come back unchanged.
    warehouse::setDefaultWarehouse(db(), QStringLiteral("O'Neil库"));
    EXPECT_EQ(db::readSetting(db(), db::SettingsTable::Basic_User, uid), QStringLiteral("O'Neil库"));
    EXPECT_EQ(warehousetest::count(db(), QStringLiteral("SELECT COUNT(*) FROM Basic_User WHERE Uid = '98'")), 1);

    EXPECT_EQ(warehousetest::refusalOf([this] { warehouse::setDefaultWarehouse(db(), QString()); }),
        QStringLiteral("请选择仓库名称!"));

    // The trigger makes the database refuse this one name on insert, so the write fails midway
    // through a replacement.
    db::exec(db(),
        QStringLiteral("CREATE TRIGGER refuse_default BEFORE INSERT ON Basic_User WHEN NEW.背景色 = '坏库'"
                       " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(warehouse::setDefaultWarehouse(db(), QStringLiteral("坏库")), db::DbError);
    // The former default survives the failed write: if replacing removes the old row first, the
    // removal has to be undone together with the insert.
    EXPECT_EQ(db::readSetting(db(), db::SettingsTable::Basic_User, uid), QStringLiteral("O'Neil库"));
}

} // namespace
