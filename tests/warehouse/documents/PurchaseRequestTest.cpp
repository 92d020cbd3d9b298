// Purchase requests: worked examples, checks in order, approving again, posting as goods in, failures.
#include "support/AppFixture.h"
#include "warehouse/documents/ApprovalDocument.h"
#include "warehouse/documents/RequisitionTestData.h"

#include <gtest/gtest.h>

namespace {

using namespace warehousetest;
using warehouse::Approval;
using warehouse::DocumentInput;

// Purchase requests are published, approved and later posted as goods in, with refusals compared
// as text and results read back from the tables. The publish and post helpers load the stored rows
// when an existing request is meant, call the shared logic object and return either the refusal or
// the accepted marker. Posting needs lines that were approved before, so tests either publish them
// with approval or insert them directly with the status they need. Failures are expected to leave
// request, goods-in and stock tables as they were.
const QString Accepted = QStringLiteral("<accepted>");
const QString G1 = QStringLiteral("G1");
// A fixed day keeps results repeatable. It differs from the day typed in the storing test, so a
// mix-up of the two dates would show.
const QDate PostingDay(2026, 3, 9);

// Holds one logic object per test over that test's database, along with helpers that hide the
// loading of stored rows.
class PurchaseRequestTest : public testsupport::AppFixture {
protected:
    // Two suppliers are added so that tests can tell a key found by name from one picked earlier.
    // The logic object is created once the master data is in place.
    void SetUp() override
    {
        AppFixture::SetUp();
        addRequisitionMasterData(db());
        addSupplier(db(), QStringLiteral("S1"), QStringLiteral("华联"));
        addSupplier(db(), QStringLiteral("S2"), QStringLiteral("百货"));
        logic = std::make_unique<warehouse::ApprovalDocuments>(
            db(), warehouse::approvalType(warehouse::DocKind::PurchaseRequest), QString());
    }

    // Works on its own copy of the document, so one document can be published several times in a
    // test. Errors that are not refusals, such as a DbError, are not turned into text.
    QString publish(DocumentInput document, Approval approval = Approval::Granted, bool reopened = false)
    {
        // Approving again acts on rows already in the table, so they are loaded right before the
        // call. A new request has none to load.
        if (reopened)
            document.storedRows = storedRowsOf(db(), QStringLiteral("请购单"), document.number);
        return refusalOf([&] { logic->publish(document, approval, reopened, PostingDay); });
    }
    // Posts the stored QG01 with these received quantities, each from 华联.
    QString post(const std::vector<std::pair<QString, QString>>& goodsAndReceived)
    {
        // Starts from a request without lines and fills rows from the top, so the caller must not
        // pass more pairs than the document has rows.
        DocumentInput document = purchase({});
        for (size_t i = 0; i < goodsAndReceived.size(); ++i) {
            document.lines[i].goods = goodsAndReceived[i].first;
            document.lines[i].quantity = goodsAndReceived[i].second;
            document.lines[i].supplier = QStringLiteral("华联");
        }
        // Loaded last and by number, so posting sees the rows as they are at this moment,
        // including any approval just published.
        document.storedRows = storedRowsOf(db(), QStringLiteral("请购单"), document.number);
        return refusalOf([&] { receipt = logic->post(document, PostingDay); });
    }

    std::unique_ptr<warehouse::ApprovalDocuments> logic;
    warehouse::ApprovalPosting receipt;
};

// Follows one goods with a maximum of 100 through both limit checks, first on the requested
// quantities when publishing and then on the received ones when posting.
TEST_F(PurchaseRequestTest, WorkedExamples)
{
    // With 60 on hand and a maximum of 100 there is room for 40. So 41 is refused outright, while
    // 20 passes and leaves 20, which the following 21 exceeds.
    setStock(db(), G1, QStringLiteral("60"));
    setMaximum(db(), G1, QStringLiteral("100"));
    EXPECT_EQ(publish(purchase({ { G1, QStringLiteral("41") } })),
        QStringLiteral("货物编号：G1 请购失败,不能申请数量 41,剩余最高限量为40"));
    EXPECT_EQ(publish(purchase({ { G1, QStringLiteral("20") }, { G1, QStringLiteral("21") } })),
        QStringLiteral("货物编号：G1 请购失败,不能申请数量 21,剩余最高限量为20"));
    // Also covers the line of 20 that fitted: it must not be stored when the line after it is
    // refused.
    EXPECT_TRUE(storedLines(db(), QStringLiteral("请购单")).isEmpty());

    // Exactly the remaining room is accepted, so the limit itself still counts as allowed.
    EXPECT_EQ(publish(purchase({ { G1, QStringLiteral("40") } })), Accepted);
    EXPECT_EQ(post({ { G1, QStringLiteral("40") } }), Accepted);
    EXPECT_EQ(stockOf(db()), QStringLiteral("100"));
    EXPECT_EQ(storedLines(db(), QStringLiteral("请购单")), QStringList { QStringLiteral("G1 40 已审核") });
    // The received 40 is stored as 400000 ten-thousandths, with the supplier's key instead of its
    // name and the posting day as date.
    EXPECT_EQ(tableRows(db(), QStringLiteral("SELECT 入库数量, 供应商编号, 定单状况, 入库时间 FROM 入库单")),
        QStringList { QStringLiteral("400000|S1|已审核|2026-03-09") });

    // 20 + 20 approved, 30 + 30 arriving: the second line finds only 10 of room left.
    db().execute(QStringLiteral(
        "DELETE FROM 请购单; DELETE FROM 入库单; DELETE FROM 单据编号登记; UPDATE 库存状况 SET 库存数量 = 600000;"));
    // Together the two lines fill the room of 40 exactly, so approval succeeds and any later
    // refusal must come from posting.
    EXPECT_EQ(publish(purchase({ { G1, QStringLiteral("20") }, { G1, QStringLiteral("20") } })), Accepted);
    EXPECT_EQ(post({ { G1, QStringLiteral("30") }, { G1, QStringLiteral("30") } }),
        QStringLiteral("货物编号：G1 请购失败,不能入库30,剩余限量为10"));
    // The first 30 would have raised the stock to 90, leaving the 10 named in the message. Reading
    // 60 here shows that it was taken back.
    EXPECT_EQ(stockOf(db()), QStringLiteral("60"));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM 入库单")), 0);
    // Both lines keep their approved status, so the request can still be posted with smaller
    // quantities.
    EXPECT_EQ(storedLines(db(), QStringLiteral("请购单")),
        (QStringList { QStringLiteral("G1 20 已批准/未审核"), QStringLiteral("G1 20 已批准/未审核") }));
}

// Receiving zero is valid here, unlike a quantity of 0 on a one-step document. The goods-in row is
// written, but stock is left untouched.
TEST_F(PurchaseRequestTest, NothingReceivedBooksARowButNoStockRow)
{
    // A stock row of 0 would keep the goods out of the zero-stock alert.
    storePurchaseLine(db(), QStringLiteral("G2"), QStringLiteral("5"), warehouse::StatusApproved);
    EXPECT_EQ(post({ { QStringLiteral("G2"), QStringLiteral("0") } }), Accepted);
    EXPECT_EQ(storedLines(db(), QStringLiteral("入库单")), QStringList { QStringLiteral("G2 0 已审核") });
    // The text "none" stands for a missing stock row and so differs from "0", which a row with
    // nothing in it would give.
    EXPECT_EQ(stockOf(db(), QStringLiteral("G2")), QStringLiteral("none"));
}

// Several cases break two things at once; the refusal that appears proves which check runs first.
// The second half does the same job for posting, which has checks of its own.
TEST_F(PurchaseRequestTest, ChecksComeInTheirOrderBeforeAnythingIsStored)
{
    // The reopened flag matters because a missing approver is reported at a different point for a
    // new request than for a stored one.
    struct Case {
        const char* name;
        bool reopened;
        std::function<void(DocumentInput&)> change;
        const char* refusal;
    };
    const Case cases[] = {
        { "no month", false,
            [](DocumentInput& d) {
                // The date and the first line are both missing, and the date must be reported
                // first.
                d.month.clear();
                d.lines[0] = {};
            },
            "请填写日期!" },
        { "line 0 empty", false,
            [](DocumentInput& d) {
                // The goods check has to win over the missing requester, which the next case in
                // turn sets against a missing warehouse.
                d.lines[0] = {};
                d.handlerName.clear();
            },
            "请填写货物信息!" },
        { "no requester", false,
            [](DocumentInput& d) {
                d.handlerName.clear();
                d.warehouseName.clear();
            },
            "请填写请购人!" },
        { "no warehouse", false, [](DocumentInput& d) { d.warehouseName.clear(); }, "请填写存放仓库!" },
        { "no approver on a new one", false,
            [](DocumentInput& d) {
                // On a new request the line's missing quantity is reported before the missing
                // approver. The same damage on a reopened one, in the next case, must name the
                // approver instead.
                d.approver.clear();
                d.lines[0].requested.clear();
            },
            "货物编号：G1 请填写申请数量!" },
        { "no approver when re-opened", true,
            [](DocumentInput& d) {
                d.approver.clear();
                d.lines[0].requested.clear();
            },
            "请填写批准人!" },
        { "requested no number", false, [](DocumentInput& d) { d.lines[0].requested = QStringLiteral("1e3"); },
            "货物编号：G1 请填写数值类型!" },
        { "later line", false,
            [](DocumentInput& d) {
                // The request was built with row 0 alone, so this leaves a gap. Checking must go
                // on past empty rows instead of stopping at the first one.
                d.lines[6] = { QStringLiteral("G2"), QStringLiteral("x") };
            },
            "货物编号：G2 请填写数值类型!" },
        { "bad price", false, [](DocumentInput& d) { d.lines[0].price = QStringLiteral("-3"); },
            "货物编号：G1 请填写数值类型!" },
        { "no number", false, [](DocumentInput& d) { d.number.clear(); },
            "单据编号为空,不能发布!请先在“仓库模块设置”中设置请购单的编号规则。" },
        { "approved without an approver", false, [](DocumentInput& d) { d.approver.clear(); }, "请填写批准人!" },
    };
    for (const Case& c : cases) {
        // Built anew for each case, so damage from one change cannot carry over into the next.
        DocumentInput document = purchase({ { G1, QStringLiteral("1") } });
        c.change(document);
        EXPECT_EQ(publish(document, Approval::Granted, c.reopened), QString::fromUtf8(c.refusal)) << c.name;
    }
    // One check after the loop is enough: a row stored by any of the refused cases would still be
    // there.
    EXPECT_TRUE(storedLines(db(), QStringLiteral("请购单")).isEmpty());

    // Posting: requester named 经办人 here, then the received quantity and the supplier per line.
    storePurchaseLine(db(), G1, QStringLiteral("5"), warehouse::StatusApproved);
    // These changes are applied to a document that would otherwise post: 5 approved, 5 received
    // and a known supplier. An unknown supplier name is refused with the same words as an empty
    // one.
    const std::pair<std::function<void(DocumentInput&)>, const char*> posting[] = {
        { [](DocumentInput& d) { d.handlerName.clear(); }, "请填写经办人!" },
        { [](DocumentInput& d) { d.lines[0].quantity.clear(); }, "货物编号：G1 请填写实入数量!" },
        { [](DocumentInput& d) { d.lines[0].quantity = QStringLiteral("五"); }, "货物编号：G1 请填写数值类型!" },
        { [](DocumentInput& d) { d.lines[0].supplier.clear(); }, "货物编号：G1 请选择供应商!" },
        { [](DocumentInput& d) { d.lines[0].supplier = QStringLiteral("无名"); }, "货物编号：G1 请选择供应商!" },
        { [](DocumentInput& d) {
             // G2 was never stored for this request, so posting must refuse a line added by hand,
             // even with its supplier filled in.
             d.lines[1] = { QStringLiteral("G2"), {}, QStringLiteral("1"), {}, {}, QStringLiteral("华联") };
         },
            "货物编号：G2 不在此请购单的已批准/未审核记录中!" },
        { [this](
              DocumentInput&) { db::exec(db(), QStringLiteral("DELETE FROM Basic_Bhset WHERE 单据类型 = '入库单'")); },
            "入库单没有编号规则,不能审核保存!请先在“仓库模块设置”中设置入库单的编号规则。" },
    };
    // The last entry deletes the numbering rule from the database and nothing puts it back, so it
    // has to stay last; entries after it would run without a rule.
    for (const auto& [change, refusal] : posting) {
        DocumentInput document = purchase({ { G1, QStringLiteral("5") } });
        document.lines[0].quantity = QStringLiteral("5");
        document.lines[0].supplier = QStringLiteral("华联");
        // The stored rows are taken before the change, so each case edits a document that already
        // knows its approved lines.
        document.storedRows = storedRowsOf(db(), QStringLiteral("请购单"), document.number);
        change(document);
        // Calls the logic directly because the post helper builds its own document and would
        // discard the change.
        EXPECT_EQ(refusalOf([&] { logic->post(document, PostingDay); }), QString::fromUtf8(refusal));
    }
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM 入库单")), 0);
    EXPECT_EQ(stockOf(db()), QStringLiteral("none"));
}

// Uses a date, serial, gap and remark unlike the defaults, so that each stored value can be traced
// to what was typed.
TEST_F(PurchaseRequestTest, ANewRequestStoresItsLinesAsTyped)
{
    // Row 1 has a quantity but no goods and must not be stored, so two rows are expected from
    // three.
    DocumentInput document
        = purchase({ { G1, QStringLiteral("2") }, { QString(), QStringLiteral("9") }, { G1, QStringLiteral("1.5") } });
    document.year = QStringLiteral("2010");
    document.month = QStringLiteral("3");
    document.day = QStringLiteral("7");
    document.serial = 3;
    document.approver.clear();
    // A cleared price is stored as 0, while the untouched one of row 2 is stored as 35000, that is
    // 3.5.
    document.lines[0].price.clear();
    // The apostrophe would end a quoted SQL string early if the text were pasted into the
    // statement unescaped.
    document.lines[2].remark = QStringLiteral("O'Neil 急用");
    // Publishing without an approval decision is accepted but writes nothing, which the count
    // confirms. The same document is then stored as pending, with an empty approver.
    EXPECT_EQ(publish(document, Approval::None), Accepted);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM 请购单")), 0);
    EXPECT_EQ(publish(document, Approval::Pending), Accepted);
    EXPECT_EQ(tableRows(db(),
                  QStringLiteral(
                      "SELECT 编号, 单据编号, 货物编号, 经办人编号, 请购时间, 请购单价, 申请数量, 批准人, 仓库编号,"
                      " 定单状况, 其它金额, 备注 FROM 请购单 ORDER BY rowid")),
        (QStringList { QStringLiteral("3|QG01|G1|H1|2010-03-07|0|20000||1|待批准||急用"),
            QStringLiteral("3|QG01|G1|H1|2010-03-07|35000|15000||1|待批准||O'Neil 急用") }));
}

// The table holds two G1 lines while the document lists one, so the test shows how document lines
// are matched to stored rows.
TEST_F(PurchaseRequestTest, ReApprovingRewritesStatusAndApproverOfEachStoredLineOnce)
{
    // The stock already equals the maximum, so a new request for G1 would be refused. That makes
    // it visible that approving again skips the limit.
    setStock(db(), G1, QStringLiteral("100"));
    setMaximum(db(), G1, QStringLiteral("100"));
    storePurchaseLine(db(), G1, QStringLiteral("4"), warehouse::StatusPending);
    storePurchaseLine(db(), G1, QStringLiteral("3"), warehouse::StatusPending);
    storePurchaseLine(db(), QStringLiteral("G2"), QStringLiteral("1"), warehouse::StatusPending);
    // The maximum is not checked again; a stale warehouse key plays no part.
    DocumentInput document = purchase({ { G1, QStringLiteral("4") }, { QStringLiteral("G2"), QStringLiteral("1") } });
    document.warehouseId = QStringLiteral("77");
    // The approver differs from the stored 李四, which shows which rows were rewritten.
    document.approver = QStringLiteral("王五");
    // Leaving a reopened request pending is accepted and changes nothing: all three rows still
    // carry the old approver.
    EXPECT_EQ(publish(document, Approval::Pending, true), Accepted);
    EXPECT_EQ(
        count(db(), QStringLiteral("SELECT count(*) FROM 请购单 WHERE 定单状况 = '待批准' AND 批准人 = '李四'")), 3);
    // Each document line rewrites one stored row. The single G1 line of 4 takes the first G1 row,
    // so the G1 row of 3 stays pending under 李四.
    EXPECT_EQ(publish(document, Approval::Granted, true), Accepted);
    EXPECT_EQ(tableRows(db(), QStringLiteral("SELECT 货物编号, 定单状况, 批准人 FROM 请购单 ORDER BY rowid")),
        (QStringList { QStringLiteral("G1|已批准/未审核|王五"), QStringLiteral("G1|待批准|李四"),
            QStringLiteral("G2|已批准/未审核|王五") }));
}

// Posting must rely on the keys stored with the request, because names can be ambiguous, and must
// number the goods-in by the day it is posted.
TEST_F(PurchaseRequestTest, PostingNumbersTheGoodsInTodayFromTheStoredKeys)
{
    // Two warehouses named W1 and a goods-in already stored: the stored line's warehouse 2 receives,
    // the serial follows the largest stored one.
    addWarehouseRow(db(), 2, QStringLiteral("W1"));
    // The larger serial is inserted first, so taking the serial of the last inserted row would
    // give 4 instead of 10.
    db::exec(db(),
        QStringLiteral(
            "INSERT INTO 入库单 (编号, 单据编号, 定单状况) VALUES (9, 'RK09', '已处理'), (3, 'RK03', '已处理')"));
    storePurchaseLine(db(), G1, QStringLiteral("4"), warehouse::StatusApproved, QStringLiteral("QG01"), 2);
    storePurchaseLine(db(), G1, QStringLiteral("4"), warehouse::StatusApproved, QStringLiteral("QG01"), 2);
    DocumentInput document = purchase({ { G1, QStringLiteral("4") }, { G1, QStringLiteral("4") } });
    document.lines[0].quantity = QStringLiteral("4");
    document.lines[0].supplier = QStringLiteral("华联");
    document.lines[0].supplierId = QStringLiteral("S2"); // picked earlier, then typed over
    // Less than the requested 4 is received, which tells the two quantities apart in the results
    // below.
    document.lines[1].quantity = QStringLiteral("3.5");
    document.lines[1].supplier = QStringLiteral("百货");
    document.lines[1].supplierId = QStringLiteral("S2");
    document.storedRows = storedRowsOf(db(), QStringLiteral("请购单"), QStringLiteral("QG01"));
    // Called directly, since the helper would give both lines the same supplier and no keys.
    const warehouse::ApprovalPosting posted = logic->post(document, PostingDay);
    EXPECT_EQ(posted.serial, 10);
    // The number is made of RK, the posting day 20260309 and the serial 10.
    EXPECT_EQ(posted.number, QStringLiteral("RK2026030910"));
    // Posting fills in the department on the caller's document, which is why the document is
    // passed without a copy.
    EXPECT_EQ(document.department, QStringLiteral("车间"));
    // The received 4 and 3.5 add up in warehouse 2. The next check makes sure that its namesake,
    // warehouse 1, got nothing.
    EXPECT_EQ(stockOf(db(), G1, 2), QStringLiteral("7.5"));
    EXPECT_EQ(stockOf(db(), G1, 1), QStringLiteral("none"));
    // Filtering by the new serial leaves out the two seeded rows. The first line expects S1, the
    // key belonging to the typed name, not the S2 picked earlier.
    EXPECT_EQ(tableRows(db(),
                  QStringLiteral(
                      "SELECT 编号, 单据编号, 货物编号, 经办人编号, 送料人, 入库时间, 入库单价, 入库数量, 供应商编号,"
                      " 仓库编号, 定单状况, 其它金额, 备注 FROM 入库单 WHERE 编号 = 10 ORDER BY rowid")),
        (QStringList { QStringLiteral("10|RK2026030910|G1|H1|李四|2026-03-09|35000|40000|S1|2|已审核||急用"),
            QStringLiteral("10|RK2026030910|G1|H1|李四|2026-03-09|35000|35000|S2|2|已审核||急用") }));
    // Both lines count as finished, although the second received just 3.5 of its 4.
    EXPECT_EQ(storedLines(db(), QStringLiteral("请购单")),
        (QStringList { QStringLiteral("G1 4 已审核"), QStringLiteral("G1 4 已审核") }));
}

// Triggers make the second insert fail after the first has succeeded. RAISE(ABORT) undoes just the
// failing statement, so the first line can disappear only if the whole operation is rolled back.
TEST_F(PurchaseRequestTest, AFailureHalfWayChangesNothing)
{
    storePurchaseLine(db(), G1, QStringLiteral("1"), warehouse::StatusApproved);
    storePurchaseLine(db(), QStringLiteral("G2"), QStringLiteral("1"), warehouse::StatusApproved);
    db().execute(QStringLiteral("CREATE TRIGGER refuse_second BEFORE INSERT ON 入库单"
                                " WHEN (SELECT count(*) FROM 入库单) = 1 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The table is empty at the start, so the trigger lets the first insert pass and stops the
    // second. The error reaches the test as a DbError, not as refusal text.
    EXPECT_THROW(post({ { G1, QStringLiteral("1") }, { QStringLiteral("G2"), QStringLiteral("1") } }), db::DbError);
    // The first line's goods-in row, its stock and its new status must all be gone, hence the
    // three checks.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM 入库单")), 0);
    EXPECT_EQ(stockOf(db(), G1), QStringLiteral("none"));
    EXPECT_EQ(storedLines(db(), QStringLiteral("请购单")),
        (QStringList { QStringLiteral("G1 1 已批准/未审核"), QStringLiteral("G2 1 已批准/未审核") }));

    // The trigger name is used again, so the old one is dropped first. The new one fires on G2,
    // which is the second line of the request.
    db().execute(QStringLiteral("DROP TRIGGER refuse_second; DELETE FROM 请购单;"
                                "CREATE TRIGGER refuse_second BEFORE INSERT ON 请购单 WHEN NEW.货物编号 = 'G2'"
                                " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    DocumentInput document = purchase({ { G1, QStringLiteral("1") }, { QStringLiteral("G2"), QStringLiteral("1") } });
    EXPECT_THROW(logic->publish(document, Approval::Granted, false, PostingDay), db::DbError);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM 请购单")), 0);
}

// Covers the point where the sum, not the typed number, leaves the range of the stored integer.
TEST_F(PurchaseRequestTest, AReceiptTheStockCannotHoldIsRefusedByItsLine)
{
    setStock(db(), G1, QStringLiteral("1"));
    storePurchaseLine(db(), G1, QStringLiteral("5"), warehouse::StatusApproved);
    // In ten-thousandths the receipt is 9223372036854770000, which is 5807 below the 64-bit
    // maximum of 9223372036854775807. The 10000 units on hand push the sum past it, and the line
    // is refused without touching stock or goods-in.
    EXPECT_EQ(post({ { G1, QStringLiteral("922337203685477") } }),
        QStringLiteral("货物编号：G1 请购失败,不能入库922337203685477,库存数量超出范围!"));
    EXPECT_EQ(stockOf(db()), QStringLiteral("1"));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM 入库单")), 0);
}

} // namespace
