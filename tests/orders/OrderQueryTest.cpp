// The order query: period bounds, bound SQL, status match, the twelve columns and the totals.
#include "orders/OrderQuery.h"

#include "orders/OrderQueryTestData.h"
#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

using namespace orders;
using orderstest::insertOrder;
using orderstest::order;

namespace {

// Checks the order query from its parts up to whole lists. The plain tests call the functions for
// bounds, SQL, totals, money texts and the unread message directly, with no database. The fixture
// tests store orders with insertOrder, run runOrderQuery with a fixed day as today, so the real
// date plays no part, and compare what comes back. receivers() reduces a result to the names in
// column 2, in list order, so one comparison checks both which orders were listed and their
// sequence.
QStringList receivers(const OrderQueryResult& result)
{
    QStringList names;
    for (size_t i = 0; i < result.rowCount(); ++i)
        names << result.row(i).at(2);
    return names;
}

} // namespace

// The periods are worked out from the day passed in as today; from and to are filled in only for
// the time span, which ignores today.
TEST(OrderQueryPeriod, BoundsRunFromMidnightOfTheFirstDayToTheLastSecondOfTheLast)
{
    struct Case {
        const char* name;
        QueryPeriod period;
        QDate today;
        QDate from;
        QDate to;
        const char* start;
        const char* end;
    };
    // The month cases place today on the first, in the middle and on the last day, so the end has
    // to come from the length of the month: 2024-02-10 must give the 29th, 2023-02-28 the 28th.
    const Case cases[] = {
        { "today", QueryPeriod::Today, { 2026, 12, 12 }, {}, {}, "2026-12-12 00:00:00", "2026-12-12 23:59:59" },
        { "month, February of a leap year", QueryPeriod::ThisMonth, { 2024, 2, 10 }, {}, {}, "2024-02-01 00:00:00",
            "2024-02-29 23:59:59" },
        { "month, February of a common year", QueryPeriod::ThisMonth, { 2023, 2, 28 }, {}, {}, "2023-02-01 00:00:00",
            "2023-02-28 23:59:59" },
        { "month, February 2000 (leap by the 400 rule)", QueryPeriod::ThisMonth, { 2000, 2, 1 }, {}, {},
            "2000-02-01 00:00:00", "2000-02-29 23:59:59" },
        { "month, February 2100 (not leap)", QueryPeriod::ThisMonth, { 2100, 2, 1 }, {}, {}, "2100-02-01 00:00:00",
            "2100-02-28 23:59:59" },
        { "month, September", QueryPeriod::ThisMonth, { 2026, 9, 30 }, {}, {}, "2026-09-01 00:00:00",
            "2026-09-30 23:59:59" },
        { "month, August", QueryPeriod::ThisMonth, { 2026, 8, 1 }, {}, {}, "2026-08-01 00:00:00",
            "2026-08-31 23:59:59" },
        { "year", QueryPeriod::ThisYear, { 2026, 12, 12 }, {}, {}, "2026-01-01 00:00:00", "2026-12-31 23:59:59" },
        { "time span", QueryPeriod::TimeSpan, { 2026, 12, 12 }, { 2026, 3, 1 }, { 2026, 3, 15 }, "2026-03-01 00:00:00",
            "2026-03-15 23:59:59" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bounds = periodBounds(c.period, c.today, c.from, c.to);
        // Stops here when there are no bounds, since the next lines read through the optional.
        ASSERT_TRUE(bounds.has_value());
        EXPECT_EQ(bounds->start, QString::fromUtf8(c.start));
        EXPECT_EQ(bounds->end, QString::fromUtf8(c.end));
    }
    // All orders means no bounds at all, not a very wide span.
    EXPECT_FALSE(periodBounds(QueryPeriod::All, QDate(2026, 12, 12)).has_value());
}

// The column order is a contract: the result's cells are read by position, such as 2 for the
// receiver, so a column moved in the SELECT would show under another heading.
TEST(OrderQuerySql, BindsEveryValueAndNamesTheColumnsInGridOrder)
{
    OrderQueryRequest request;
    request.period = QueryPeriod::Today;
    request.status = QStringLiteral("交易成功");
    const OrderQuerySql sql = buildOrderQuerySql(request, QDate(2026, 12, 12));
    EXPECT_TRUE(sql.sql.startsWith(
        QStringLiteral("SELECT 用户编号,订单付款时间,收货人姓名,总金额,订单状态,实付邮费,"
                       "宝贝标题,买家会员名,支付宝账号,联系电话,联系手机,收货地址 FROM Basic_Khgl")));
    // Neither the status nor the year may appear in the SQL text; both travel as parameters.
    EXPECT_FALSE(sql.sql.contains(QStringLiteral("交易成功")));
    EXPECT_FALSE(sql.sql.contains(QStringLiteral("2026")));
    // The order of the parameters matters, as they are bound by position: the status first, then
    // the start and the end of the period.
    EXPECT_EQ(sql.params,
        (QVariantList { QStringLiteral("交易成功"), QStringLiteral("2026-12-12 00:00:00"),
            QStringLiteral("2026-12-12 23:59:59") }));

    // With neither a period nor a status to filter by, the WHERE must go altogether; an empty one
    // would not be valid SQL.
    request.period = QueryPeriod::All;
    request.status = allStatusesEntry();
    EXPECT_FALSE(buildOrderQuerySql(request, QDate(2026, 12, 12)).sql.contains(QStringLiteral("WHERE")));
}

// The first entry, 全部, sets no status condition. The others are compared with the stored status
// texts, so a changed character, even the full-width comma, would stop finding those orders.
TEST(OrderQueryStatus, ListOffersTheSevenEntriesInOrder)
{
    EXPECT_EQ(orderStatusEntries(),
        (QStringList { QStringLiteral("全部"), QStringLiteral("交易成功"), QStringLiteral("交易关闭"),
            QStringLiteral("等待买家付款"), QStringLiteral("买家已确认，等待卖家发货"),
            QStringLiteral("买家已签收，回款至卖家"), QStringLiteral("卖家已发货，等待买家确认") }));
}

class OrderQueryDbTest : public testsupport::AppFixture { };

TEST_F(OrderQueryDbTest, PeriodsListExactlyTheOrdersInsideTheirBounds)
{
    // The orders sit on both sides of each edge, one second apart where it matters. They are
    // stored in order of time, so key order and time order agree and the expected lists hold for
    // either.
    struct Stored {
        const char* paidAt;
        const char* name;
    };
    const Stored stored[] = {
        { "2023-12-31 23:59:59", "lastOf2023" },
        { "2024-01-31 23:59:59", "endOfJanuary" },
        { "2024-02-01 00:00:00", "startOfFebruary" },
        { "2024-02-29 23:30:00", "leapDayEvening" },
        { "2024-02-29 23:59:59", "leapDayLastSecond" },
        { "2024-03-01 00:00:00", "startOfMarch" },
        { "2024-12-31 23:59:59", "lastOf2024" },
        { "2025-01-01 00:00:00", "firstOf2025" },
    };
    for (const Stored& s : stored)
        insertOrder(db(), order(QString::fromUtf8(s.paidAt), QString::fromUtf8(s.name)));

    struct Case {
        const char* name;
        QueryPeriod period;
        QDate today;
        QDate from;
        QDate to;
        QStringList expected;
    };
    // For the leap day, 23:30:00 and 23:59:59 on 29 February are listed and midnight of 1 March is
    // not. A span that ends before it starts lists nothing and is no error. The year 2024 leaves
    // out its neighbours at 2023-12-31 23:59:59 and 2025-01-01 00:00:00.
    const Case cases[] = {
        { "当日 on the leap day", QueryPeriod::Today, { 2024, 2, 29 }, {}, {},
            { "leapDayEvening", "leapDayLastSecond" } },
        { "当月 in February 2024", QueryPeriod::ThisMonth, { 2024, 2, 3 }, {}, {},
            { "startOfFebruary", "leapDayEvening", "leapDayLastSecond" } },
        { "当年 2024", QueryPeriod::ThisYear, { 2024, 6, 1 }, {}, {},
            { "endOfJanuary", "startOfFebruary", "leapDayEvening", "leapDayLastSecond", "startOfMarch",
                "lastOf2024" } },
        { "时间段 of one day", QueryPeriod::TimeSpan, { 2026, 12, 12 }, { 2024, 3, 1 }, { 2024, 3, 1 },
            { "startOfMarch" } },
        { "时间段 ending before it starts", QueryPeriod::TimeSpan, { 2026, 12, 12 }, { 2024, 3, 1 }, { 2024, 2, 1 },
            {} },
        { "时间段 across the year end", QueryPeriod::TimeSpan, { 2026, 12, 12 }, { 2024, 12, 31 }, { 2025, 1, 1 },
            { "lastOf2024", "firstOf2025" } },
        { "全部", QueryPeriod::All, { 2026, 12, 12 }, {}, {},
            { "lastOf2023", "endOfJanuary", "startOfFebruary", "leapDayEvening", "leapDayLastSecond", "startOfMarch",
                "lastOf2024", "firstOf2025" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrderQueryRequest request;
        request.period = c.period;
        request.from = c.from;
        request.to = c.to;
        // The status must be set to the entry for all: a request left with an empty status still
        // filters, and would drop orders whose status is Null.
        request.status = allStatusesEntry();
        EXPECT_EQ(receivers(runOrderQuery(db(), request, c.today)), c.expected);
    }
}

TEST_F(OrderQueryDbTest, StatusIsMatchedAsSubstringAndAllMeansNoCondition)
{
    // The empty and the Null status are stored as separate orders because the filter treats them
    // differently, though both show as empty text. The last order differs from the first only in
    // its year, to show a status and a period working together.
    insertOrder(db(), order("2026-12-01 10:00:00", "success", "1", QStringLiteral("交易成功")));
    insertOrder(db(), order("2026-12-01 10:00:00", "closed", "1", QStringLiteral("交易关闭")));
    insertOrder(db(), order("2026-12-01 10:00:00", "waitingShipment", "1", QStringLiteral("买家已确认，等待卖家发货")));
    insertOrder(db(), order("2026-12-01 10:00:00", "emptyStatus", "1", QStringLiteral("")));
    insertOrder(db(), order("2026-12-01 10:00:00", "nullStatus", "1", QVariant()));
    insertOrder(db(), order("2025-12-01 10:00:00", "lastYearSuccess", "1", QStringLiteral("交易成功")));

    struct Case {
        const char* status;
        QueryPeriod period;
        QStringList expected;
    };
    // A status and a period must both hold: 交易成功 finds two orders over all periods, but only the
    // 2026 one within the year. A lone % finds nothing because no stored status contains that
    // character; as a LIKE wildcard it would match every status that is not Null.
    const Case cases[] = {
        { "全部", QueryPeriod::All,
            { "success", "closed", "waitingShipment", "emptyStatus", "nullStatus", "lastYearSuccess" } },
        // An unchosen list filters with the empty text: every order with a status text, none with Null.
        { "", QueryPeriod::All, { "success", "closed", "waitingShipment", "emptyStatus", "lastYearSuccess" } },
        { "交易成功", QueryPeriod::All, { "success", "lastYearSuccess" } },
        { "交易成功", QueryPeriod::ThisYear, { "success" } },
        { "买家已确认，等待卖家发货", QueryPeriod::ThisMonth, { "waitingShipment" } },
        { "等待买家付款", QueryPeriod::All, {} },
        // Typed text never becomes SQL, and wildcards are plain characters.
        { "' OR '1'='1", QueryPeriod::All, {} },
        { "%", QueryPeriod::All, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        OrderQueryRequest request;
        request.period = c.period;
        request.status = QString::fromUtf8(c.status);
        EXPECT_EQ(receivers(runOrderQuery(db(), request, QDate(2026, 12, 12))), c.expected);
    }
}

TEST_F(OrderQueryDbTest, RowsShowTheTwelveColumnsWithNullAsEmptyText)
{
    // The last argument is the postage: Null here, so that column 5 is expected as empty text.
    orderstest::OrderRow row = order("2026-12-12 23:30:00", "张三", "100.50", QStringLiteral("交易成功"), QVariant());
    row.title = QStringLiteral("毛衣");
    // The database assigns the key, so the expected first column is built from the returned value,
    // not from a fixed number.
    const qint64 key = insertOrder(db(), row);

    const OrderQueryResult result
        = runOrderQuery(db(), { QueryPeriod::Today, {}, {}, allStatusesEntry() }, QDate(2026, 12, 12));
    // Stops here unless exactly one order was found, as row(0) needs a row to read.
    ASSERT_EQ(result.rowCount(), 1u);
    EXPECT_EQ(result.row(0),
        (QStringList { QString::number(key), "2026-12-12 23:30:00", "张三", "100.50", "交易成功", "", "毛衣", "buyer",
            "pay@example.com", "010-1234567", "13800138000", "北京市海淀区" }));
}

TEST_F(OrderQueryDbTest, LongListsShowEveryTextWhetherRepeatedOrNot)
{
    // More distinct receivers than any column keeps for sharing, and statuses and amounts that
    // repeat (one of them empty, one Null), so both ways of reading a column are seen.
    constexpr int Count = 1500;
    // Statuses repeat every 4 rows and amounts every 7, so the same pair comes back only after 28
    // rows and a text taken from the wrong row or column is likely to show.
    const QVariant statuses[] = { QStringLiteral("交易成功"), QString(""), QVariant(), QStringLiteral("交易关闭") };
    {
        // One transaction for the 1500 inserts, since a commit for each would be much slower. The
        // block ends it before the query runs.
        db::Transaction tx(db());
        for (int i = 0; i < Count; ++i)
            insertOrder(db(),
                order(
                    "2026-12-01 10:00:00", QStringLiteral("收货人%1").arg(i), QString::number(i % 7), statuses[i % 4]));
        tx.commit();
    }
    const OrderQueryResult result
        = runOrderQuery(db(), { QueryPeriod::All, {}, {}, allStatusesEntry() }, QDate(2026, 12, 12));
    ASSERT_EQ(result.rowCount(), size_t(Count));
    std::int64_t amount = 0;
    // The orders share one payment time and were stored in turn, so row i has to be the i-th one
    // inserted.
    for (int i = 0; i < Count; ++i) {
        const QStringList row = result.row(size_t(i));
        ASSERT_EQ(row.at(2), QStringLiteral("收货人%1").arg(i));
        ASSERT_EQ(row.at(AmountColumn), QString::number(i % 7));
        // A Null variant turns into an empty string, so the Null and the empty status are both
        // expected as empty text.
        ASSERT_EQ(row.at(4), statuses[i % 4].toString()) << i;
        amount += i % 7;
    }
    // The total is checked against a plain integer sum: 214 full rounds of 0 to 6 give 4494, and
    // the last two rows add 0 and 1, making 4495.
    EXPECT_EQ(result.totals.amount, platform::Decimal::fromInt(amount));
}

TEST(OrderQueryTotals, AddAmountsAndWholePostageAndShowTwoDecimals)
{
    struct Order {
        QVariant amount;
        QVariant postage;
    };
    struct Case {
        const char* name;
        std::vector<Order> orders;
        const char* amount;
        const char* postage;
        const char* net;
    };
    // Worked example: 100.50 + 20.25 = 120.75, less 10 postage = 110.75. Postage is rounded to
    // whole numbers: 12.5 gives 12, 13.5 gives 14 and 0.4 gives 0, together 26, where rounding
    // halves up would give 27. The net may fall below zero, as when only a postage of 5 is
    // counted.
    const Case cases[] = {
        { "the worked example", { { "100.50", "10" }, { "20.25", "" } }, "120.75", "10.00", "110.75" },
        { "Null or empty amount adds nothing, Null postage adds 0", { { QVariant(), QVariant() }, { "", "5" } }, "0.00",
            "5.00", "-5.00" },
        { "postage rounds a half to the even neighbour", { { "0", "12.5" }, { "0", "13.5" }, { "0", "0.4" } }, "0.00",
            "26.00", "-26.00" },
        { "cents round a half to even", { { "0.125", "0" } }, "0.12", "0.00", "0.12" },
        { "blanks around a number are allowed", { { " 8.8 ", " 2 " } }, "8.80", "2.00", "6.80" },
        { "stored numbers count too", { { 19.99, 3 } }, "19.99", "3.00", "16.99" },
        // An older version stored them as typed; entry takes the same texts as these numbers.
        { "amounts with ¥, ￥ or 元 count as entry reads them", { { "¥80.50", "￥5" }, { "80元", "1元" } }, "160.50",
            "6.00", "154.50" },
        // Exact decimals: a double would make these 0.30000000000000004 and 2.675 rounds wrong.
        { "tenths add up exactly", { { "0.1", "0" }, { "0.2", "0" } }, "0.30", "0.00", "0.30" },
        { "a half cent of an exact amount rounds to even", { { "2.675", "0" } }, "2.68", "0.00", "2.68" },
        { "nothing listed", {}, "0.00", "0.00", "0.00" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh totals for each case, as addToTotals adds one order at a time to what is already
        // there.
        OrderTotals totals;
        for (const Order& o : c.orders)
            addToTotals(totals, o.amount, o.postage);
        const TotalsTexts texts = totalsTexts(totals);
        EXPECT_EQ(texts.amount, QString::fromUtf8(c.amount));
        EXPECT_EQ(texts.postage, QString::fromUtf8(c.postage));
        EXPECT_EQ(texts.net, QString::fromUtf8(c.net));
    }
}

TEST(OrderQueryTotals, ValuesThatAreNoNumberAreRefusedWithTheirText)
{
    struct Case {
        QVariant amount;
        QVariant postage;
        const char* message;
    };
    // Each message names the field and quotes the stored text, so the user can find it. In the
    // last two cases the amount is valid, so the refusal must come from the postage; 99999999999
    // is a number but too large, and gets its own wording.
    const Case cases[] = {
        { "abc", "0", "总金额“abc”不是数字" },
        { "1", "十元", "实付邮费“十元”不是数字" },
        { "1", "99999999999", "实付邮费“99999999999”超出范围" },
    };
    for (const Case& c : cases) {
        OrderTotals totals;
        try {
            addToTotals(totals, c.amount, c.postage);
            // Reached only when nothing was thrown; without it, a value wrongly accepted would
            // pass unnoticed.
            ADD_FAILURE() << c.message;
        } catch (const OrderQueryError& error) {
            EXPECT_EQ(error.description(), QString::fromUtf8(c.message));
        }
    }
}

TEST(OrderQueryTotals, MoneyFormatHasOneDigitBeforeThePointAndNoSeparators)
{
    // -0.001 rounds to zero and must lose its minus sign, while -3.5 keeps it. The values are made
    // from text, so they enter as exact decimals.
    for (const auto& [value, shown] : { std::pair { "0", "0.00" }, { "-0.001", "0.00" },
             { "1234567.891", "1234567.89" }, { "-3.5", "-3.50" }, { "0.5", "0.50" } })
        EXPECT_EQ(formatMoney(platform::Decimal::fromText(QString::fromUtf8(value))), QString::fromUtf8(shown))
            << value;
}

// An older version stored amounts as they were typed: one that is no number no longer hides the
// other orders. It is left out of the list and the totals, and named by its key.
TEST_F(OrderQueryDbTest, AnOrderWhoseAmountIsNoNumberIsNamedAndTheOthersAreListed)
{
    // Three orders count: 100.50 + 20.25 + 80.50 = 201.25, with postage 10 + 0 + 5 = 15.00. The
    // keys of the other three are kept to check that the report points at the right orders.
    insertOrder(db(), order("2026-12-01 10:00:00", "a", "100.50", "交易成功", "10"));
    const qint64 comma = insertOrder(db(), order("2026-12-02 10:00:00", "comma", "80,5"));
    insertOrder(db(), order("2026-12-03 10:00:00", "b", "20.25", "交易成功", ""));
    const qint64 postage = insertOrder(db(), order("2026-12-04 10:00:00", "postage", "1", "交易成功", "T8"));
    const qint64 huge = insertOrder(db(), order("2026-12-05 10:00:00", "huge", "1", "交易成功", "1e12"));
    // Written with the currency mark: entry takes that text, so the list counts it.
    insertOrder(db(), order("2026-12-06 10:00:00", "yen", "¥80.50", "交易成功", "5元"));

    const OrderQueryResult result
        = runOrderQuery(db(), { QueryPeriod::All, {}, {}, allStatusesEntry() }, QDate(2026, 12, 12));

    // An order is left out whole: those with a bad postage have a readable amount of 1, and adding
    // it would make the total 203.25 instead of 201.25.
    EXPECT_EQ(receivers(result), (QStringList { "a", "b", "yen" }));
    const TotalsTexts texts = totalsTexts(result.totals);
    EXPECT_EQ(texts.amount, "201.25");
    EXPECT_EQ(texts.postage, "15.00");
    // The count is checked first because the lines below index the three entries, which come in
    // the order the orders were stored.
    ASSERT_EQ(result.unread.size(), 3u);
    EXPECT_EQ(result.unread[0].key, comma);
    EXPECT_EQ(result.unread[0].why, "总金额“80,5”不是数字");
    EXPECT_EQ(result.unread[1].key, postage);
    EXPECT_EQ(result.unread[1].why, "实付邮费“T8”不是数字");
    EXPECT_EQ(result.unread[2].key, huge);
    EXPECT_EQ(result.unread[2].why, "实付邮费“1e12”超出范围");
}

TEST(OrderQueryUnread, TheMessageNamesTheFirstTenKeysAndCountsTheRest)
{
    // With nothing unread the text is empty, so there is no message to show.
    EXPECT_EQ(unreadOrdersText({}), QString());
    std::vector<UnreadOrder> unread;
    // Twelve orders are two more than the message names. It should have one heading, ten named
    // orders and one closing line, 12 lines in all, and the closing line counts 12 - 10 = 2.
    for (int key = 1; key <= 12; ++key)
        unread.push_back({ key, QStringLiteral("总金额“x%1”不是数字").arg(key) });
    const QStringList lines = unreadOrdersText(unread).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.first(), "下列订单的金额无法读取，没有列出，也没有计入合计，请在客户订单信息中改正：");
    EXPECT_EQ(lines.at(1), "用户编号1：总金额“x1”不是数字");
    EXPECT_EQ(lines.at(10), "用户编号10：总金额“x10”不是数字");
    EXPECT_EQ(lines.last(), "另有2条");
}

TEST_F(OrderQueryDbTest, HistoryQueryReadsTheBackupReadOnly)
{
    const QString backupName = QStringLiteral("VezAZ2026121110.db");
    {
        // The backup is written through an ordinary connection in the backup folder, and the block
        // closes it before the history connection opens the same file by its name alone.
        auto backup = db::openDatabase(platform::dataSubFolder(db::BackupFolderName) + QLatin1Char('/') + backupName);
        insertOrder(*backup, order("2026-12-10 09:00:00", "inBackup"));
    }
    // The live database gets a different order, so a query that went to the wrong database would
    // show the wrong name.
    insertOrder(db(), order("2026-12-11 09:00:00", "live"));
    auto history = db::openHistoryDatabase(backupName);
    EXPECT_EQ(receivers(runOrderQuery(*history, { QueryPeriod::All, {}, {}, allStatusesEntry() }, QDate(2026, 12, 12))),
        QStringList { "inBackup" });
    // A write through the history connection must fail with an error, not be silently ignored.
    EXPECT_THROW(db::exec(*history, "DELETE FROM Basic_Khgl"), db::DbError);
    // Queried while the history is still open: opening a backup must leave the live connection on
    // its own data.
    EXPECT_EQ(receivers(runOrderQuery(db(), { QueryPeriod::All, {}, {}, allStatusesEntry() }, QDate(2026, 12, 12))),
        QStringList { "live" });
}
