// The balance sheet: flows and the opening, counts against the computed stock, refusals, failures.
#include "warehouse/stock/BalanceSheet.h"
#include "platform/db/AppDatabase.h"
#include "support/AppFixture.h"
#include "warehouse/CopiedDocumentType.h"
#include "warehouse/WarehouseTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using platform::Decimal;
using warehouse::BalanceMode;
using warehouse::BalanceVerdict;
using warehousetest::refusalOf;

Decimal dec(const char* text) { return Decimal::fromText(QString::fromUtf8(text)); }
qint64 units(const char* text) { return dec(text).units(); }

// Documents of G1 in warehouse 1 around a period from 2026-03-01 to 2026-05-31, today 2026-06-30:
//
//   2025-12-20 入库 100   last year: part of the opening
//   2026-01-01 入库 10    1 January: part of the opening
//   2026-03-01 入库 1     the start date: part of the opening
//   2026-03-02 入库 2     row 2
//   2026-04-01 调拔 4     1 → 2: row 8 here, row 4 on warehouse 2's sheet
//   2026-04-02 出库 5 posted (row 6); 出库 7 "已处理" (not counted)
//   2026-04-03 借出 1 "已处理" (row 7)
//   2026-04-04 报损 2 posted (row 9); 20 in each other status (not counted); 退库 0.5 (row 10)
//   2026-05-31 借入 3 "已处理" (row 3); 借入 50 "待处理" (not counted)
//   2026-06-01 入库 1000  after the end: only a period ending today counts it
//
// Opening 111, inflow 5, outflow 12.5, computed at 2026-05-31: 103.5.
class BalanceSheetTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        warehousetest::addWarehouseRow(db(), 1, QStringLiteral("一号库"));
        warehousetest::addWarehouseRow(db(), 2, QStringLiteral("二号库"));
        for (const char* code : { "G1", "G2" })
            warehousetest::addNamedGoods(db(), QString::fromUtf8(code), QString::fromUtf8(code) + QStringLiteral("名"));
        doc("入库单", "入库时间", "入库数量", "2025-12-20", "100");
        doc("入库单", "入库时间", "入库数量", "2026-01-01", "10");
        doc("入库单", "入库时间", "入库数量", "2026-03-01", "1");
        doc("入库单", "入库时间", "入库数量", "2026-03-02", "2");
        db::exec(db(),
            QStringLiteral("INSERT INTO 调拔单 (货物编号, 调拔时间, 调拔数量, 原仓库编号, 目标仓库编号)"
                           " VALUES ('G1', '2026-04-01', ?, 1, 2)"),
            { units("4") });
        doc("出库单", "出库时间", "出库数量", "2026-04-02", "5", "已审核");
        doc("出库单", "出库时间", "出库数量", "2026-04-02", "7", "已处理");
        doc("借出单", "借出时间", "借出数量", "2026-04-03", "1", "已处理");
        doc("报损单", "报损时间", "报损数量", "2026-04-04", "2", "已审核");
        for (const char* status : { "待批准", "已批准/未审核", "已取消" })
            doc("报损单", "报损时间", "报损数量", "2026-04-04", "20", status);
        doc("退库单", "退库时间", "退库数量", "2026-04-04", "0.5");
        doc("借入单", "借入时间", "借入数量", "2026-05-31", "3", "已处理");
        doc("借入单", "借入时间", "借入数量", "2026-05-31", "50", "待处理");
        doc("入库单", "入库时间", "入库数量", "2026-06-01", "1000");
    }

    void doc(const char* table, const char* dateColumn, const char* quantityColumn, const char* date,
        const char* quantity, const char* status = nullptr)
    {
        db::exec(db(),
            QStringLiteral("INSERT INTO %1 (货物编号, 仓库编号, %2, %3, 定单状况) VALUES ('G1', 1, ?, ?, ?)")
                .arg(QString::fromUtf8(table), QString::fromUtf8(dateColumn), QString::fromUtf8(quantityColumn))
                .replace(QStringLiteral(", 定单状况) VALUES ('G1', 1, ?, ?, ?)"),
                    status ? QStringLiteral(", 定单状况) VALUES ('G1', 1, ?, ?, ?)")
                           : QStringLiteral(") VALUES ('G1', 1, ?, ?)")),
            status ? QVariantList { QString::fromUtf8(date), units(quantity), QString::fromUtf8(status) }
                   : QVariantList { QString::fromUtf8(date), units(quantity) });
    }

    void addOpeningRow(const QString& goods, qint64 warehouse, const QVariant& count, const QString& countDate)
    {
        warehousetest::addOpeningRow(db(),
            { .goods = goods,
                .warehouse = warehouse,
                .opening = 0,
                .counted = count,
                .thisCount = countDate,
                .counter = QStringLiteral("张三") });
    }

    // The row as "期初数量/实盘数量/上次盘点时间/现在盘点时间/盘点人".
    QString openingRowText(const QString& goods = QStringLiteral("G1"), qint64 warehouse = 1)
    {
        db::Statement row = db().prepare(QStringLiteral("SELECT 期初数量, 实盘数量, 上次盘点时间, 现在盘点时间, 盘点人"
                                                        " FROM 期初数 WHERE 货物编号 = ? AND 仓库编号 = ?"));
        row.bind(1, goods);
        row.bind(2, static_cast<int64_t>(warehouse));
        if (!row.step())
            return QStringLiteral("none");
        const auto figure = [&](int column) {
            return row.isNull(column) ? QStringLiteral("null") : Decimal::fromUnits(row.columnInt64(column)).toString();
        };
        return QStringList { figure(0), figure(1), row.columnValue(2).toString(), row.columnValue(3).toString(),
            row.columnValue(4).toString() }
            .join(QLatin1Char('/'));
    }

    static warehouse::BalanceRequest request(
        BalanceMode mode, const char* start = "2026-03-01", const char* end = "2026-05-31", qint64 warehouse = 1)
    {
        warehouse::BalanceRequest request;
        request.warehouseId = warehouse;
        request.start = QDate::fromString(QString::fromUtf8(start), Qt::ISODate);
        request.end = QDate::fromString(QString::fromUtf8(end), Qt::ISODate);
        request.today = QDate(2026, 6, 30);
        request.mode = mode;
        request.goods = { { QStringLiteral("G1"), QStringLiteral("G1名") } };
        return request;
    }

    // Rows 1 to 12 as text, joined by blanks.
    static QString figures(const warehouse::BalanceColumn& c)
    {
        QStringList rows;
        for (Decimal figure : { c.opening, c.receipts, c.borrowedIn, c.transferredIn, c.inflow, c.issued, c.lentOut,
                 c.transferredOut, c.writtenOff, c.returned, c.outflow, c.computed })
            rows << figure.toString();
        return rows.join(QLatin1Char(' '));
    }
};

// The figure of `line` in `column`.
Decimal lineFigure(const warehouse::BalanceColumn& column, warehouse::BalanceLine line)
{
    using warehouse::BalanceLine;
    switch (line) {
    case BalanceLine::Receipts:
        return column.receipts;
    case BalanceLine::BorrowedIn:
        return column.borrowedIn;
    case BalanceLine::TransferredIn:
        return column.transferredIn;
    case BalanceLine::Issued:
        return column.issued;
    case BalanceLine::LentOut:
        return column.lentOut;
    case BalanceLine::TransferredOut:
        return column.transferredOut;
    case BalanceLine::WrittenOff:
        return column.writtenOff;
    case BalanceLine::Returned:
        return column.returned;
    }
    return {};
}

// The definitions let two types feed one line of the sheet, as a type copied from one that feeds it
// does: the line shows what both fed, and the totals beside it agree. Each type feeding the sheet
// gets a copy, and one line of 7 is stored in the period in the type and in its copy.
TEST_F(BalanceSheetTest, ALineFedByTwoTypesShowsWhatBothFed)
{
    const Decimal seven = dec("7");
    auto store = [&](const warehouse::DocumentTypeDefinition& type) {
        QStringList columns { QStringLiteral("货物编号"), QString::fromUtf8(type.dateColumn),
            QString::fromUtf8(type.quantityColumn) };
        QVariantList values { QStringLiteral("G1"), QStringLiteral("2026-04-10"), qint64(seven.units()) };
        for (const warehouse::BalanceFlow& flow : type.balance) {
            columns << QString::fromUtf8(flow.warehouseColumn);
            values << 1;
        }
        if (type.balance.front().status) {
            columns << QStringLiteral("定单状况");
            values << QString::fromUtf8(type.balance.front().status);
        }
        db::exec(db(),
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(type.table(), columns.join(QStringLiteral(", ")),
                    QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
            values);
    };
    std::vector<const warehouse::DocumentTypeDefinition*> feeding;
    for (const warehouse::DocumentTypeDefinition& type : warehouse::documentTypes()) {
        if (!type.balance.empty())
            feeding.push_back(&type);
    }
    ASSERT_FALSE(feeding.empty());
    for (const warehouse::DocumentTypeDefinition* type : feeding) {
        SCOPED_TRACE(type->name);
        const warehouse::BalanceColumn before
            = warehouse::computeBalance(db(), request(BalanceMode::EndDate)).columns[0];
        const QString copyName = type->table() + QStringLiteral("副本");
        const warehousetest::CopiedTypeInDatabase copy(
            db(), warehousetest::copiedType(*type, warehousetest::keptText(copyName), "FB"));
        store(*type);
        store(copy.type());
        const warehouse::BalanceColumn after
            = warehouse::computeBalance(db(), request(BalanceMode::EndDate)).columns[0];
        Decimal in, out;
        for (const warehouse::BalanceFlow& flow : type->balance) {
            EXPECT_EQ(
                lineFigure(after, flow.line).toString(), (lineFigure(before, flow.line) + seven + seven).toString());
            (flow.inflow ? in : out) += seven + seven;
        }
        EXPECT_EQ(after.inflow.toString(), (before.inflow + in).toString());
        EXPECT_EQ(after.outflow.toString(), (before.outflow + out).toString());
        EXPECT_EQ(after.computed.toString(), (before.computed + in - out).toString());
        EXPECT_EQ(after.opening.toString(), before.opening.toString());
    }
}

TEST_F(BalanceSheetTest, FlowsCountPostedOutflowsAndTheOpeningIsEverythingUpToTheStart)
{
    const warehouse::BalancePlan plan = warehouse::computeBalance(db(), request(BalanceMode::EndDate));
    ASSERT_EQ(plan.columns.size(), 1u);
    EXPECT_EQ(figures(plan.columns[0]), QStringLiteral("111 2 3 0 5 5 1 4 2 0.5 12.5 103.5"));
    EXPECT_EQ(plan.columns[0].periodEnd, QStringLiteral("2026-05-31"));

    // The transfer comes into warehouse 2; its opening holds nothing.
    const warehouse::BalancePlan target
        = warehouse::computeBalance(db(), request(BalanceMode::EndDate, "2026-03-01", "2026-05-31", 2));
    EXPECT_EQ(figures(target.columns[0]), QStringLiteral("0 0 0 4 4 0 0 0 0 0 0 4"));
}

struct CountCase {
    const char* name;
    BalanceMode mode;
    const char* start;
    const char* end;
    // The row's count and date; no date: a row without a count; nullptr count: no row at all.
    const char* count;
    const char* countDate;
    const char* figures;
    BalanceVerdict verdict;
    const char* difference; // "" when not counted
    const char* rowAfter;
};

TEST_F(BalanceSheetTest, CountsAreSetAgainstTheComputedStockAndRolledForward)
{
    const CountCase cases[] = {
        { "counted equal", BalanceMode::CountDate, "2026-03-01", "2026-05-31", "103.5", "2026-05-31",
            "111 2 3 0 5 5 1 4 2 0.5 12.5 103.5", BalanceVerdict::Even, "0", "103.5/0/2026-05-31//" },
        { "counted 0 rolls 0 forward", BalanceMode::CountDate, "2026-03-01", "2026-05-31", "0", "2026-05-31",
            "111 2 3 0 5 5 1 4 2 0.5 12.5 103.5", BalanceVerdict::Shortage, "-103.5", "0/0/2026-05-31//" },
        { "counted above", BalanceMode::CountDate, "2026-03-01", "2026-05-31", "110", "2026-05-31",
            "111 2 3 0 5 5 1 4 2 0.5 12.5 103.5", BalanceVerdict::Surplus, "6.5", "110/0/2026-05-31//" },
        { "count before the start: empty period", BalanceMode::CountDate, "2026-03-01", "2026-05-31", "111",
            "2026-02-01", "111 0 0 0 0 0 0 0 0 0 0 111", BalanceVerdict::Even, "0", "111/0/2026-02-01//" },
        { "计算A without a count ends today", BalanceMode::CountDate, "2026-03-01", "2026-05-31", "9", "",
            "111 1002 3 0 1005 5 1 4 2 0.5 12.5 1103.5", BalanceVerdict::NotCounted, "", "1103.5/0/2026-06-30//" },
        { "计算B leaves a counted row alone", BalanceMode::EndDate, "2026-03-01", "2026-05-31", "7", "2026-05-31",
            "111 2 3 0 5 5 1 4 2 0.5 12.5 103.5", BalanceVerdict::NotCounted, "", "0/7//2026-05-31/张三" },
        { "计算B rolls an uncounted row", BalanceMode::EndDate, "2026-03-01", "2026-05-31", "9", "",
            "111 2 3 0 5 5 1 4 2 0.5 12.5 103.5", BalanceVerdict::NotCounted, "", "103.5/0/2026-05-31//" },
        { "start = end", BalanceMode::EndDate, "2026-03-01", "2026-03-01", "9", "", "111 0 0 0 0 0 0 0 0 0 0 111",
            BalanceVerdict::NotCounted, "", "111/0/2026-03-01//" },
        { "no row: nothing written", BalanceMode::CountDate, "2026-03-01", "2026-05-31", nullptr, "",
            "111 1002 3 0 1005 5 1 4 2 0.5 12.5 1103.5", BalanceVerdict::NotCounted, "", "none" },
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(db(), QStringLiteral("DELETE FROM 期初数"));
        if (c.count)
            addOpeningRow(QStringLiteral("G1"), 1, units(c.count), QString::fromUtf8(c.countDate));
        const warehouse::BalancePlan plan = warehouse::computeBalance(db(), request(c.mode, c.start, c.end));
        ASSERT_EQ(plan.columns.size(), 1u);
        const warehouse::BalanceColumn& column = plan.columns[0];
        EXPECT_EQ(figures(column), QString::fromUtf8(c.figures));
        EXPECT_EQ(column.verdict, c.verdict);
        const auto difference = column.difference();
        EXPECT_EQ(difference ? difference->toString() : QString(), QString::fromUtf8(c.difference));
        // Planning writes nothing; applying the plan does.
        if (c.count) {
            EXPECT_EQ(openingRowText(),
                QStringLiteral("0/%1//%2/张三").arg(dec(c.count).toString(), QString::fromUtf8(c.countDate)));
        }
        warehouse::applyBalanceWrites(db(), 1, plan.writes);
        EXPECT_EQ(openingRowText(), QString::fromUtf8(c.rowAfter));
    }
}

TEST_F(BalanceSheetTest, AFailingWriteLeavesEveryRowAsItWas)
{
    addOpeningRow(QStringLiteral("G1"), 1, units("5"), QString());
    addOpeningRow(QStringLiteral("G2"), 1, units("6"), QString());
    db::exec(db(),
        QStringLiteral("CREATE TRIGGER 拒绝 BEFORE UPDATE ON 期初数 WHEN OLD.货物编号 = 'G2'"
                       " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    warehouse::BalanceRequest both = request(BalanceMode::EndDate);
    both.goods.push_back({ QStringLiteral("G2"), QStringLiteral("G2名") });
    const warehouse::BalancePlan plan = warehouse::computeBalance(db(), both);
    ASSERT_EQ(plan.writes.size(), 2u);
    EXPECT_THROW(warehouse::applyBalanceWrites(db(), 1, plan.writes), db::DbError);
    EXPECT_EQ(openingRowText(QStringLiteral("G1")), QStringLiteral("0/5///张三"));
    EXPECT_EQ(openingRowText(QStringLiteral("G2")), QStringLiteral("0/6///张三"));
}

// A write finds its row by the rowid it was read under; a row that moved since, or whose rowid now
// names another goods' row, is found by its goods and warehouse, and no other row is touched.
TEST_F(BalanceSheetTest, AWriteWhoseRowMovedStillRollsItsOwnRow)
{
    addOpeningRow(QStringLiteral("G1"), 1, units("5"), QString());
    addOpeningRow(QStringLiteral("G2"), 1, units("6"), QString());
    addOpeningRow(QStringLiteral("G1"), 2, units("7"), QString());
    warehouse::BalanceRequest both = request(BalanceMode::EndDate);
    both.goods.push_back({ QStringLiteral("G2"), QStringLiteral("G2名") });
    const warehouse::BalancePlan plan = warehouse::computeBalance(db(), both);
    ASSERT_EQ(plan.writes.size(), 2u);
    // G2's row moves to a new rowid and G1's takes G2's old one.
    ASSERT_TRUE(plan.writes[0].row && plan.writes[1].row);
    db::exec(db(), QStringLiteral("UPDATE 期初数 SET rowid = rowid + 1000 WHERE 货物编号 = 'G2'"));
    db::exec(db(), QStringLiteral("UPDATE 期初数 SET rowid = ? WHERE 货物编号 = 'G1' AND 仓库编号 = 1"),
        { *plan.writes[1].row });
    warehouse::applyBalanceWrites(db(), 1, plan.writes);
    EXPECT_EQ(openingRowText(QStringLiteral("G1")), QStringLiteral("103.5/0/2026-05-31//"));
    EXPECT_EQ(openingRowText(QStringLiteral("G2")), QStringLiteral("0/0/2026-05-31//"));
    EXPECT_EQ(openingRowText(QStringLiteral("G1"), 2), QStringLiteral("0/7///张三"));
}

TEST_F(BalanceSheetTest, InputsAreRefusedInOrder)
{
    const QDate today(2026, 6, 30);
    struct Case {
        const char* width;
        const char* warehouse;
        QDate start;
        QDate end;
        const char* refusal;
    } cases[] = {
        { "", "", QDate(2027, 1, 1), QDate(2026, 1, 1), "货物列的宽度请输入1到32767之间的整数！" },
        { "0", "一号库", QDate(2026, 1, 1), QDate(2026, 1, 1), "货物列的宽度请输入1到32767之间的整数！" },
        { "32768", "一号库", QDate(2026, 1, 1), QDate(2026, 1, 1), "货物列的宽度请输入1到32767之间的整数！" },
        { "12.5", "一号库", QDate(2026, 1, 1), QDate(2026, 1, 1), "货物列的宽度请输入1到32767之间的整数！" },
        { "abc", "一号库", QDate(2026, 1, 1), QDate(2026, 1, 1), "货物列的宽度请输入1到32767之间的整数！" },
        { "1300", "", QDate(2027, 1, 1), QDate(2026, 1, 1), "请填写仓库名称" },
        { "1300", "一号库", QDate(2026, 3, 2), QDate(2026, 3, 1), "期初时间 不能大于 期末时间，请您重新选择时间！" },
        { "1300", "一号库", QDate(2025, 12, 31), QDate(2026, 3, 1),
            "期初时间, 只能选择本财年的时间，请您重新选择时间！" },
        { "32767", "一号库", QDate(2026, 3, 1), QDate(2026, 3, 1), "<accepted>" },
        { "1", "一号库", QDate(2026, 3, 1), QDate(2027, 2, 1), "<accepted>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(refusalOf([&] {
            warehouse::checkBalanceInputs(
                QString::fromUtf8(c.width), QString::fromUtf8(c.warehouse), c.start, c.end, today);
        }),
            QString::fromUtf8(c.refusal));
    }
}

TEST_F(BalanceSheetTest, OneRunChecksAsksOnlyForChosenGoodsAndStoresWhatItRead)
{
    addOpeningRow(QStringLiteral("G1"), 1, units("100"), QStringLiteral("2026-05-31"));
    const auto input = [](const char* key, std::vector<warehouse::BalanceGoods> boxes, bool all = false) {
        warehouse::BalanceInput in;
        in.columnWidth = QStringLiteral(" 1300 ");
        in.warehouseName = QStringLiteral("一号库");
        in.warehouseKey = QString::fromUtf8(key);
        in.start = QDate(2026, 3, 1);
        in.end = QDate(2026, 5, 31);
        in.today = QDate(2026, 6, 30);
        in.allGoods = all;
        in.boxes = std::move(boxes);
        return in;
    };
    int asked = 0;
    const auto ask = [&] {
        ++asked;
        return BalanceMode::CountDate;
    };
    const warehouse::BalanceGoods g1 { QStringLiteral("G1"), QStringLiteral("G1名") };
    const warehouse::BalanceGoods typed { QString(), QStringLiteral("手写") };
    struct Case {
        warehouse::BalanceInput input;
        const char* refusal;
    };
    // The input checks come first, then a typed warehouse, then a typed goods box: nothing is asked.
    warehouse::BalanceInput wide = input("1", { g1 });
    wide.columnWidth = QStringLiteral("0");
    const Case refused[] = {
        { wide, "货物列的宽度请输入1到32767之间的整数！" },
        { input("", { typed }), "请填写仓库名称" },
        { input("1", { {}, g1, typed }), "物料3：请双击选择物料！" },
    };
    for (const Case& c : refused)
        EXPECT_EQ(refusalOf([&] { warehouse::runBalanceSheet(db(), c.input, ask); }), QString::fromUtf8(c.refusal));
    // No goods chosen: no question, no plan, nothing stored.
    EXPECT_FALSE(warehouse::runBalanceSheet(db(), input("1", { {}, {} }), ask).plan);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(openingRowText(), QStringLiteral("0/100//2026-05-31/张三"));

    // G1 in two boxes is one column; the roll-forward is stored with the figures shown.
    const warehouse::BalanceOutcome outcome = warehouse::runBalanceSheet(db(), input("1", { g1, {}, g1 }), ask);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(outcome.columnWidth, 1300);
    ASSERT_TRUE(outcome.plan);
    ASSERT_EQ(outcome.plan->columns.size(), 1u);
    EXPECT_EQ(figures(outcome.plan->columns[0]), QStringLiteral("111 2 3 0 5 5 1 4 2 0.5 12.5 103.5"));
    EXPECT_EQ(openingRowText(), QStringLiteral("100/0/2026-05-31//"));

    // A failing write stores nothing.
    db::exec(
        db(), QStringLiteral("CREATE TRIGGER 拒绝 BEFORE UPDATE ON 期初数 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(warehouse::runBalanceSheet(db(), input("1", {}, true), ask), db::DbError);
    EXPECT_EQ(openingRowText(), QStringLiteral("100/0/2026-05-31//"));
}

TEST_F(BalanceSheetTest, OneOpeningRowPerGoodsAndWarehouse)
{
    addOpeningRow(QStringLiteral("G1"), 1, units("1"), QString());
    addOpeningRow(QStringLiteral("G1"), 2, units("1"), QString());
    EXPECT_THROW(addOpeningRow(QStringLiteral("g1"), 1, units("2"), QString()), db::DbError);
}

// A mixed warehouse: 230 goods, twelve of them with lines of every type feeding the sheet in both
// warehouses, dated before, on and after the start, the count dates and the end, undated, in
// counting and other statuses, some stored under the lower-case code, and lines of a goods nobody
// registered; counts dated in the period, before the start, after today, with a blank, none, and a
// row under the lower-case code.
class MixedBalanceTest : public BalanceSheetTest {
protected:
    static constexpr int MixedGoods = 230;

    static QString code(int i) { return QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')); }

    void SetUp() override
    {
        BalanceSheetTest::SetUp();
        db::Transaction transaction(db());
        for (int i = 0; i < MixedGoods; ++i)
            warehousetest::addNamedGoods(db(), code(i), QStringLiteral("混合%1").arg(i));
        const QVariant dates[] = { QVariant(), QStringLiteral("2025-12-31"), QStringLiteral("2026-03-01"),
            QStringLiteral("2026-03-02"), QStringLiteral("2026-04-20"), QStringLiteral("2026-05-31"),
            QStringLiteral("2026-06-01"), QStringLiteral("2026-06-30"), QStringLiteral("2026-07-01") };
        int n = 0;
        for (const warehouse::DocumentTypeDefinition& type : warehouse::documentTypes()) {
            if (type.balance.empty())
                continue;
            for (int g = 0; g < 12; ++g) {
                // Odd goods are stored under the lower-case code, one in three in warehouse 2.
                const QString goods = g % 2 ? code(g * 17).toLower() : code(g * 17);
                for (const QVariant& date : dates) {
                    ++n;
                    line(type, goods, date, n, (n % 3 == 0) ? 2 : 1, n);
                }
            }
            line(type, QStringLiteral("X999"), QStringLiteral("2026-04-01"), 1000, 1, 0);
        }
        const struct {
            int goods;
            const char* count;
            const char* date;
        } counts[] = {
            { 0, "5", "2026-04-20" }, // in the period
            { 17, "3", "2026-02-01" }, // before the start
            { 34, nullptr, "" }, // saved without a count
            { 51, "1000", "2026-05-31" }, // on the end
            { 85, "2", "2026-12-31" }, // after today
            { 102, "0", " " }, // a blank: not counted
            { 119, "7", "2026-06-01" }, { 150, "9", "2026-04-20" }, // no lines at all
        };
        for (const auto& c : counts)
            addOpeningRow(c.goods == 17 ? code(c.goods).toLower() : code(c.goods), 1,
                c.count ? QVariant(units(c.count)) : QVariant(), QString::fromUtf8(c.date));
        addOpeningRow(code(68), 2, units("4"), QStringLiteral("2026-05-01"));
        transaction.commit();
    }

    // One line of `type` in each warehouse column it feeds (a transfer leaves `warehouse` for the
    // other one), in a counting status for even `n` and another one for odd.
    void line(const warehouse::DocumentTypeDefinition& type, const QString& goods, const QVariant& date, int quantity,
        qint64 warehouse, int n)
    {
        QStringList columns { QStringLiteral("货物编号"), QString::fromUtf8(type.dateColumn),
            QString::fromUtf8(type.quantityColumn) };
        QVariantList values { goods, date, qint64(quantity) * 10000 };
        for (const warehouse::BalanceFlow& flow : type.balance) {
            columns << QString::fromUtf8(flow.warehouseColumn);
            values << (flow.inflow == type.balance.front().inflow ? warehouse : 3 - warehouse);
        }
        if (const char* status = type.balance.front().status) {
            columns << QStringLiteral("定单状况");
            values << (n % 2 ? QStringLiteral("待批准") : QString::fromUtf8(status));
        }
        db::exec(db(),
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(type.table(), columns.join(QStringLiteral(", ")),
                    QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
            values);
    }

    // The sheet as one goods at a time reads it: per flow, the goods' lines up to the start and those
    // of its period, each summed by its own statement; rows 1 to 12 as figures() gives them.
    QString perGoodsFigures(const warehouse::BalanceRequest& request, const QString& goods, const QString& periodEnd)
    {
        Decimal opening, in, out;
        std::map<warehouse::BalanceLine, Decimal> lines;
        for (const warehouse::DocumentTypeDefinition& type : warehouse::documentTypes()) {
            for (const warehouse::BalanceFlow& flow : type.balance) {
                QString sql = QStringLiteral("SELECT COALESCE(SUM(CASE WHEN %2 <= ?1 THEN %1 END), 0),"
                                             " COALESCE(SUM(CASE WHEN %2 > ?1 AND %2 <= ?2 THEN %1 END), 0)"
                                             " FROM %3 WHERE %4 = ?3 AND 货物编号 = ?4")
                                  .arg(QString::fromUtf8(type.quantityColumn), QString::fromUtf8(type.dateColumn),
                                      type.table(), QString::fromUtf8(flow.warehouseColumn));
                QVariantList values { request.start.toString(Qt::ISODate), periodEnd, request.warehouseId, goods };
                if (flow.status) {
                    sql += QStringLiteral(" AND 定单状况 = ?5");
                    values << QString::fromUtf8(flow.status);
                }
                db::Statement sums = db().prepare(sql);
                for (int i = 0; i < values.size(); ++i)
                    sums.bind(i + 1, values[i]);
                EXPECT_TRUE(sums.step());
                const Decimal before = Decimal::fromUnits(sums.columnInt64(0));
                const Decimal period = Decimal::fromUnits(sums.columnInt64(1));
                opening += flow.inflow ? before : -before;
                lines[flow.line] += period;
                (flow.inflow ? in : out) += period;
            }
        }
        using L = warehouse::BalanceLine;
        QStringList rows;
        for (Decimal figure : { opening, lines[L::Receipts], lines[L::BorrowedIn], lines[L::TransferredIn], in,
                 lines[L::Issued], lines[L::LentOut], lines[L::TransferredOut], lines[L::WrittenOff],
                 lines[L::Returned], out, opening + in - out })
            rows << figure.toString();
        return rows.join(QLatin1Char(' '));
    }

    static QString columnText(const warehouse::BalanceColumn& c)
    {
        return QStringLiteral("%1 %2 | %3 | %4 | %5")
                   .arg(
                       c.code, c.name, figures(c), c.periodEnd, c.counted ? c.counted->toString() : QStringLiteral("-"))
            + QStringLiteral(" | %1").arg(int(c.verdict));
    }

    static QString writeText(const warehouse::OpeningWrite& w)
    {
        return QStringLiteral("%1 %2 %3").arg(w.goods, w.opening.toString(), w.periodEnd);
    }
};

// Every goods at once reads each flow in one pass over the warehouse's lines; each goods alone, as
// the page's nine boxes ask, seeks its own. Both give what per-goods sums give, column by column,
// for both ways of ending the period, in both warehouses, and plan the same writes.
TEST_F(MixedBalanceTest, EveryGoodsAtOnceGivesWhatEachGoodsAloneGives)
{
    for (const BalanceMode mode : { BalanceMode::CountDate, BalanceMode::EndDate }) {
        for (const qint64 warehouseId : { 1, 2 }) {
            SCOPED_TRACE(QStringLiteral("mode %1, warehouse %2").arg(int(mode)).arg(warehouseId).toStdString());
            warehouse::BalanceRequest all = request(mode, "2026-03-01", "2026-05-31", warehouseId);
            all.goods = warehouse::allBalanceGoods(db());
            ASSERT_GT(all.goods.size(), std::size_t(MixedGoods));
            const warehouse::BalancePlan together = warehouse::computeBalance(db(), all);
            ASSERT_EQ(together.columns.size(), all.goods.size());
            std::vector<warehouse::OpeningWrite> writesAlone;
            int moving = 0;
            for (std::size_t i = 0; i < all.goods.size(); ++i) {
                warehouse::BalanceRequest one = all;
                one.goods = { all.goods[i] };
                const warehouse::BalancePlan alone = warehouse::computeBalance(db(), one);
                ASSERT_EQ(alone.columns.size(), 1u);
                const warehouse::BalanceColumn& column = together.columns[i];
                EXPECT_EQ(columnText(column), columnText(alone.columns[0]));
                EXPECT_EQ(figures(column), perGoodsFigures(all, column.code, column.periodEnd))
                    << column.code.toStdString();
                writesAlone.insert(writesAlone.end(), alone.writes.begin(), alone.writes.end());
                if (figures(column) != QStringLiteral("0 0 0 0 0 0 0 0 0 0 0 0"))
                    ++moving;
            }
            // The fixture reaches the sums: most goods with lines show figures.
            EXPECT_GE(moving, 10);
            QStringList writtenTogether, writtenAlone;
            for (const warehouse::OpeningWrite& w : together.writes)
                writtenTogether << writeText(w);
            for (const warehouse::OpeningWrite& w : writesAlone)
                writtenAlone << writeText(w);
            EXPECT_EQ(writtenTogether, writtenAlone);
        }
    }
}

// The goods in another order than their codes', one of them twice under another case, give each
// column what the sheet in code order gives its code, and plan the same write for it.
TEST_F(MixedBalanceTest, GoodsInAnyOrderGiveWhatTheirCodesGive)
{
    warehouse::BalanceRequest inOrder = request(BalanceMode::CountDate, "2026-03-01", "2026-05-31");
    inOrder.goods = warehouse::allBalanceGoods(db());
    const warehouse::BalancePlan expected = warehouse::computeBalance(db(), inOrder);
    std::map<QString, std::size_t> columnOf;
    std::map<QString, QString> writeOf;
    for (std::size_t i = 0; i < expected.columns.size(); ++i)
        columnOf[expected.columns[i].code.toUpper()] = i;
    for (const warehouse::OpeningWrite& w : expected.writes)
        writeOf[w.goods.toUpper()] = writeText(w).section(QLatin1Char(' '), 1);

    warehouse::BalanceRequest mixed = inOrder;
    std::reverse(mixed.goods.begin(), mixed.goods.end());
    std::rotate(mixed.goods.begin(), mixed.goods.begin() + 100, mixed.goods.end());
    mixed.goods.insert(mixed.goods.begin() + 7, { code(17).toLower(), QStringLiteral("又一列") });
    const warehouse::BalancePlan plan = warehouse::computeBalance(db(), mixed);
    ASSERT_EQ(plan.columns.size(), mixed.goods.size());
    const auto sheet
        = [](const warehouse::BalanceColumn& c) { return columnText(c).section(QStringLiteral(" | "), 1); };
    QStringList planned, wanted;
    for (const warehouse::BalanceColumn& column : plan.columns) {
        const QString key = column.code.toUpper();
        ASSERT_EQ(columnOf.count(key), 1u) << column.code.toStdString();
        EXPECT_EQ(sheet(column), sheet(expected.columns[columnOf[key]])) << column.code.toStdString();
        if (writeOf.count(key))
            wanted << key + QLatin1Char(' ') + writeOf[key];
    }
    for (const warehouse::OpeningWrite& w : plan.writes)
        planned << w.goods.toUpper() + QLatin1Char(' ') + writeText(w).section(QLatin1Char(' '), 1);
    EXPECT_EQ(planned, wanted);
    // The fixture reaches the counts: the code given twice is counted and written twice.
    EXPECT_EQ(planned.count(code(17) + QStringLiteral(" 3 2026-02-01")), 2);
}

// A file made before the sums read their own indexes gains them on its next open.
TEST_F(BalanceSheetTest, AnOlderFileGainsTheSumIndexes)
{
    const QString path = home() + QStringLiteral("/before-indexes.db");
    const QString sumIndexes
        = QStringLiteral("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'index'"
                         " AND name LIKE '%平衡' ORDER BY name)");
    QString made;
    {
        auto fresh = db::openDatabase(path);
        made = db::scalar(*fresh, sumIndexes)->toString();
        for (const QString& name : made.split(QLatin1Char(' ')))
            fresh->execute(QStringLiteral("DROP INDEX %1").arg(name));
        fresh->execute(QStringLiteral("PRAGMA user_version=5"));
        EXPECT_TRUE(db::scalar(*fresh, sumIndexes)->isNull());
    }
    // One index per flow the definitions name.
    qsizetype flows = 0;
    for (const warehouse::DocumentTypeDefinition& type : warehouse::documentTypes())
        flows += qsizetype(type.balance.size());
    EXPECT_EQ(made.split(QLatin1Char(' ')).size(), flows);
    auto upgraded = db::openDatabase(path);
    EXPECT_EQ(db::scalar(*upgraded, sumIndexes)->toString(), made);
    EXPECT_EQ(db::scalar(*upgraded, QStringLiteral("PRAGMA user_version"))->toInt(), db::schemaVersion());
}

} // namespace
