// The tests' pick script: each pick answered in turn and recorded, a refused statement choosing nothing.
#include "platform/select/Pick.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

using selection::PickAnswer;
using selection::PickForm;
using selection::PickRequest;

namespace {

// Checks selection::pick while the fixture's picks object supplies the answers, so no dialog has
// to be clicked. SetUp stores three receivers, and each test queues its choices before calling
// pick, because answers are used up in the order they were queued. A queued list row is looked up
// among the rows the statement returns, which is why these tests need stored data and a real
// query.
class PickScriptTest : public testsupport::AppFixture {
protected:
    const PickRequest receivers { QStringLiteral(
                                      "SELECT  收货人姓名,联系手机,收货地址 FROM Basic_Khgl where 收货地址 like ?"),
        { QStringLiteral("北京%") }, QStringLiteral("请选择收货人"), PickForm::Full };

    void SetUp() override
    {
        AppFixture::SetUp();
        // Only the second and third addresses match 北京%, so the receivers list has 李四 at row 0 and
        // 王五 at row 1.
        for (const QStringList& order : {
                 QStringList { QStringLiteral("张三"), QStringLiteral("13900000001"), QStringLiteral("上海市静安区") },
                 QStringList { QStringLiteral("李四"), QStringLiteral("13900000002"), QStringLiteral("北京市海淀区") },
                 QStringList { QStringLiteral("王五"), QStringLiteral("13900000003"), QStringLiteral("北京市朝阳区") },
             })
            db::exec(db(), QStringLiteral("INSERT INTO Basic_Khgl (收货人姓名, 联系手机, 收货地址) VALUES (?, ?, ?)"),
                { order[0], order[1], order[2] });
    }
};

TEST_F(PickScriptTest, AnswersEachPickInTurnAndRecordsWhatWasAsked)
{
    picks.chooseTexts({ QStringLiteral("赵六"), QStringLiteral("139") });
    // Rows count from zero within the filtered list: row 1 is 王五, while row 5 below lies past its
    // two rows.
    picks.chooseListRow(1);
    picks.cancel();
    picks.chooseListRow(5);
    const PickAnswer expected[] = {
        { QStringLiteral("赵六"), QStringLiteral("139"), {}, {}, {} },
        { QStringLiteral("王五"), QStringLiteral("13900000003"), QStringLiteral("北京市朝阳区"), {}, {} }, {},
        {}, // past the end of the list
        {}, // nothing queued: as if cancelled
    };
    for (const PickAnswer& answer : expected)
        EXPECT_EQ(selection::pick(testsupport::session().connectionString(), receivers), answer);
    // Cancelled, out-of-range and unqueued picks are recorded too, hence five. The ASSERT stops
    // the test before picks[0] is read from an empty record.
    ASSERT_EQ(picks.picks.size(), 5u);
    EXPECT_EQ(picks.picks[0].databasePath, testsupport::session().connectionString());
    EXPECT_EQ(picks.picks[0].request.sql, receivers.sql);
    EXPECT_EQ(picks.picks[0].request.params, receivers.params);
    EXPECT_EQ(picks.picks[0].request.title, QStringLiteral("请选择收货人"));
    EXPECT_EQ(picks.picks[0].request.form, PickForm::Full);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PickScriptTest, AListRowOfARefusedStatementIsNothingChosen)
{
    // SetUp has filled the table, so row 0 would exist for a valid statement; the empty answer
    // comes from the refusal.
    picks.chooseListRow(0);
    EXPECT_FALSE(selection::pick(
        testsupport::session().connectionString(), { .sql = QStringLiteral("select 不存在 from Basic_Khgl") })
                     .chosen());
}

} // namespace
