// Write-offs: worked examples, publishing checks in order, approval, posting only approved lines, failures.
#include "support/AppFixture.h"
#include "warehouse/documents/ApprovalDocument.h"
#include "warehouse/documents/RequisitionTestData.h"

#include <gtest/gtest.h>

namespace {

// Runs write-offs through publishing and posting on the fixture's own database, and compares the
// refusal text, the stored 报损单 lines and the stock left. The helpers publish and post build a
// document, attach the rows stored under its number where the step works on stored lines, and hand
// it to the shared logic object. Publishing checks and stores lines but leaves the stock alone;
// posting takes the stock. This day is handed to both steps, so no result depends on the clock.
const QDate PublishingDay(2026, 3, 5);

using namespace warehousetest;
using warehouse::Approval;
using warehouse::DocumentInput;

// The text the helpers return for a call that was not refused, so a table of cases can hold
// success and refusals in one column.
const QString Accepted = QStringLiteral("<accepted>");
const QString G1 = QStringLiteral("G1");

class WriteOffTest : public testsupport::AppFixture {
protected:
    // The base fixture has to come first because db() is used right after it. The master data
    // gives the lines their W1, H1, G1 and G2.
    void SetUp() override
    {
        AppFixture::SetUp();
        addRequisitionMasterData(db());
        logic = std::make_unique<warehouse::ApprovalDocuments>(
            db(), warehouse::approvalType(warehouse::DocKind::WriteOff), QString());
    }

    // The document comes by value, so the rows attached here never reach the caller's copy. A
    // reopened document needs them: they tell the logic which stored lines it works on.
    QString publish(DocumentInput document, Approval approval = Approval::Granted, bool reopened = false)
    {
        if (reopened)
            document.storedRows = storedRowsOf(db(), QStringLiteral("报损单"), document.number);
        return refusalOf([&] { logic->publish(document, approval, reopened, PublishingDay); });
    }
    // Posts the stored BS01 with these window quantities, line by line.
    QString post(const std::vector<std::pair<QString, QString>>& goodsAndQuantity)
    {
        // The rows are read just before posting, so they match what is stored. The quantities come
        // from the argument and may differ from the stored ones.
        DocumentInput document = writeOff(goodsAndQuantity);
        document.storedRows = storedRowsOf(db(), QStringLiteral("报损单"), document.number);
        return refusalOf([&] { logic->post(document, PublishingDay); });
    }

    std::unique_ptr<warehouse::ApprovalDocuments> logic;
};

TEST_F(WriteOffTest, WorkedExamples)
{
    struct Case {
        const char* name;
        const char* stock; // "" for no stock row
        const char* stored; // the approved line's quantity
        const char* typed; // what the window's 数量 shows at posting
        const char* refusal;
        const char* stockAfter;
    };
    // Worked through: with 10 in stock, 5 stored and 7 typed, posting takes 7, leaves 3 and stores
    // 7 in the line. Taking 5 of 5 leaves no stock row rather than a row of 0. A missing row
    // counts as 0, so 5 is refused there while 0 is accepted.
    const Case cases[] = {
        { "approved and posted", "10", "5", "5", "<accepted>", "5" },
        { "stock gone down since", "2", "5", "5", "货物编号：G1 报损失败,不能报损5,库存剩余量为2", "2" },
        // The window shows what posting takes (an approved write-off's boxes are locked).
        { "the quantity shown", "10", "5", "7", "<accepted>", "3" },
        { "all of it", "5", "5", "5", "<accepted>", "none" },
        { "nothing in stock", "", "5", "5", "货物编号：G1 报损失败,不能报损5,库存剩余量为0", "none" },
        { "nothing of nothing", "", "0", "0", "<accepted>", "none" },
    };
    for (const Case& c : cases) {
        // The cases share one database and one number, so leftovers of the case before would
        // change the stock and the line count.
        db().execute(QStringLiteral("DELETE FROM 库存状况; DELETE FROM 报损单; DELETE FROM 单据编号登记;"));
        if (*c.stock)
            setStock(db(), G1, QString::fromUtf8(c.stock));
        // The line is stored directly as approved, so the case tests posting alone, without
        // publishing's own stock check.
        storeWriteOffLine(db(), G1, QString::fromUtf8(c.stored), warehouse::StatusApproved);
        EXPECT_EQ(post({ { G1, QString::fromUtf8(c.typed) } }), QString::fromUtf8(c.refusal)) << c.name;
        EXPECT_EQ(stockOf(db()), QString::fromUtf8(c.stockAfter)) << c.name;
        // An accepted posting leaves the typed quantity and the posted status; a refused one must
        // leave both the stored quantity and the approved status as they were.
        const bool passed = QString::fromUtf8(c.refusal) == Accepted;
        EXPECT_EQ(storedLines(db(), QStringLiteral("报损单")),
            QStringList { QStringLiteral("G1 ") + QString::fromUtf8(passed ? c.typed : c.stored) + QLatin1Char(' ')
                + (passed ? warehouse::StatusPosted : warehouse::StatusApproved) })
            << c.name;
    }
    // The window's quantity box must still hold a number.
    EXPECT_EQ(post({ { G1, QString() } }), QStringLiteral("货物编号：G1 请填写数量!"));
    // The last case left BS01 posted, with no approved line. That these calls still complain about
    // the quantity shows that the number is checked before the line is looked up.
    EXPECT_EQ(post({ { G1, QStringLiteral("abc") } }), QStringLiteral("货物编号：G1 请填写数值类型!"));
}

TEST_F(WriteOffTest, PublishingChecksEachLineAgainstWhatTheEarlierLinesLeave)
{
    setStock(db(), G1, QStringLiteral("5"));
    // Each line alone would fit into the stock of 5. The first 4 leaves 1, so the second 4 is
    // refused with a remainder of 1, not 5.
    EXPECT_EQ(publish(writeOff({ { G1, QStringLiteral("4") }, { G1, QStringLiteral("4") } })),
        QStringLiteral("货物编号：G1 报损失败,不能报损4,库存剩余量为1"));
    // The first line passed its check, yet it must not be stored when a later one is refused.
    EXPECT_TRUE(storedLines(db(), QStringLiteral("报损单")).isEmpty());

    // 4 and then 1 use up the 5 exactly, which is still allowed.
    EXPECT_EQ(publish(writeOff({ { G1, QStringLiteral("4") }, { G1, QStringLiteral("1") } })), Accepted);
    // Posting moves each stored line once and takes both quantities.
    EXPECT_EQ(post({ { G1, QStringLiteral("4") }, { G1, QStringLiteral("1") } }), Accepted);
    // Two lines of the same goods stay two lines. Matching by goods code alone could move the
    // first one twice and leave the second approved.
    EXPECT_EQ(storedLines(db(), QStringLiteral("报损单")),
        (QStringList { QStringLiteral("G1 4 已审核"), QStringLiteral("G1 1 已审核") }));
    EXPECT_EQ(stockOf(db()), QStringLiteral("none"));
}

TEST_F(WriteOffTest, PublishingRefusesInItsOrderBeforeAnythingIsStored)
{
    struct Case {
        const char* name;
        std::function<void(DocumentInput&)> change;
        const char* refusal;
    };
    setStock(db(), G1, QStringLiteral("10"));
    // The first cases lack several things at once, and the text shows which check speaks first:
    // date, then handler, then warehouse, then goods. A date that does not exist gets the same
    // refusal as a missing one. At publishing, a quantity such as abc or -1 is refused with the
    // stock text, unlike abc at posting.
    const Case cases[] = {
        { "no day and nothing else",
            [](DocumentInput& d) {
                // Clearing the document also drops its line rows, so four empty ones are put back.
                d = {};
                d.lines.resize(4);
            },
            "请填写日期!" },
        { "30 February",
            [](DocumentInput& d) {
                d.month = QStringLiteral("2");
                d.day = QStringLiteral("30");
            },
            "请填写日期!" },
        { "no handler, no warehouse, no goods",
            [](DocumentInput& d) {
                d.handlerName.clear();
                d.warehouseName.clear();
                d.lines[0] = {};
            },
            "请填写经办人!" },
        { "no warehouse, no goods",
            [](DocumentInput& d) {
                d.warehouseName.clear();
                d.lines[0] = {};
            },
            "请填写存放仓库!" },
        { "line 0 empty", [](DocumentInput& d) { d.lines[0] = {}; }, "请填写货物信息!" },
        { "no quantity", [](DocumentInput& d) { d.lines[1].quantity.clear(); }, "货物编号：G2' 请填写数量!" },
        { "quantity no number", [](DocumentInput& d) { d.lines[0].quantity = QStringLiteral("abc"); },
            "货物编号：G1 报损失败,不能报损abc,库存剩余量为10" },
        { "negative", [](DocumentInput& d) { d.lines[0].quantity = QStringLiteral("-1"); },
            "货物编号：G1 报损失败,不能报损-1,库存剩余量为10" },
        { "bad price", [](DocumentInput& d) { d.lines[0].price = QStringLiteral("3,5"); },
            "货物编号：G1 请填写数值类型!" },
        { "unknown handler", [](DocumentInput& d) { d.handlerName = QStringLiteral("赵六"); }, "请填写经办人!" },
        { "no number", [](DocumentInput& d) { d.number.clear(); },
            "单据编号为空,不能发布!请先在“仓库模块设置”中设置报损单的编号规则。" },
        { "unknown goods", [](DocumentInput& d) { d.lines[1].quantity = QStringLiteral("1"); },
            "货物编号：G2' 报损失败,不能报损1,库存剩余量为0" },
    };
    for (const Case& c : cases) {
        DocumentInput document = writeOff({ { G1, QStringLiteral("1") } });
        document.lines[1].goods = QStringLiteral("G2'");
        document.lines[1].quantity = QStringLiteral("0");
        c.change(document);
        EXPECT_EQ(publish(document), QString::fromUtf8(c.refusal)) << c.name;
    }
    // Checked once after all cases: a single line stored by any of them would show here.
    EXPECT_TRUE(storedLines(db(), QStringLiteral("报损单")).isEmpty());
}

TEST_F(WriteOffTest, ANewWriteOffStoresItsLinesAsTyped)
{
    setStock(db(), G1, QStringLiteral("10"));
    // The middle line has a quantity but no goods and is left out without a refusal, so two rows
    // are expected below.
    DocumentInput document
        = writeOff({ { G1, QStringLiteral("2") }, { QString(), QStringLiteral("9") }, { G1, QStringLiteral("1.5") } });
    // A date far from PublishingDay shows that the stored date is the document's own, padded to
    // 2010-03-07.
    document.year = QStringLiteral("2010");
    document.month = QStringLiteral("3");
    document.day = QStringLiteral("7");
    document.serial = 4;
    document.lines[0].price.clear();
    document.lines[2].remark = QStringLiteral("O'Neil 碰坏");
    // Without an approval choice the call is accepted but stores nothing, hence the count of 0.
    // The next call can therefore use the same number.
    EXPECT_EQ(publish(document, Approval::None), Accepted);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM 报损单")), 0);
    // Called directly and not through the helper, which works on a copy, so the next line sees the
    // document as publishing leaves it.
    logic->publish(document, Approval::Pending, false, PublishingDay);
    EXPECT_EQ(document.handlerId, QStringLiteral("H1"));
    // Both rows carry serial 4. Amounts are stored in ten-thousandths: 2 becomes 20000, 1.5
    // becomes 15000 and the price 3.5 becomes 35000, while the empty price becomes 0.
    EXPECT_EQ(tableRows(db(),
                  QStringLiteral(
                      "SELECT 编号, 单据编号, 货物编号, 经办人编号, 报损时间, 报损单价, 报损数量, 仓库编号, 定单状况,"
                      " 备注 FROM 报损单 ORDER BY rowid")),
        (QStringList { QStringLiteral("4|BS01|G1|H1|2010-03-07|0|20000|1|待批准|受潮"),
            QStringLiteral("4|BS01|G1|H1|2010-03-07|35000|15000|1|待批准|O'Neil 碰坏") }));
    EXPECT_EQ(stockOf(db()), QStringLiteral("10"));
}

TEST_F(WriteOffTest, APendingWriteOffIsCheckedAgainstItsOwnWarehouseAndChangesOnlyItsStatus)
{
    // Two warehouses named W1: the stored lines belong to warehouse 2, which holds the stock.
    addWarehouseRow(db(), 2, QStringLiteral("W1"));
    setStock(db(), G1, QStringLiteral("5"), 2);
    storeWriteOffLine(db(), G1, QStringLiteral("5"), warehouse::StatusPending, QStringLiteral("BS01"), 2);
    storeWriteOffLine(
        db(), QStringLiteral("G2"), QStringLiteral("1"), warehouse::StatusPending, QStringLiteral("BS01"), 2);
    // Only G1 is listed, so only its line is approved and G2 stays pending. The document names
    // warehouse 1, which has no G1; acceptance shows that the stored line's warehouse 2 is the one
    // checked.
    DocumentInput document = writeOff({ { G1, QStringLiteral("5") } });
    document.warehouseId = QStringLiteral("1");
    EXPECT_EQ(publish(document, Approval::Granted, true), Accepted);
    EXPECT_EQ(storedLines(db(), QStringLiteral("报损单")),
        (QStringList { QStringLiteral("G1 5 已批准/未审核"), QStringLiteral("G2 1 待批准") }));

    // Against its own warehouse, a pending line above the stock is refused.
    db::exec(db(), QStringLiteral("UPDATE 报损单 SET 定单状况 = '待批准'"));
    // G2 has no stock in warehouse 2. G1 passes its check first, but both lines must still be
    // pending afterwards.
    document = writeOff({ { G1, QStringLiteral("5") }, { QStringLiteral("G2"), QStringLiteral("1") } });
    EXPECT_EQ(
        publish(document, Approval::Granted, true), QStringLiteral("货物编号：G2 报损失败,不能报损1,库存剩余量为0"));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM 报损单 WHERE 定单状况 = '待批准'")), 2);
}

TEST_F(WriteOffTest, AFailureHalfWayChangesNothing)
{
    setStock(db(), G1, QStringLiteral("10"));
    setStock(db(), QStringLiteral("G2"), QStringLiteral("10"));
    // The trigger lets the G1 line in and aborts on G2, so the failure comes from the database in
    // the middle of storing, after the checks have passed.
    db().execute(QStringLiteral("CREATE TRIGGER refuse_second BEFORE INSERT ON 报损单 WHEN NEW.货物编号 = 'G2'"
                                " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    DocumentInput document = writeOff({ { G1, QStringLiteral("1") }, { QStringLiteral("G2"), QStringLiteral("1") } });
    EXPECT_THROW(logic->publish(document, Approval::Granted, false, PublishingDay), db::DbError);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM 报损单")), 0);

    // The insert trigger has to go before the G2 line can be stored below. The new one fires on
    // updates, which is how posting changes the lines.
    db().execute(QStringLiteral("DROP TRIGGER refuse_second;"
                                "CREATE TRIGGER refuse_second BEFORE UPDATE ON 报损单 WHEN NEW.货物编号 = 'G2'"
                                " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    storeWriteOffLine(db(), G1, QStringLiteral("1"), warehouse::StatusApproved);
    storeWriteOffLine(db(), QStringLiteral("G2"), QStringLiteral("1"), warehouse::StatusApproved);
    // Read only now, because the approved lines did not exist when the document was built.
    document.storedRows = storedRowsOf(db(), QStringLiteral("报损单"), document.number);
    EXPECT_THROW(logic->post(document, PublishingDay), db::DbError);
    // G1 comes before the failing line, so its stock and status show whether the whole posting was
    // undone.
    EXPECT_EQ(stockOf(db(), G1), QStringLiteral("10"));
    EXPECT_EQ(storedLines(db(), QStringLiteral("报损单")),
        (QStringList { QStringLiteral("G1 1 已批准/未审核"), QStringLiteral("G2 1 已批准/未审核") }));
}

TEST_F(WriteOffTest, APostingRefusesALineThatIsNotOneOfItsApprovedLines)
{
    setStock(db(), G1, QStringLiteral("10"));
    setStock(db(), QStringLiteral("G2"), QStringLiteral("10"));
    storeWriteOffLine(db(), G1, QStringLiteral("5"), warehouse::StatusApproved);
    // G2 has enough stock, so the refusal is about the missing approved line and not about the
    // quantity. G1 is valid, but its stock must stay at 10 as well.
    EXPECT_EQ(post({ { G1, QStringLiteral("5") }, { QStringLiteral("G2"), QStringLiteral("1") } }),
        QStringLiteral("货物编号：G2 不在此报损单的已批准/未审核记录中!"));
    EXPECT_EQ(stockOf(db(), G1), QStringLiteral("10"));
    EXPECT_EQ(stockOf(db(), QStringLiteral("G2")), QStringLiteral("10"));
    EXPECT_EQ(storedLines(db(), QStringLiteral("报损单")), QStringList { QStringLiteral("G1 5 已批准/未审核") });
}

} // namespace
