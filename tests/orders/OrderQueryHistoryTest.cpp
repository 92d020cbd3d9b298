// Querying orders from a backup: an old page size as history, cells of every stored type as their values.
#include "orders/OrderQuery.h"

#include "orders/OrderQueryTestData.h"
#include "platform/Nz.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "support/AppFixture.h"
#include "support/StageOneDatabase.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace orders;
using orderstest::insertOrder;
using orderstest::order;

namespace {

// Queries database files unlike the live one: a backup with the old page size, and a table whose
// columns other than the key declare no type. Each test builds its file, runs runOrderQuery for
// all periods and statuses, and checks the rows and totals. The first expects fixed texts; the
// second works out what it expects from the same SQL, reading each cell as a general value.
class OrderQueryHistoryTest : public testsupport::AppFixture { };

TEST_F(OrderQueryHistoryTest, ABackupWithTheFirstReleasesPageSizeIsQueriedAsHistory)
{
    const QString name = QStringLiteral("VezAZ2025060108.db");
    QDir().mkpath(db::backupFolderPath());
    const QString path = db::backupFolderPath() + QLatin1Char('/') + name;
    testsupport::makeStageOneDatabase(path);
    {
        // The block closes this connection before the file is opened as history. The two orders
        // give the totals checked below: 12.50 + 7.25 = 19.75 and 5 + 1 = 6.00.
        db::Database old(path, db::databaseKey());
        insertOrder(old, order("2025-06-01 08:00:00", "旧备份", "12.50", "交易成功", "5"));
        insertOrder(old, order("2025-06-02 08:00:00", "旧备份2", "7.25", "交易关闭", "1"));
    }

    auto history = db::openHistoryDatabase(name);
    EXPECT_EQ(history->pageSize(), db::LegacyPageSize);
    const OrderQueryResult result
        = runOrderQuery(*history, { QueryPeriod::All, {}, {}, allStatusesEntry() }, QDate(2026, 12, 12));
    ASSERT_EQ(result.rowCount(), 2u);
    EXPECT_EQ(result.row(0).at(2), QStringLiteral("旧备份"));
    const TotalsTexts totals = totalsTexts(result.totals);
    EXPECT_EQ(totals.amount, QStringLiteral("19.75"));
    EXPECT_EQ(totals.postage, QStringLiteral("6.00"));
    // History is read as it is: the backup keeps its page size.
    history.reset();
    // The history connection is closed by now, and this one is read-only, so the check itself
    // cannot change the file.
    EXPECT_EQ(db::openOtherConnection(path, db::Database::Mode::ReadOnly)->pageSize(), db::LegacyPageSize);
}

// Each cell is read with the getter of its stored type; the grid and the totals must show what
// the general value path shows, whatever type a file from elsewhere stored.
TEST_F(OrderQueryHistoryTest, CellsOfEveryStoredTypeShowAndAddUpAsTheirValues)
{
    auto database = db::openOtherConnection(home() + QStringLiteral("/typed.db"));
    // Columns without a declared type keep every value as it was bound.
    database->execute(QStringLiteral(
        "CREATE TABLE Basic_Khgl (用户编号 INTEGER PRIMARY KEY, 收货人姓名, 联系电话, 联系手机, 收货地址, 买家会员名,"
        " 支付宝账号, 总金额, 宝贝标题, 订单付款时间, 订单状态, 实付邮费)"));
    // Amounts and postages pair up by index, one order each: index 1 stores the reals 19.99 and
    // 2.5, index 3 stores two Nulls.
    const QVariantList amounts { QStringLiteral("100.50"), 19.99, 7, QVariant(), QString(), QStringLiteral(" 8.8 "),
        QStringLiteral("1."), QStringLiteral(".5"), QStringLiteral("-3"), QStringLiteral("1e2"), QStringLiteral("+4"),
        QStringLiteral("0012.50") };
    const QVariantList postages { QStringLiteral("10"), 2.5, 3, QVariant(), QString(), QStringLiteral(" 2 "),
        QStringLiteral("12.5"), QStringLiteral("13.5"), QStringLiteral("-1"), QStringLiteral("0"), 0,
        QStringLiteral("1.") };
    ASSERT_EQ(amounts.size(), postages.size());
    for (int i = 0; i < amounts.size(); ++i) {
        // The payment time alternates between an integer and a text. The status stays Null, so a
        // query for one status would list none of these orders.
        db::exec(*database,
            QStringLiteral(
                "INSERT INTO Basic_Khgl (订单付款时间, 收货人姓名, 总金额, 实付邮费, 宝贝标题) VALUES (?,?,?,?,?)"),
            { i % 2 ? QVariant(QStringLiteral("2026-12-12 08:00:00")) : QVariant(20261212), QVariant(), amounts.at(i),
                postages.at(i), 1.25 });
    }

    const OrderQueryResult result
        = runOrderQuery(*database, { QueryPeriod::All, {}, {}, allStatusesEntry() }, QDate(2026, 12, 12));

    OrderTotals expectedTotals;
    std::vector<QStringList> expectedRows;
    // All periods with all statuses put no condition in the SQL, so the statement is stepped
    // without binding anything.
    db::Statement values = database->prepare(
        buildOrderQuerySql({ QueryPeriod::All, {}, {}, allStatusesEntry() }, QDate(2026, 12, 12)).sql);
    while (values.step()) {
        QStringList row;
        // Column 1, the payment time, has its own formatting; the other columns show their value
        // as text, with Null as empty.
        for (int column = 0; column < OrderColumnCount; ++column)
            row << (column == 1 ? formatPaymentTime(values.columnValue(column)) : NzStr(values.columnValue(column)));
        addToTotals(expectedTotals, values.columnValue(AmountColumn), values.columnValue(PostageColumn));
        expectedRows.push_back(row);
    }
    std::vector<QStringList> rows;
    for (size_t i = 0; i < result.rowCount(); ++i)
        rows.push_back(result.row(i));
    EXPECT_EQ(rows, expectedRows);
    // Compared as decimals, not as shown texts, so a difference below a cent fails too.
    EXPECT_EQ(result.totals.amount, expectedTotals.amount);
    EXPECT_EQ(result.totals.postage, expectedTotals.postage);
}

} // namespace
