// Stock counts: saved and confirmed as typed, periods, refusals, failures and the count sheet's list.
#include "warehouse/stock/StockCount.h"
#include "platform/Decimal.h"
#include "platform/db/AppDatabase.h"
#include "support/AppFixture.h"
#include "warehouse/WarehouseTestData.h"
#include "warehouse/stock/StockTestData.h"

#include <gtest/gtest.h>

namespace {

using warehousetest::refusalOf;

// Turns a typed figure into the whole-number form the tables store; rowText goes the other way
// with fromUnits.
qint64 units(const char* text) { return platform::Decimal::fromText(QString::fromUtf8(text)).units(); }

// Warehouses 1 and 2; G1 has a 期初数 row in warehouse 1 (opening 8, last closed 2026-01-31), G2 none.
class StockCountTest : public testsupport::AppFixture {
protected:
    // Both warehouses start at 按季, so a period written to the wrong one shows. G1 and G2 differ in
    // having a 期初数 row, which lets one sheet exercise both the update and the insert.
    void SetUp() override
    {
        AppFixture::SetUp();
        warehousetest::addWarehouseRow(db(), 1, QStringLiteral("一号库"), QStringLiteral("按季"));
        warehousetest::addWarehouseRow(db(), 2, QStringLiteral("二号库"), QStringLiteral("按季"));
        warehousetest::addOpeningRow(db(),
            { .goods = QStringLiteral("G1"),
                .warehouse = 1,
                .opening = units("8"),
                .counted = 0,
                .lastCount = QStringLiteral("2026-01-31") });
    }

    // The sheet's counter 李四 and the lines' 王五 differ on purpose, so a test can tell which of the
    // two was written.
    static warehouse::CountSheet sheet(const char* count = "12.5")
    {
        warehouse::CountSheet sheet;
        sheet.warehouseId = 1;
        sheet.warehouseName = QStringLiteral("一号库");
        sheet.counter = QStringLiteral("李四");
        // Choice 0 is 按月, unlike the 按季 both warehouses start with, so storing it would be
        // noticed.
        sheet.period = warehouse::countPeriod(0);
        for (const char* goods : { "G1", "G2" })
            sheet.lines.push_back({ QString::fromUtf8(goods), QString::fromUtf8(count), QStringLiteral("2026-06-30"),
                QStringLiteral("王五") });
        return sheet;
    }

    // "期初数量/实盘数量/上次盘点时间/现在盘点时间/盘点人", or "none".
    QString rowText(const char* goods, qint64 warehouse = 1)
    {
        // Null is written out as "null" while an empty text stays empty, because the tests depend
        // on the difference. Just the first matching row is read; doubled rows have to be caught
        // by counting.
        db::Statement row = db().prepare(QStringLiteral("SELECT 期初数量, 实盘数量, 上次盘点时间, 现在盘点时间, 盘点人"
                                                        " FROM 期初数 WHERE 货物编号 = ? AND 仓库编号 = ?"));
        // Parameters are numbered from 1, the result columns read below from 0.
        row.bind(1, QString::fromUtf8(goods)).bind(2, static_cast<int64_t>(warehouse));
        if (!row.step())
            return QStringLiteral("none");
        const auto figure = [&](int column) {
            return row.isNull(column) ? QStringLiteral("null")
                                      : platform::Decimal::fromUnits(row.columnInt64(column)).toString();
        };
        const auto text = [&](int column) {
            return row.isNull(column) ? QStringLiteral("null") : row.columnValue(column).toString();
        };
        return QStringList { figure(0), figure(1), text(2), text(3), text(4) }.join(QLatin1Char('/'));
    }

    QString periodOf(qint64 warehouse)
    {
        // The result is dereferenced without a check, so the warehouse asked for must exist.
        return db::scalar(db(), QStringLiteral("SELECT 提醒日期 FROM 仓库 WHERE 编号 = ?"), { warehouse })->toString();
    }
};

TEST_F(StockCountTest, SaveAndConfirmWriteTheCountAsTypedIntoExistingAndNewRows)
{
    // The existing row ends up the same either way: opening 8 and the last date stay, count, date
    // and 王五 are written. A new row differs: saving leaves its opening Null and takes 王五 from the
    // line, confirming stores opening 0 and takes 李四 from the sheet.
    struct Case {
        bool confirm;
        const char* existing;
        const char* created;
        const char* message;
    } cases[] = {
        { false, "8/12.5/2026-01-31/2026-06-30/王五", "null/12.5/null/2026-06-30/王五", "暂存实盘数据成功！" },
        { true, "8/12.5/2026-01-31/2026-06-30/王五", "0/12.5/null/2026-06-30/李四",
            "您所选的 一号库 仓库，本期已实盘完成！" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.confirm);
        // Removes the row the previous case created, so that G2 is inserted again and not updated.
        // G1 keeps its row throughout.
        db::exec(db(), QStringLiteral("DELETE FROM 期初数 WHERE 货物编号 = 'G2'"));
        const auto write = [&] {
            return c.confirm ? warehouse::confirmStockCount(db(), sheet()) : warehouse::saveStockCount(db(), sheet());
        };
        EXPECT_EQ(write(), QString::fromUtf8(c.message));
        EXPECT_EQ(rowText("G1"), QString::fromUtf8(c.existing));
        EXPECT_EQ(rowText("G2"), QString::fromUtf8(c.created));
        // The second write finds the rows of the first.
        write();
        // Still one row each for G1 and G2, so writing the same sheet again updates its rows and
        // adds none.
        EXPECT_EQ(warehousetest::count(db(), QStringLiteral("SELECT COUNT(*) FROM 期初数")), 2);
        // Only the sheet's own warehouse is written.
        EXPECT_EQ(rowText("G2", 2), QStringLiteral("none"));
    }
}

TEST_F(StockCountTest, AnEmptyCellStoresZero)
{
    // A cell left blank counts as zero and isn't refused; the date and the line's person are
    // written as usual.
    warehouse::saveStockCount(db(), sheet(""));
    EXPECT_EQ(rowText("G1"), QStringLiteral("8/0/2026-01-31/2026-06-30/王五"));
}

TEST_F(StockCountTest, AConfirmedWholeWarehouseCountStoresThePeriodChosen)
{
    // The period changes only when a reminder choice is given and the whole warehouse was counted.
    // The last two cases each lack one of these and leave 按季 in place.
    struct Case {
        std::optional<int> radio; // nothing: 盘库提醒 not ticked
        bool wholeWarehouse;
        const char* stored;
    } cases[] = {
        { 0, true, "按月" },
        { 1, true, "按季" },
        { 2, true, "按半年" },
        { 3, true, "按每年" },
        { 4, true, "随机" },
        { std::nullopt, true, "按季" },
        { 0, false, "按季" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Resets both warehouses, since an earlier case may have left another period behind.
        db::exec(db(), QStringLiteral("UPDATE 仓库 SET 提醒日期 = '按季'"));
        warehouse::CountSheet counted = sheet();
        counted.wholeWarehouse = c.wholeWarehouse;
        counted.period = c.radio ? std::optional(warehouse::countPeriod(*c.radio)) : std::nullopt;
        // Saving comes first to show that it leaves the period alone even for a whole-warehouse
        // sheet; the change belongs to confirming.
        warehouse::saveStockCount(db(), counted);
        EXPECT_EQ(periodOf(1), QStringLiteral("按季"));
        warehouse::confirmStockCount(db(), counted);
        EXPECT_EQ(periodOf(1), QString::fromUtf8(c.stored));
        // The period is stored for the sheet's own warehouse and must not reach the other one.
        EXPECT_EQ(periodOf(2), QStringLiteral("按季"));
    }
}

TEST_F(StockCountTest, RefusalsWriteNothing)
{
    // With counter and warehouse both missing, the counter is asked for first. The same refusal is
    // expected from saving and from confirming.
    struct Case {
        const char* counter;
        const char* warehouse;
        bool wholeWarehouse;
        const char* refusal;
    } cases[] = {
        { "", "", true, "请选择盘点人" },
        // Also after a filter narrowed the sheet.
        { "", "一号库", false, "请选择盘点人" },
        { "李四", "", true, "请选择仓库名称" },
    };
    for (const Case& c : cases) {
        warehouse::CountSheet refused = sheet();
        refused.counter = QString::fromUtf8(c.counter);
        refused.warehouseName = QString::fromUtf8(c.warehouse);
        refused.wholeWarehouse = c.wholeWarehouse;
        EXPECT_EQ(refusalOf([&] { warehouse::saveStockCount(db(), refused); }), QString::fromUtf8(c.refusal));
        EXPECT_EQ(refusalOf([&] { warehouse::confirmStockCount(db(), refused); }), QString::fromUtf8(c.refusal));
    }
    // Exactly the row from SetUp: count 0, and the two empty fields at the end are the count date
    // and the counter that nobody has written.
    EXPECT_EQ(rowText("G1"), QStringLiteral("8/0/2026-01-31//"));
    EXPECT_EQ(rowText("G2"), QStringLiteral("none"));
}

TEST_F(StockCountTest, AFailureLeavesEveryRowAsItWas)
{
    // The trigger makes the insert for G2 fail. G1 comes before it on the sheet and needs just an
    // update, so without one transaction around the sheet G1 would already hold the new count.
    db::exec(db(),
        QStringLiteral("CREATE TRIGGER 拒绝 BEFORE INSERT ON 期初数 WHEN NEW.货物编号 = 'G2'"
                       " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(warehouse::confirmStockCount(db(), sheet()), db::DbError);
    // G1 shows its old count of 0 and no date, so what was written before the failure has been
    // rolled back.
    EXPECT_EQ(rowText("G1"), QStringLiteral("8/0/2026-01-31//"));
    EXPECT_EQ(periodOf(1), QStringLiteral("按季"));
}

} // namespace

namespace {

// The stock fixture's goods with 期初数 rows: A001 in 一号库 (opening 3, no count) and 二号库
// (opening 5, count 2), A002 in 一号库 (no opening, count 7, counted by 张三); B001 and B002 none.
class CountSheetListTest : public testsupport::AppFixture {
protected:
    // Three rows are enough to tell the lists apart: A001 lies in two warehouses, A002 in one, and
    // the B goods in none. Fields not named here take the helper's defaults.
    void SetUp() override
    {
        AppFixture::SetUp();
        stocktest::fillStock(db());
        warehousetest::addOpeningRow(db(), { .goods = QStringLiteral("A001"), .warehouse = 1, .opening = units("3") });
        warehousetest::addOpeningRow(
            db(), { .goods = QStringLiteral("A001"), .warehouse = 2, .opening = units("5"), .counted = units("2") });
        warehousetest::addOpeningRow(db(),
            { .goods = QStringLiteral("A002"),
                .warehouse = 1,
                .counted = units("7"),
                .lastCount = QStringLiteral("2026-01-31"),
                .thisCount = QStringLiteral("2026-06-30"),
                .counter = QStringLiteral("张三") });
    }

    static QString rows(const warehouse::StockList& list)
    {
        QStringList rows;
        for (int i = 0; i < list.rowCount(); ++i)
            rows << list.row(i).join(QLatin1Char('|'));
        return rows.join(QLatin1Char('\n'));
    }
};

TEST_F(CountSheetListTest, TheSheetShowsTheWarehousesRowsAndShadesTheirCounts)
{
    // Limited to warehouse 1, so A001 shows its opening 3 and not the 5 from warehouse 2.
    const warehouse::CountSheetList sheet = warehouse::countSheetList(db(), 1, {});
    EXPECT_EQ(sheet.list.headers.size(), 12);
    // Goods without a 期初数 row are listed as well, with empty opening and count. A001 shows 0 for
    // its count because its row exists, so an empty cell and a zero mean different things.
    EXPECT_EQ(rows(sheet.list),
        QStringLiteral("A001|螺丝刀|工具|10mm|把|3|0|3|20|||\n"
                       "A002|扳手|工具||个|0|7|2|10|2026-01-31|2026-06-30|张三\n"
                       "B001|胶带|耗材|50%宽|卷|||1|100|||\n"
                       "B002|O'Brien胶|耗材|5_m|支|||1|8|||"));
    // One flag per listed row, in the same order; sorting or filtering the list without the flags
    // would mark the wrong goods.
    EXPECT_EQ(sheet.hasOpeningRow, (std::vector<bool> { true, true, false, false }));
}

TEST_F(CountSheetListTest, FiltersNarrowBothModes)
{
    struct Case {
        warehouse::StockFilter filter;
        const char* codes;
    } cases[] = {
        { { .category = QStringLiteral("耗材") }, "B001 B002" },
        { { .name = QStringLiteral("胶"), .specification = QStringLiteral("_m") }, "B002" },
        { { .name = QStringLiteral("O'Brien") }, "B002" },
        { { .name = QStringLiteral("扳"), .category = QStringLiteral("工具") }, "A002" },
        { { .specification = QStringLiteral("无此规格") }, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes);
        // The same filter must select the same goods on the sheet of one warehouse and in the
        // totals of all.
        for (const warehouse::StockList& list :
            { warehouse::countSheetList(db(), 1, c.filter).list, warehouse::countTotalsList(db(), c.filter) }) {
            QStringList codes;
            for (int i = 0; i < list.rowCount(); ++i)
                codes << list.row(i)[0];
            EXPECT_EQ(codes.join(QLatin1Char(' ')), QString::fromUtf8(c.codes));
        }
    }
}

TEST_F(CountSheetListTest, TotalsSumEveryWarehouse)
{
    const warehouse::StockList totals = warehouse::countTotalsList(db(), {});
    // Three columns fewer than the sheet: the two count dates and the counter belong to a single
    // row and can't be summed.
    EXPECT_EQ(totals.headers.size(), 9);
    // A001 adds up its two warehouses, opening 3 + 5 = 8 and count 0 + 2 = 2. Goods without any
    // 期初数 row show 0 here, where the sheet leaves the cells empty.
    EXPECT_EQ(rows(totals),
        QStringLiteral("A001|螺丝刀|工具|10mm|把|8|2|3|20\n"
                       "A002|扳手|工具||个|0|7|2|10\n"
                       "B001|胶带|耗材|50%宽|卷|0|0|1|100\n"
                       "B002|O'Brien胶|耗材|5_m|支|0|0|1|8"));
}

} // namespace
