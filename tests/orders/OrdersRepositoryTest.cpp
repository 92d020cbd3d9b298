// The orders' store: trimmed texts, stored date form, amount and date checks, change and remove by key.
#include "orders/OrderRepository.h"

#include "orders/OrderQuery.h"
#include "orders/RefusingTrigger.h"
#include "support/AppFixture.h"
#include "support/TextRows.h"

#include <gtest/gtest.h>
#include <optional>
#include <set>

namespace {

using orders::checkOrder;
using orders::OrderFields;
using orders::OrderRepository;

// Builds an order that checkOrder accepts. Each field first gets a filler text such as "v0" or
// "v1", then the fields with a checked form are overwritten, because a filler is neither a date
// nor a number. Passing an empty `paid` gives an unpaid order.
OrderFields order(const QString& name, const QString& paid = QStringLiteral("2026-12-01 10:00:00"))
{
    OrderFields fields;
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i] = QStringLiteral("v%1").arg(i);
    // These assignments must follow the loop, which writes every slot and would otherwise put the
    // fillers back.
    fields[0] = name;
    fields[orders::PaymentTimeField] = paid;
    fields[orders::PayableField] = QStringLiteral("6");
    fields[orders::AmountField] = QStringLiteral("7.5");
    fields[orders::PostageField] = QStringLiteral("11");
    return fields;
}

// Gives the store's tests a database through db(). The OrderCheck tests further down use plain
// TEST, since checkOrder works on the fields alone.
class OrdersRepositoryTest : public testsupport::AppFixture { };

TEST_F(OrdersRepositoryTest, InsertStoresTrimmedTextsAndTheStoredDateForm)
{
    OrderRepository repository(db());
    // The padded name must lose its outer spaces, and the payment time lacks leading zeros and
    // seconds: "2026/3/5 9:07" comes back as "2026-03-05 09:07:00".
    OrderFields fields = order(QStringLiteral("  张三  "), QStringLiteral("2026/3/5 9:07"));
    fields[11] = QString();
    const qint64 key = repository.insert(checkOrder(fields));
    const auto rows = testsupport::rowsOf(repository.listRows());
    ASSERT_EQ(rows.size(), 1u);
    const QStringList& row = rows.front();
    // Column 0 of a listed row is the key, so field i stands in column i + 1: the emptied
    // fields[11] is read from column 12.
    EXPECT_EQ(row.value(0), QString::number(key));
    EXPECT_EQ(row.value(1), QStringLiteral("张三"));
    EXPECT_EQ(row.value(10), QStringLiteral("2026-03-05 09:07:00"));
    EXPECT_EQ(row.value(12), QString());
    EXPECT_EQ(row.value(13), QString::number(key)); // the list's hidden key column
    // The address-book columns stay Null.
    EXPECT_TRUE(db::scalar(db(), "SELECT 单位名称 FROM Basic_Khgl")->isNull());
}

TEST_F(OrdersRepositoryTest, QuotesAreStoredAsTyped)
{
    OrderRepository repository(db());
    OrderFields fields;
    // The quotes would end a string literal in SQL, so the text comes back unchanged only if it
    // reaches the table as a value. fill() sets every field, so the payment time and the three
    // amounts need valid values afterwards.
    fields.fill(QStringLiteral("' or ''='"));
    fields[orders::PaymentTimeField] = QStringLiteral("2026-12-12");
    const std::set<int> amounts { orders::PayableField, orders::AmountField, orders::PostageField };
    for (int field : amounts)
        fields[size_t(field)] = QStringLiteral("1");
    repository.insert(checkOrder(fields));
    const QStringList row = testsupport::rowsOf(repository.listRows()).front();
    // Here i counts list columns and i - 1 is the field index. Column 0, the key, is left out, as
    // are the four fields that hold no quote.
    for (int i = 1; i <= orders::OrderFieldCount; ++i) {
        if (i - 1 != orders::PaymentTimeField && !amounts.count(i - 1)) {
            EXPECT_EQ(row.value(i), QStringLiteral("' or ''='")) << i;
        }
    }
    EXPECT_EQ(repository.count(), 1);
}

TEST(OrderCheck, APaymentTimeThatIsNoDateIsRefusedNamingTheFormsTaken)
{
    // "2026-02-30" has an accepted form but names a day that doesn't exist, and "12/05/2026" puts
    // the year last. Both must be refused, not turned into some other date.
    for (const char* bad : { "tomorrow", "2026-02-30", "' or ''='", "12/05/2026" }) {
        try {
            checkOrder(order("x", QString::fromUtf8(bad)));
            // Reached only when checkOrder did not throw. The failure is not fatal, so the
            // remaining texts are still tried.
            ADD_FAILURE() << bad;
        } catch (const platform::Refusal& refusal) {
            EXPECT_EQ(refusal.text(),
                QStringLiteral("订单付款时间“%1”不是有效的日期时间，可用的写法：2026-12-12、2026/12/12、2026.12.12、"
                               "2026年12月12日，其后可带时间 10:30 或 10:30:00")
                    .arg(QString::fromUtf8(bad)));
            EXPECT_EQ(refusal.title(), "提示");
            EXPECT_EQ(refusal.icon(), platform::MessageIcon::Exclamation);
        }
    }
}

TEST(OrderCheck, AmountsAreReadOnceAndOneThatIsNoNumberIsRefusedNamingItsColumn)
{
    // One typed amount and its expected outcome: either `refused` names the column, or `value` and
    // `stored` say what is kept. With `stored` left null, the typed text without its outer spaces
    // is expected.
    struct Case {
        int field;
        const char* typed;
        const char* refused; // the column named, or nullptr when the text is taken
        std::optional<platform::Decimal> value;
        const char* stored = nullptr; // the text kept, when not the one typed
    };
    using platform::Decimal;
    // Refused are a decimal comma, stray letters, a second point, a Chinese numeral, a currency
    // sign alone and one inside the number. Taken are a leading ¥ or ￥, a trailing 元, grouping
    // commas and a minus before the sign.
    const Case cases[] = {
        { orders::AmountField, "80,5", "总金额", {} }, { orders::AmountField, "T8", "总金额", {} },
        { orders::AmountField, "1.2.3", "总金额", {} }, { orders::PayableField, "十元", "应付货款", {} },
        { orders::AmountField, "¥", "总金额", {} }, { orders::AmountField, "元", "总金额", {} },
        { orders::AmountField, "¥8元0", "总金额", {} },
        // An amount written with its currency is that amount, kept as its number for the sums.
        { orders::PostageField, "5元", nullptr, Decimal::fromInt(5), "5" },
        { orders::AmountField, "¥80.50", nullptr, Decimal::fromText(u"80.5"), "80.50" },
        { orders::PayableField, "￥80.50", nullptr, Decimal::fromText(u"80.5"), "80.50" },
        { orders::AmountField, " ￥ 1,280.00 元 ", nullptr, Decimal::fromInt(1280), "1,280.00" },
        { orders::AmountField, "-¥5", nullptr, Decimal::fromInt(-5), "-5" },
        { orders::AmountField, " 100.50 ", nullptr, Decimal::fromText(u"100.5") },
        { orders::AmountField, "1,280.00", nullptr, Decimal::fromInt(1280) },
        { orders::PostageField, "", nullptr, std::nullopt }, // not filled in: nothing to add
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // All other fields are valid, so a refusal can only come from the one replaced next.
        OrderFields fields = order("x");
        fields[size_t(c.field)] = QString::fromUtf8(c.typed);
        try {
            const orders::CheckedOrder checked = checkOrder(fields);
            // Getting here means the text was taken, so a case that expects a refusal fails on
            // this line.
            EXPECT_EQ(c.refused, nullptr);
            // Postage is the fallback arm, so a case for another amount field needs its own branch
            // here.
            const auto value = c.field == orders::AmountField ? checked.amount
                : c.field == orders::PayableField             ? checked.payable
                                                              : checked.postage;
            // Compares optionals: an empty postage must give no value at all, which differs from
            // an amount of zero.
            EXPECT_EQ(value, c.value);
            // Stored as typed, so the lists show what was typed, the currency left out.
            EXPECT_EQ(checked.texts[size_t(c.field)],
                c.stored ? QString::fromUtf8(c.stored) : QString::fromUtf8(c.typed).trimmed());
        } catch (const platform::Refusal& refusal) {
            // Stops the test if a text meant to be taken is refused, since there is then no column
            // name to build the expected message from.
            ASSERT_NE(c.refused, nullptr);
            EXPECT_EQ(refusal.text(),
                QStringLiteral("%1“%2”不是数字，可用的写法：80.5、1280、1,280.00")
                    .arg(QString::fromUtf8(c.refused), QString::fromUtf8(c.typed)));
        }
    }
}

TEST_F(OrdersRepositoryTest, AnUnpaidOrderIsStoredWithoutAPaymentTimeAndNoPeriodListsIt)
{
    OrderRepository repository(db());
    for (const auto& [name, paid] :
        { std::pair { "未付", "" }, { "空白", "   " }, { "已付", "2026年12月12日 10:30" } }) {
        OrderFields fields = order(QString::fromUtf8(name), QString::fromUtf8(paid));
        fields[7] = QStringLiteral("12.5"); // 总金额 and 实付邮费 are summed by the query
        fields[11] = QStringLiteral("5");
        repository.insert(checkOrder(fields));
    }
    const auto rows = testsupport::rowsOf(repository.listRows());
    ASSERT_EQ(rows.size(), 3u);
    // An empty payment time and one of three spaces both come back as empty text.
    EXPECT_EQ(rows[0].value(10), QString());
    EXPECT_EQ(rows[1].value(10), QString());
    EXPECT_EQ(rows[2].value(10), QStringLiteral("2026-12-12 10:30:00"));

    // A fixed day keeps the result independent of the clock. It is the paid order's own date, so
    // today, this month and this year all contain that order.
    const QDate today(2026, 12, 12);
    struct PeriodCase {
        orders::QueryPeriod period;
        int listed;
    };
    // All lists the three orders, while each dated period lists only the paid one, because an
    // order without a payment time falls into no period.
    for (const PeriodCase& c : { PeriodCase { orders::QueryPeriod::All, 3 }, { orders::QueryPeriod::Today, 1 },
             { orders::QueryPeriod::ThisMonth, 1 }, { orders::QueryPeriod::ThisYear, 1 },
             { orders::QueryPeriod::TimeSpan, 1 } }) {
        orders::OrderQueryRequest request;
        request.period = c.period;
        // The span is wide enough to hold any date used here, so only a missing payment time can
        // keep an order out of TimeSpan.
        request.from = QDate(1900, 1, 1);
        request.to = QDate(2100, 12, 31);
        request.status = orders::allStatusesEntry();
        EXPECT_EQ(orders::runOrderQuery(db(), request, today).rowCount(), size_t(c.listed)) << int(c.period);
    }
}

TEST_F(OrdersRepositoryTest, ChangeGivesANewKeyAndKeepsTheOrderWhenTheInsertFails)
{
    OrderRepository repository(db());
    const qint64 first = repository.insert(checkOrder(order("甲")));
    // A change replaces the loaded order by a new row with a higher key. Callers must go on with
    // the returned key, as the old one no longer names a row.
    const qint64 changed = repository.change(*repository.load(first), checkOrder(order("乙")));
    EXPECT_GT(changed, first);
    auto rows = testsupport::rowsOf(repository.listRows());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().value(1), "乙");

    // The engine refuses the new order's insert, as a full disk would.
    orderstest::refuseInsertsOf(db(), QStringLiteral("Basic_Khgl"), QStringLiteral("收货人姓名"));
    // The new row can't be stored, so the old one must survive with both its key and its name. A
    // change that removed it for good before inserting would lose the order.
    EXPECT_THROW(repository.change(*repository.load(changed), checkOrder(order("refuse"))), db::DbError);
    rows = testsupport::rowsOf(repository.listRows());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().value(0), QString::number(changed));
    EXPECT_EQ(rows.front().value(1), "乙");
    // A transaction left open after the failure would take in the statements that follow.
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(OrdersRepositoryTest, KeysAreSixtyFourBit)
{
    // Keys beyond 16 and 32 bits work for storing, listing, changing and deleting.
    db::exec(db(), "INSERT INTO sqlite_sequence (name, seq) VALUES ('Basic_Khgl', ?)", { qint64(5000000000) });
    OrderRepository repository(db());
    const qint64 key = repository.insert(checkOrder(order("大")));
    // The sequence was set to 5000000000, so SQLite hands out the next number. It is above
    // 4294967296, so a key cut to 32 bits anywhere on the way would fail these checks.
    EXPECT_EQ(key, 5000000001);
    EXPECT_EQ(testsupport::rowsOf(repository.listRows()).front().value(0), "5000000001");
    EXPECT_EQ(orders::parseOrderKey("5000000001"), key);
    const qint64 changed = repository.change(*repository.load(key), checkOrder(order("大2")));
    EXPECT_EQ(changed, 5000000002);
    EXPECT_EQ(*repository.highestKey(), changed);
    EXPECT_EQ(repository.remove({ *repository.load(changed) }), 1);
    EXPECT_EQ(repository.count(), 0);
}

TEST_F(OrdersRepositoryTest, RemoveDeletesExactlyTheGivenKeys)
{
    OrderRepository repository(db());
    std::vector<qint64> keys;
    for (int i = 0; i < 5; ++i)
        keys.push_back(repository.insert(checkOrder(order(QStringLiteral("n%1").arg(i)))));
    // The two orders are not neighbours: deleting a range from n1 to n3 would also take n2, which
    // the name list below would show.
    EXPECT_EQ(repository.remove({ *repository.load(keys[1]), *repository.load(keys[3]) }), 2);
    QStringList names;
    for (const QStringList& row : testsupport::rowsOf(repository.listRows()))
        names << row.value(1);
    EXPECT_EQ(names, (QStringList { "n0", "n2", "n4" }));
    EXPECT_EQ(repository.removeAll(), 3);
    // An empty table has no highest key, which is reported as no value and not as 0.
    EXPECT_FALSE(repository.highestKey().has_value());
}

TEST(OrderKeyTest, KeyTextsThatAreNoNumberAreRefused)
{
    // "1.5" must be refused and not cut to 1, and an empty text must not become key 0. Outer
    // spaces are accepted, as " 42 " shows.
    for (const char* bad : { "", "abc", "1.5", "' or ''='" })
        EXPECT_THROW(orders::parseOrderKey(QString::fromUtf8(bad)), orders::OrderError) << bad;
    EXPECT_EQ(orders::parseOrderKey(" 42 "), 42);
}

} // namespace
