// The master grids' header sort in memory (sortListedRows) against the engine's own ORDER BY over
// the same rows as the oracle: NULLs, numbers and texts, Chinese and supplementary characters,
// ASCII case under NOCASE, equal values, and the engine's sorter spilling to its merge.

#include "platform/db/Database.h"
#include "support/AppFixture.h"
#include "warehouse/WarehouseTestData.h"
#include "warehouse/masterdata/Goods.h"
#include "warehouse/masterdata/MasterTable.h"
#include "warehouse/masterdata/Registers.h"

#include <gtest/gtest.h>

namespace {

using namespace warehouse;

struct SortCase {
    const char* name;
    bool goods; // else the warehouse register
    int column;
    // Whether the rows are ordered in memory; else the engine walks an index and they are listed again.
    bool inMemory;
};

std::ostream& operator<<(std::ostream& out, const SortCase& c) { return out << c.name; }

class HeaderSortTest : public testsupport::AppFixture, public ::testing::WithParamInterface<SortCase> {
protected:
    void SetUp() override
    {
        testsupport::AppFixture::SetUp();
        // Equal values in most columns, so the order among them counts too. U+E000 and U+1F600
        // order one way by their UTF-8 bytes (the engine's) and the other way as UTF-16.
        db().execute(QStringLiteral(
            "INSERT INTO 货物信息 (编号, 货物名称, 货物类别, 货物规格, 计量单位, 补货点, 最低限量, 最高限量, 备注,"
            " 设置安全库存) VALUES"
            " ('c6', 'zebra', '五金', '😀', '件', 25, 3, NULL, '五', 0),"
            " ('A1', '螺丝', '五金', 'M8', '个', 100000, NULL, 5, 'b', 0),"
            " ('a2', '螺母', '五金', 'm8', '只', NULL, 0, 5, 'B', 1),"
            " ('B3', NULL, 'X', '', '个', -5000, 20000, NULL, NULL, 1),"
            " ('b4', '', NULL, NULL, '箱', 100000, -1, 5, '', 0),"
            " ('C5', 'Zebra', 'x', 'M8', '个', 0, 20000, 7, 'bb', 1),"
            " ('D7', '螺丝', '', 'M10', NULL, 100000, 0, 5, '', 1),"
            " ('d8', '', 'X', 'M8', '个', NULL, NULL, 5, NULL, 0),"
            " ('E9', '\uE000', '', '\uE000', '', 1, 1, 1, 'ab', 1),"
            " ('e10', 'Ab', 'ab', 'aB', 'AB', 1, -1, 0, 'Ab', 0)"));
        db().execute(
            QStringLiteral("INSERT INTO 仓库 (编号, 仓库编号, 仓库名称, 仓库地点, 备注) VALUES"
                           " (7, 'b1', '东仓', 'Z', NULL), (2, 'B1', '西仓', 'z', ''), (5, NULL, '东仓', NULL, 'x'),"
                           " (3, 'a', 'ÄB', 'a', 'X'), (9, 'A', 'äb', '', 'x'), (4, '', NULL, 'A', NULL)"));
    }

    const MasterTable& table() const { return GetParam().goods ? goodsTable() : registerTable(Register::Warehouse); }
    MasterRows list(const MasterOrder& order = {})
    {
        return GetParam().goods ? listGoods(db(), order) : listRows(db(), table(), order);
    }
};

TEST_P(HeaderSortTest, OrdersAsTheEngineOrdersByTheColumn)
{
    for (const bool ascending : { true, false }) {
        const MasterOrder order { GetParam().column, ascending };
        MasterRows rows = list();
        const std::vector<QStringList> before = rows.lists();
        const bool sorted = sortListedRows(db(), table(), rows, order);
        EXPECT_EQ(sorted, GetParam().inMemory) << ascending;
        EXPECT_EQ(rows.lists(), sorted ? list(order).lists() : before) << ascending;
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, HeaderSortTest,
    ::testing::Values(SortCase { "GoodsCodeHasItsUniqueIndex", true, 0, false },
        SortCase { "GoodsNameChineseAndLatin", true, 1, true }, SortCase { "GoodsCategoryHasAnIndex", true, 2, false },
        SortCase { "GoodsSpecificationSupplementaryAndPrivateUse", true, 3, true },
        SortCase { "GoodsUnitWithNull", true, 4, true }, SortCase { "GoodsReorderPointDecimals", true, 5, true },
        SortCase { "GoodsMinimumNegativeAndNull", true, 6, true }, SortCase { "GoodsMaximum", true, 7, true },
        SortCase { "GoodsRemarkEmptyAndNull", true, 8, true }, SortCase { "GoodsSafetyStockFlag", true, 9, true },
        SortCase { "WarehouseKeyIsTheRowid", false, 0, true }, SortCase { "WarehouseCodeNoCase", false, 1, true },
        SortCase { "WarehouseNameNoCaseFoldsOnlyAscii", false, 2, true },
        SortCase { "WarehousePlaceBinary", false, 3, true }),
    [](const ::testing::TestParamInfo<SortCase>& paramInfo) { return std::string(paramInfo.param.name); });

class HeaderSortKeepsTest : public testsupport::AppFixture { };

TEST_F(HeaderSortKeepsTest, RowsThatDoNotShowTheirValuesAreListedAgain)
{
    // A real limit shows as a Decimal's text, which does not give it back; so does text in a number
    // column and a flag other than 0 or 1.
    db().execute(QStringLiteral("INSERT INTO 货物信息 (编号, 货物名称, 计量单位, 补货点, 最低限量, 设置安全库存) VALUES"
                                " ('G1', 'a', '个', 2.5, 'abc', 3), ('G2', 'b', '个', 1, 2, 0)"));
    for (const int column : { 5, 6, 9 }) {
        MasterRows rows = listGoods(db());
        EXPECT_FALSE(sortListedRows(db(), goodsTable(), rows, { column, false })) << column;
        EXPECT_EQ(rows.row(0).value(0), QStringLiteral("G1")) << column;
    }
    MasterRows edited = listGoods(db());
    ASSERT_TRUE(sortListedRows(db(), goodsTable(), edited, { 1, false }));
    EXPECT_EQ(edited.row(0).value(0), QStringLiteral("G2"));
    edited.setText(0, 1, QStringLiteral("z"));
    EXPECT_FALSE(sortListedRows(db(), goodsTable(), edited, { 1, true }));
    EXPECT_EQ(edited.row(0).value(1), QStringLiteral("z"));
    MasterRows appended = listGoods(db());
    appended.appendRow({ QStringLiteral("G3"), QStringLiteral("c") });
    EXPECT_FALSE(sortListedRows(db(), goodsTable(), appended, { 1, false }));
}

TEST_F(HeaderSortKeepsTest, ManyEqualValuesWhenTheEngineMergesSortedRuns)
{
    // A small cache makes the engine sort in runs and merge them, as it does for a large table.
    db().execute(QStringLiteral("PRAGMA cache_size = 10"));
    db::Transaction transaction(db());
    db::Statement insert = db().prepare(QStringLiteral(
        "INSERT INTO 货物信息 (编号, 货物名称, 货物规格, 计量单位, 补货点, 备注) VALUES (?, ?, ?, '个', ?, ?)"));
    for (int i = 0; i < 6000; ++i) {
        insert.bind(1, QStringLiteral("G%1").arg(i));
        insert.bind(2, QStringLiteral("货物%1").arg(i % 97));
        insert.bind(3, QStringLiteral("M%1").arg((i * 7919) % 100));
        if (i % 13 == 0)
            insert.bindNull(4);
        else
            insert.bind(4, int64_t((i % 7) * 2500));
        insert.bind(5, QStringLiteral("很长的备注，让每一行都占去不少字节").repeated(3));
        insert.exec();
        insert.reset();
    }
    transaction.commit();
    for (const int column : { 1, 3, 5 }) {
        for (const bool ascending : { true, false }) {
            MasterRows rows = listGoods(db());
            ASSERT_TRUE(sortListedRows(db(), goodsTable(), rows, { column, ascending }));
            EXPECT_EQ(rows.lists(), listGoods(db(), { column, ascending }).lists()) << column << ascending;
        }
    }
    db().execute(QStringLiteral("PRAGMA cache_size = -2000"));
}

} // namespace
