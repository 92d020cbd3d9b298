// The orders window's long list: it holds a few windows of the orders, read as the list is
// scrolled, and its rows, sorts and ticks are those of the list held whole.
#include "orders/Frm_khgl.h"

#include "orders/OrdersTestHelpers.h"

#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// Tens of thousands of orders: the list is many times longer than the rows it holds.
constexpr int OrderCount = 24000;
constexpr qsizetype MostHeldRows = qsizetype(ui::RecordListModel::HeldWindows) * ui::RecordListModel::WindowRows;

struct SortCase {
    const char* name;
    int column; // -1: the list's own order
};

void PrintTo(const SortCase& c, std::ostream* out) { *out << c.name; }

class OrderListLongListTest : public orderstest::OrdersWindowFixture, public testing::WithParamInterface<SortCase> {
protected:
    void SetUp() override
    {
        OrdersWindowFixture::SetUp();
        // Names repeated (sorting keeps their rows in the list's order), Chinese and Latin texts,
        // some Null, and gaps in the keys where orders were deleted.
        db::Transaction transaction(db());
        db::Statement insert = db().prepare(
            QStringLiteral("INSERT INTO Basic_Khgl (收货人姓名, 联系手机, 收货地址, 总金额, 订单付款时间, 订单状态)"
                           " VALUES (?,?,?,?,?,?)"));
        for (int i = 0; i < OrderCount; ++i) {
            insert.bind(
                1, i % 5 == 0 ? QStringLiteral("Zhang%1").arg(i % 89) : QStringLiteral("收货人%1").arg(i % 977));
            insert.bind(2, QStringLiteral("1380013%1").arg(i, 4, 10, QLatin1Char('0')));
            if (i % 11 == 0)
                insert.bindNull(3);
            else
                insert.bind(3, QStringLiteral("北京市海淀区%1号").arg(i * 7919 % OrderCount));
            insert.bind(4, QString::number(i % 500) + QStringLiteral(".50"));
            insert.bind(5, QStringLiteral("2026-12-01 08:30:00"));
            insert.bind(6, QStringLiteral("交易成功"));
            insert.step();
            insert.reset();
        }
        db().execute(QStringLiteral("DELETE FROM Basic_Khgl WHERE 用户编号 % 50 = 7"));
        transaction.commit();
    }

    // Scrolled to the end a few pages at a time and back, drawing each time.
    void scrollToTheEndAndBack()
    {
        QScrollBar* bar = window->ListView1->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        const int step = bar->pageStep() * 8;
        for (int value = 0; value <= bar->maximum() + step; value += step) {
            bar->setValue(std::min(value, bar->maximum()));
            window->ListView1->viewport()->grab();
            ASSERT_LE(list()->heldRows(), MostHeldRows) << value;
        }
        for (int value = bar->maximum(); value >= -step; value -= step) {
            bar->setValue(std::max(value, 0));
            window->ListView1->viewport()->grab();
            ASSERT_LE(list()->heldRows(), MostHeldRows) << value;
        }
    }
};

TEST_P(OrderListLongListTest, HoldsAFewWindowsAndGivesWhatTheListHeldWholeGives)
{
    ui::RecordListModel whole;
    whole.setHeaders(QStringList(13, QStringLiteral("列")));
    whole.setRows(orders::OrderRepository(db()).listRows());
    open();
    ui::RecordListModel& shown = *list();
    ASSERT_GT(shown.rowCount(), int(10 * MostHeldRows));
    ASSERT_EQ(shown.rowCount(), whole.rowCount());
    if (GetParam().column >= 0) {
        shown.sortByText(GetParam().column);
        whole.sortByText(GetParam().column);
    }

    scrollToTheEndAndBack();
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < shown.rowCount(); ++i) {
            const int row = pass == 0 ? shown.rowCount() - 1 - i : i;
            ASSERT_EQ(shown.row(row), whole.row(row)) << row;
            ASSERT_EQ(shown.key(row), whole.key(row)) << row;
        }
    }
    ASSERT_LE(shown.heldRows(), MostHeldRows);

    // Ticked rows far apart, then the list sorted again: the same orders are ticked.
    for (int row = 3; row < shown.rowCount(); row += 997) {
        shown.setChecked(row, true);
        whole.setChecked(row, true);
    }
    shown.sortByText(1);
    whole.sortByText(1);
    EXPECT_EQ(shown.checkedKeys(), whole.checkedKeys());
    EXPECT_EQ(shown.checkedKeys().size(), (shown.rowCount() - 3 + 996) / 997);
    EXPECT_LE(shown.heldRows(), MostHeldRows);
}

INSTANTIATE_TEST_SUITE_P(Sorts, OrderListLongListTest,
    testing::Values(SortCase { "ByKey", -1 },
        // Names repeated many times: ties stay in the list's order.
        SortCase { "ByReceiver", 1 },
        // Addresses in no order of the keys, some Null.
        SortCase { "ByAddress", 4 },
        // The key's digits sort as texts, not numbers.
        SortCase { "ByKeyText", 0 }),
    [](const testing::TestParamInfo<SortCase>& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
