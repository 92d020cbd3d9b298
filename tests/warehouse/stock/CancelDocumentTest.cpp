// Cancelling a document line from the document page: the clicked line only, messages, statuses left alone.
#include "warehouse/stock/CancelDocument.h"
#include "support/AppFixture.h"
#include "warehouse/WarehouseTestData.h"
#include "warehouse/stock/DocumentQuery.h"

#include <gtest/gtest.h>

namespace {

// Gives each test one warehouse, one goods item and one handler for its document lines to refer
// to. Lines are inserted and statuses read back with plain SQL, so the checks on stored state
// don't depend on the cancelling code.
class CancelDocumentTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        warehousetest::addWarehouseRow(db(), 1, QStringLiteral("一号库"));
        warehousetest::addNamedGoods(db(), QStringLiteral("A001"), QStringLiteral("螺丝刀"));
        warehousetest::addHandler(db(), QStringLiteral("H1"), QStringLiteral("张三"));
    }

    qint64 addLine(const QString& table, const QString& number, const QString& status)
    {
        // The table name is spliced in with arg() because SQL placeholders bind values, not
        // identifiers.
        db::exec(db(),
            QStringLiteral(
                "INSERT INTO %1 (单据编号, 货物编号, 经办人编号, 仓库编号, 定单状况) VALUES (?, 'A001', 'H1', "
                "1, ?)")
                .arg(table),
            { number, status });
        return db().lastInsertId();
    }

    QString status(const QString& table, qint64 key)
    {
        // Looks up by rowid because several lines may share one 单据编号.
        return db::scalar(db(), QStringLiteral("SELECT 定单状况 FROM %1 WHERE rowid = ?").arg(table), { key })
            ->toString();
    }
};

TEST_F(CancelDocumentTest, TheClickedLineOfTwoWithEqualNamesIsCancelled)
{
    const qint64 first = addLine("领料单", "LL001", "待批准");
    const qint64 second = addLine("领料单", "LL001", "待批准");
    warehouse::DocumentQueryFilter filter;
    filter.type = "领料单";
    const warehouse::DocumentQueryResult list = warehouse::queryDocuments(db(), filter);
    // Must be fatal: the next line indexes element 1.
    ASSERT_EQ(list.lineKeys.size(), 2u);
    // The key comes from the query result, as the page would supply it. No list order is assumed,
    // so the last check works out which inserted line was not clicked.
    const qint64 clicked = list.lineKeys[1];

    EXPECT_EQ(warehouse::cancelDocumentLine(db(), "领料单", clicked), "单据编号：LL001 已取消此领料业务成功。");
    EXPECT_EQ(status("领料单", clicked), "已取消");
    EXPECT_EQ(status("领料单", clicked == first ? second : first), "待批准");
}

TEST_F(CancelDocumentTest, MessagesAndStatusesThatAreLeftAlone)
{
    struct Case {
        const char* type;
        const char* status;
        std::optional<QString> message;
        const char* after;
    };
    // The first three cases cancel, including one with an empty status; the last two return no
    // message and keep their status.
    const Case cases[] = {
        { "请购单", "待批准", "单据编号：QG001 已取消此请购业务成功。", "已取消" },
        { "报损单", "已批准/未审核", "单据编号：QG001 已取消此报损业务成功。", "已取消" },
        { "领料单", "", "单据编号：QG001 已取消此领料业务成功。", "已取消" },
        { "领料单", "已审核", std::nullopt, "已审核" },
        { "请购单", "已取消", std::nullopt, "已取消" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.type, c.status).toStdString());
        // Every case reuses QG001, so 请购单 and 领料单 each end up with two lines of that number, told
        // apart only by key.
        const qint64 key = addLine(c.type, "QG001", c.status);
        EXPECT_EQ(warehouse::cancelDocumentLine(db(), c.type, key), c.message);
        EXPECT_EQ(status(c.type, key), c.after);
    }
    EXPECT_FALSE(warehouse::canCancelDocumentType("出库单"));
    EXPECT_EQ(warehouse::cancelDocumentLine(db(), "出库单", 1), std::nullopt);
    // A supported type with a key that matches no line also yields no message.
    EXPECT_EQ(warehouse::cancelDocumentLine(db(), "领料单", 999), std::nullopt);
}

} // namespace
