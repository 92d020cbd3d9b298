// Requisitions: publishing checks against the stock, posting exact quantities, safety limit, refusals.
#include "platform/accounts/Rights.h"
#include "support/AppFixture.h"
#include "warehouse/documents/ApprovalDocument.h"
#include "warehouse/documents/ReopenDocument.h"
#include "warehouse/documents/RequisitionTestData.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace warehousetest;
using warehouse::Approval;
using RequisitionDocument = warehouse::DocumentInput;

// The tests run requisitions through ApprovalDocuments and compare the refusal text, then the rows
// left in 领料单, 出库单 and 库存状况. Publishing checks the input and stores the lines as pending or
// approved without touching the stock. Posting takes approved lines, writes goods-out rows, lowers
// the stock and marks the lines 已审核. Posting, and publishing a re-opened document, need
// document.storedRows loaded first, because they change those stored rows. The fixed posting day
// makes goods-out dates and numbers predictable and differs from the requisition's own date.
const QDate PostingDay(2026, 3, 9);

// Wraps publishing and posting so that a test gets the outcome as one string, either the refusal
// text or Accepted. Tests that need the changed document or the returned posting call logic()
// directly.
class RequisitionTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        addRequisitionMasterData(db());
    }

    // The requisitions of the fixture's database, checked with `rights`.
    warehouse::ApprovalDocuments logic(const QString& rights)
    {
        return warehouse::ApprovalDocuments(db(), warehouse::approvalType(warehouse::DocKind::Requisition), rights);
    }

    // The document is taken by value, so whatever publishing writes back into it, such as the
    // handler's key, is lost to the caller.
    QString publish(RequisitionDocument document, Approval approval = Approval::Granted, bool reopened = false,
        const QString& rights = accounts::OrdinaryRights)
    {
        // A re-opened document changes rows that exist already, so their keys are read just before
        // the call. A new one has none to load.
        if (reopened)
            document.storedRows = storedRowsOf(db(), QStringLiteral("领料单"), document.number);
        return refusalOf([&] { logic(rights).publish(document, approval, reopened, PostingDay); });
    }
    // Posts the stored LL01 with these handed-out quantities, line by line.
    QString post(const std::vector<std::pair<QString, QString>>& goodsAndIssued,
        const QString& rights = accounts::OrdinaryRights)
    {
        // Starts from a requisition without goods and fills in goods and handed-out quantity; the
        // requested quantity is left alone, since it belongs to the stored line.
        RequisitionDocument document = requisition({});
        for (size_t i = 0; i < goodsAndIssued.size(); ++i) {
            document.lines[i].goods = goodsAndIssued[i].first;
            document.lines[i].quantity = goodsAndIssued[i].second;
        }
        document.storedRows = storedRowsOf(db(), QStringLiteral("领料单"), document.number);
        // `posted` is assigned only when posting returns normally; after a refusal it keeps its
        // earlier value.
        return refusalOf([&] { posted = logic(rights).post(document, PostingDay); });
    }

    warehouse::ApprovalPosting posted;
};

// What refusalOf gives when the call went through without a refusal. Tables of char literals spell
// the same text out, so both must stay equal.
const QString Accepted = QStringLiteral("<accepted>");
const QString G1 = QStringLiteral("G1");

TEST_F(RequisitionTest, PublishingChecksEachLineAgainstWhatTheEarlierLinesLeave)
{
    setStock(db(), G1, QStringLiteral("5"));
    // The first line leaves 5 - 4 = 1, so the second request for 4 fails although 4 alone would
    // fit. The refusal covers the whole document: the first line is not stored either.
    EXPECT_EQ(publish(requisition({ { G1, QStringLiteral("4") }, { G1, QStringLiteral("4") } })),
        QStringLiteral("货物编号：G1 申请失败,不能申请4,库存剩余量为1"));
    EXPECT_TRUE(storedLines(db(), QStringLiteral("领料单")).isEmpty());

    // 4 + 1 uses up the stock of 5 exactly, which is still allowed.
    EXPECT_EQ(publish(requisition({ { G1, QStringLiteral("4") }, { G1, QStringLiteral("1") } })), Accepted);
    EXPECT_EQ(storedLines(db(), QStringLiteral("领料单")),
        (QStringList { QStringLiteral("G1 4 已批准/未审核"), QStringLiteral("G1 1 已批准/未审核") }));
    // Publishing only checks the stock; the quantity leaves it at posting.
    EXPECT_EQ(stockOf(db()), QStringLiteral("5"));

    EXPECT_EQ(post({ { G1, QStringLiteral("4") }, { G1, QStringLiteral("1") } }), Accepted);
    EXPECT_EQ(storedLines(db(), QStringLiteral("出库单")),
        (QStringList { QStringLiteral("G1 4 已审核"), QStringLiteral("G1 1 已审核") }));
    // Stock that reaches zero reads as "none", not as "0".
    EXPECT_EQ(stockOf(db()), QStringLiteral("none"));
    EXPECT_EQ(storedLines(db(), QStringLiteral("领料单")),
        (QStringList { QStringLiteral("G1 4 已审核"), QStringLiteral("G1 1 已审核") }));
}

TEST_F(RequisitionTest, PostingTakesExactQuantitiesFromTheStockAsStored)
{
    struct Case {
        const char* stock;
        const char* quantity;
        const char* refusal;
        const char* stockAfter;
        int goodsOutRows;
    };
    // The refused case shows that fractions count: 3.5 does not cover 4. Handing out exactly what
    // is there clears the stock. The text "0" is accepted without a goods-out row, whereas "00",
    // also zero in value, writes one; the stock stays at 10 both times.
    const Case cases[] = {
        { "3", "2.5", "<accepted>", "0.5", 1 },
        { "3.5", "4", "货物编号：G1 出库失败,不能出库4,库存剩余量为3.5", "3.5", 0 },
        { "2.5", "2.5", "<accepted>", "none", 1 },
        { "10", "0", "<accepted>", "10", 0 },
        { "10", "00", "<accepted>", "10", 1 },
        { "10", "10", "<accepted>", "none", 1 },
    };
    for (const Case& c : cases) {
        // Each case starts from empty tables, the number register included, so the row counts
        // below belong to this case alone.
        db().execute(
            QStringLiteral("DELETE FROM 库存状况; DELETE FROM 领料单; DELETE FROM 出库单; DELETE FROM 单据编号登记;"));
        setStock(db(), G1, QString::fromUtf8(c.stock));
        // The requested quantity is 10 in each case, whatever is handed out. The check at the end
        // of the loop expects that 10 unchanged, with only the status moved on.
        storeRequisitionLine(db(), G1, QStringLiteral("10"), warehouse::StatusApproved);
        EXPECT_EQ(post({ { G1, QString::fromUtf8(c.quantity) } }), QString::fromUtf8(c.refusal))
            << c.stock << c.quantity;
        EXPECT_EQ(stockOf(db()), QString::fromUtf8(c.stockAfter)) << c.stock << c.quantity;
        EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM 出库单")), c.goodsOutRows) << c.stock << c.quantity;
        const bool passed = QString::fromUtf8(c.refusal) == Accepted;
        EXPECT_EQ(storedLines(db(), QStringLiteral("领料单")),
            QStringList {
                QStringLiteral("G1 10 ") + (passed ? QStringLiteral("已审核") : QStringLiteral("已批准/未审核")) });
    }
}

TEST_F(RequisitionTest, SafetyLimitNeedsTheAdvancedRightsText)
{
    setStock(db(), G1, QStringLiteral("5"));
    // Stock equal to the limit already counts as having reached it, so an ordinary user is refused
    // at 5 of 5.
    setSafety(db(), G1, QStringLiteral("5"));
    const QString refused = QStringLiteral("货物编号：G1 申请失败,现剩余库存数量为 5 ,因已到安全点5 "
                                           "、或已到安全点以下了。需要高级管理员才能申请");
    // The text "admin" earns nothing; only the AdvancedRights text lifts the limit. That case must
    // stay last, because its accepted publishing stores the requisition which the postings below
    // work on.
    const std::pair<QString, QString> cases[] = { { accounts::OrdinaryRights, refused },
        { QStringLiteral("admin"), refused }, { accounts::AdvancedRights, Accepted } };
    for (const auto& [rights, result] : cases)
        EXPECT_EQ(publish(requisition({ { G1, QStringLiteral("1") } }), Approval::Granted, false, rights), result)
            << rights.toStdString();
    // At posting even a line handing out nothing is refused.
    EXPECT_EQ(post({ { G1, QStringLiteral("0") } }),
        QStringLiteral(
            "货物编号：G1 出库失败,现剩余库存数量为 5 ,因已到安全点5 、或已到安全点以下了。需要高级管理员才能出库"));
    // Advanced rights may take the stock below the limit: 5 - 1 = 4.
    EXPECT_EQ(post({ { G1, QStringLiteral("1") } }, accounts::AdvancedRights), Accepted);
    EXPECT_EQ(stockOf(db()), QStringLiteral("4"));
}

TEST_F(RequisitionTest, PublishingRefusesBadInputBeforeAnythingIsStored)
{
    struct Case {
        const char* name;
        // Spoils one thing in an otherwise acceptable requisition, so the refusal can be traced to
        // that change.
        std::function<void(RequisitionDocument&)> change;
        const char* refusal;
    };
    // Ample stock, so that no case is refused for want of G1.
    setStock(db(), G1, QStringLiteral("100"));
    const Case cases[] = {
        { "no day", [](RequisitionDocument& d) { d.day.clear(); }, "请填写日期!" },
        { "month 13", [](RequisitionDocument& d) { d.month = QStringLiteral("13"); }, "请填写日期!" },
        { "31 April",
            [](RequisitionDocument& d) {
                // Month 4 and day 31 are each possible alone; only the combined date does not
                // exist.
                d.month = QStringLiteral("4");
                d.day = QStringLiteral("31");
            },
            "请填写日期!" },
        { "line 0 empty", [](RequisitionDocument& d) { d.lines[0] = {}; }, "请填写货物信息!" },
        { "no handler", [](RequisitionDocument& d) { d.handlerName.clear(); }, "请填写领料人!" },
        { "unknown handler", [](RequisitionDocument& d) { d.handlerName = QStringLiteral("赵六"); }, "请填写领料人!" },
        { "no warehouse", [](RequisitionDocument& d) { d.warehouseName.clear(); }, "请填写存放仓库!" },
        // A name that no registered warehouse has any more (deleted or renamed by another program).
        { "warehouse gone",
            [](RequisitionDocument& d) {
                d.warehouseName = QStringLiteral("W9");
                d.warehouseId = QStringLiteral("9");
            },
            "仓库“W9”已不存在,请重新选择!" },
        { "no requested", [](RequisitionDocument& d) { d.lines[0].requested.clear(); },
            "货物编号：G1 请填写申请数量!" },
        { "negative", [](RequisitionDocument& d) { d.lines[0].requested = QStringLiteral("-1"); },
            "货物编号：G1 请填写数值类型!" },
        { "quoted", [](RequisitionDocument& d) { d.lines[0].requested = QStringLiteral("'1'"); },
            "货物编号：G1 请填写数值类型!" },
        { "bad price", [](RequisitionDocument& d) { d.lines[0].price = QStringLiteral("3,5"); },
            "货物编号：G1 请填写数值类型!" },
        { "no number", [](RequisitionDocument& d) { d.number.clear(); },
            "单据编号为空,不能发布!请先在“仓库模块设置”中设置领料单的编号规则。" },
    };
    for (const Case& c : cases) {
        RequisitionDocument document = requisition({ { G1, QStringLiteral("1") } });
        document.lines[1].goods = QStringLiteral("G2'");
        document.lines[1].requested = QStringLiteral("1");
        c.change(document);
        EXPECT_EQ(publish(document), QString::fromUtf8(c.refusal)) << c.name;
    }
    EXPECT_TRUE(storedLines(db(), QStringLiteral("领料单")).isEmpty());

    // The refusal names the box to mend; empty prices read "0" on every row up to the refused one.
    RequisitionDocument document = requisition({ { G1, QStringLiteral("1") }, { G1, QString() } });
    document.lines[0].price.clear();
    document.lines[2].price.clear();
    try {
        // Called directly rather than through the helper, because the prices are filled in on the
        // document passed in, and the helper would change a copy.
        logic(accounts::OrdinaryRights).checkPublish(document, false);
        FAIL() << "accepted";
    } catch (const warehouse::LineRefusal& refusal) {
        // Rows count from 0, so this is the second line, the one without a requested quantity.
        EXPECT_EQ(refusal.row(), 1);
        EXPECT_EQ(refusal.box(), warehouse::LineBox::Requested);
        EXPECT_EQ(refusal.icon(), platform::MessageIcon::Information);
    }
    EXPECT_EQ(document.lines[0].price, QStringLiteral("0"));
    // Row 2 lies after the refused row, so the check never reached it and its price box stays
    // empty.
    EXPECT_EQ(document.lines[2].price, QString());
}

TEST_F(RequisitionTest, ANewRequisitionStoresItsLinesWithTheHandlerItNames)
{
    setStock(db(), G1, QStringLiteral("10"));
    // The box names 王五 although 张三 was picked last: 王五 is stored.
    RequisitionDocument document
        = requisition({ { G1, QStringLiteral("2") }, { QString(), QString() }, { G1, QStringLiteral("1.5") } });
    document.handlerName = QStringLiteral("王五");
    // An empty price is stored as 0, as the first row expected below shows.
    document.lines[0].price.clear();
    // The apostrophe must come back unchanged, which it would not if the remark were pasted into
    // the SQL text unescaped.
    document.lines[2].remark = QStringLiteral("O'Neil 工程");
    // The direct call keeps the document, so the handler key written into it can be read
    // afterwards.
    logic(accounts::OrdinaryRights).publish(document, Approval::Pending, false, PostingDay);
    EXPECT_EQ(document.handlerId, QStringLiteral("H2"));
    db::Statement rows
        = db().prepare(QStringLiteral("SELECT 编号, 单据编号, 货物编号, 经办人编号, 出库时间, 出库单价, 申请数量, "
                                      "批准人, 仓库编号, 定单状况, 备注 FROM 领料单 ORDER BY rowid"));
    QStringList stored;
    while (rows.step()) {
        QStringList cells;
        for (int c = 0; c < rows.columnCount(); ++c)
            cells << rows.columnText(c);
        stored << cells.join(QLatin1Char('|'));
    }
    // Quantities and prices are stored as whole ten-thousandths: 2 becomes 20000 and 1.5 becomes
    // 15000. The empty window row between the two lines is skipped, both rows share serial 1, and
    // the date is the document's own, not PostingDay.
    EXPECT_EQ(stored,
        (QStringList { QStringLiteral("1|LL01|G1|H2|2026-03-05|0|20000|李四|1|待批准|一号工程"),
            QStringLiteral("1|LL01|G1|H2|2026-03-05|35000|15000|李四|1|待批准|O'Neil 工程") }));

    // No answer stores nothing.
    EXPECT_EQ(publish(requisition({ { QStringLiteral("G1"), QStringLiteral("1") } }), Approval::None), Accepted);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM 领料单")), 2);
}

TEST_F(RequisitionTest, RepublishingAPendingRequisitionChangesEachStoredLineOnceAndNothingElse)
{
    storeRequisitionLine(db(), G1, QStringLiteral("4"), warehouse::StatusPending);
    storeRequisitionLine(db(), G1, QStringLiteral("3"), warehouse::StatusPending);
    storeRequisitionLine(db(), QStringLiteral("G2"), QStringLiteral("1"), warehouse::StatusPending);
    // No stock at all: a re-opened requisition is not checked again.
    RequisitionDocument document
        = requisition({ { G1, QStringLiteral("4") }, { QStringLiteral("G2"), QStringLiteral("9") } });
    // The approver and warehouse in the window differ from the stored ones on purpose.
    // Republishing must not write them, so the count below still finds 李四 and warehouse 1 on all
    // three rows.
    document.approver = QStringLiteral("别人");
    document.warehouseId = QStringLiteral("77");
    // Window lines are matched to stored lines by goods, each stored line being used once. The
    // single G1 line approves the first stored G1 and leaves the one of 3 pending. G2 is approved
    // with its stored quantity 1, not the 9 typed in the window.
    EXPECT_EQ(publish(document, Approval::Granted, true), Accepted);
    EXPECT_EQ(storedLines(db(), QStringLiteral("领料单")),
        (QStringList { QStringLiteral("G1 4 已批准/未审核"), QStringLiteral("G1 3 待批准"),
            QStringLiteral("G2 1 已批准/未审核") }));
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM 领料单 WHERE 批准人 = '李四' AND 仓库编号 = 1")), 3);

    // Two window lines of the same goods take the two stored lines.
    document = requisition({ { G1, QStringLiteral("4") }, { G1, QStringLiteral("3") } });
    // Puts the lines back to pending so that the second republishing starts from the same state as
    // the first.
    db::exec(db(), QStringLiteral("UPDATE 领料单 SET 定单状况 = '待批准'"));
    EXPECT_EQ(publish(document, Approval::Granted, true), Accepted);
    EXPECT_EQ(
        count(db(), QStringLiteral("SELECT count(*) FROM 领料单 WHERE 货物编号 = 'G1' AND 定单状况 = '已批准/未审核'")),
        2);
}

TEST_F(RequisitionTest, PostingUsesTheStoredKeysAndNumbersTheGoodsOut)
{
    // Two warehouses of one name: the stored line's warehouse 2 is the one that gives.
    addWarehouseRow(db(), 2, QStringLiteral("W1"));
    // Warehouse 1 could not cover a line of 4, so looking up the warehouse by its shared name
    // could end in a refusal or a change to this stock.
    setStock(db(), G1, QStringLiteral("1"), 1);
    setStock(db(), G1, QStringLiteral("8"), 2);
    storeRequisitionLine(
        db(), G1, QStringLiteral("4"), warehouse::StatusApproved, QStringLiteral("LL01"), 2, QStringLiteral("H2"));
    storeRequisitionLine(
        db(), G1, QStringLiteral("4"), warehouse::StatusApproved, QStringLiteral("LL01"), 2, QStringLiteral("H2"));
    RequisitionDocument document = requisition({ { G1, QStringLiteral("4") }, { G1, QStringLiteral("4") } });
    document.lines[0].quantity = QStringLiteral("4");
    // Less than the 4 requested is handed out on the second line, so warehouse 2 goes from 8 to 8
    // - 4 - 3 = 1. Warehouse 1 also reads 1 below, because it was never touched.
    document.lines[1].quantity = QStringLiteral("3");
    document.storedRows = storedRowsOf(db(), QStringLiteral("领料单"), QStringLiteral("LL01"));
    const warehouse::ApprovalPosting issue = logic(accounts::OrdinaryRights).post(document, PostingDay);
    EXPECT_EQ(issue.serial, 1);
    // The number is CK, the posting day 20260309 and the two-digit serial 01.
    EXPECT_EQ(issue.number, QStringLiteral("CK2026030901"));
    EXPECT_EQ(issue.rowsWritten, 2);
    // Posting writes the serial and the department back into the document, so it is passed
    // directly and not through the helper.
    EXPECT_EQ(document.serial, 1);
    EXPECT_EQ(document.department, QStringLiteral("仓储"));
    EXPECT_EQ(stockOf(db(), G1, 1), QStringLiteral("1"));
    EXPECT_EQ(stockOf(db(), G1, 2), QStringLiteral("1"));
    db::Statement row = db().prepare(QStringLiteral("SELECT 编号, 单据编号, 货物编号, 经办人编号, 出库时间, "
                                                    "出库单价, 申请数量, 出库数量, 批准人, 仓库编号, 定单状况, 备注"
                                                    " FROM 出库单 ORDER BY rowid LIMIT 1"));
    ASSERT_TRUE(row.step());
    QStringList cells;
    for (int c = 0; c < row.columnCount(); ++c)
        cells << row.columnText(c);
    // The goods-out row takes handler H2 and warehouse 2 from the stored line and its date from
    // the posting day. It keeps the requested and the handed-out quantity side by side, here both
    // 4, stored as 40000.
    EXPECT_EQ(cells.join(QLatin1Char('|')),
        QStringLiteral("1|CK2026030901|G1|H2|2026-03-09|35000|40000|40000|李四|2|已审核|一号工程"));

    // The next goods-out document takes the next serial; a line not stored as approved is refused.
    storeRequisitionLine(db(), G1, QStringLiteral("1"), warehouse::StatusApproved, QStringLiteral("LL02"), 2);
    // Only G1 is stored under LL02, so the G2 line has no approved row to belong to and the whole
    // posting is refused.
    document = requisition({ { G1, QStringLiteral("1") }, { QStringLiteral("G2"), QStringLiteral("1") } });
    document.number = QStringLiteral("LL02");
    document.lines[0].quantity = QStringLiteral("1");
    document.lines[1].quantity = QStringLiteral("1");
    document.storedRows = storedRowsOf(db(), QStringLiteral("领料单"), QStringLiteral("LL02"));
    EXPECT_EQ(refusalOf([&] { logic(accounts::OrdinaryRights).post(document, PostingDay); }),
        QStringLiteral("货物编号：G2 不在此领料单的已批准/未审核记录中!"));
    document.lines[1] = {};
    // The number ends in 02, not 03: the refused attempt used up no serial. The 1 left in
    // warehouse 2 is just enough for this line.
    EXPECT_EQ(logic(accounts::OrdinaryRights).post(document, PostingDay).number, QStringLiteral("CK2026030902"));
}

TEST_F(RequisitionTest, PostingRefusesWithoutAGoodsOutRuleAndChecksItsBoxes)
{
    setStock(db(), G1, QStringLiteral("5"));
    storeRequisitionLine(db(), G1, QStringLiteral("1"), warehouse::StatusApproved);
    // At posting an empty quantity is refused, unlike the "0" that passes elsewhere; the box has
    // to be filled in deliberately.
    EXPECT_EQ(post({ { G1, QString() } }), QStringLiteral("货物编号：G1 请填写实领数量!"));
    EXPECT_EQ(post({ { G1, QStringLiteral("x") } }), QStringLiteral("货物编号：G1 请填写数值类型!"));
    // Posting creates a 出库单, so it needs that type's numbering rule even though the requisition
    // already has its own number.
    db::exec(db(), QStringLiteral("DELETE FROM Basic_Bhset WHERE 单据类型 = '出库单'"));
    EXPECT_EQ(post({ { G1, QStringLiteral("1") } }),
        QStringLiteral("出库单没有编号规则,不能审核保存!请先在“仓库模块设置”中设置出库单的编号规则。"));
    // Holds for all three refusals above: none of them moved stock or changed the line's status.
    EXPECT_EQ(stockOf(db()), QStringLiteral("5"));
    EXPECT_EQ(storedLines(db(), QStringLiteral("领料单")), QStringList { QStringLiteral("G1 1 已批准/未审核") });
}

TEST_F(RequisitionTest, AFailureHalfWayThroughAPostingChangesNothing)
{
    setStock(db(), G1, QStringLiteral("5"));
    setStock(db(), QStringLiteral("G2"), QStringLiteral("5"));
    storeRequisitionLine(db(), G1, QStringLiteral("1"), warehouse::StatusApproved);
    storeRequisitionLine(db(), QStringLiteral("G2"), QStringLiteral("1"), warehouse::StatusApproved);
    // Lets the G1 row in and fails the insert for G2, so the error strikes after part of the
    // posting is written. ABORT undoes only the failing statement, so the G1 row disappears only
    // if posting rolls back its whole transaction.
    db().execute(QStringLiteral("CREATE TRIGGER refuse_second BEFORE INSERT ON 出库单 WHEN NEW.货物编号 = 'G2'"
                                " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // A database error is not a refusal: it passes through refusalOf as an exception instead of
    // becoming text.
    EXPECT_THROW(post({ { G1, QStringLiteral("1") }, { QStringLiteral("G2"), QStringLiteral("1") } }), db::DbError);
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM 出库单")), 0);
    EXPECT_EQ(stockOf(db(), G1), QStringLiteral("5"));
    EXPECT_EQ(storedLines(db(), QStringLiteral("领料单")),
        (QStringList { QStringLiteral("G1 1 已批准/未审核"), QStringLiteral("G2 1 已批准/未审核") }));
}

// Two requisitions an earlier version stored under one number: posting the one re-opened from the
// document page changes its own line and stock only.
TEST_F(RequisitionTest, PostingChangesOnlyTheReopenedDocumentsOwnLines)
{
    addWarehouseRow(db(), 2, QStringLiteral("W2"));
    setStock(db(), G1, QStringLiteral("5"), 1);
    setStock(db(), G1, QStringLiteral("50"), 2);
    storeRequisitionLine(db(), G1, QStringLiteral("1"), warehouse::StatusApproved, QStringLiteral("LL01"), 1);
    storeRequisitionLine(
        db(), G1, QStringLiteral("30"), warehouse::StatusApproved, QStringLiteral("LL01"), 2, QStringLiteral("H2"));
    // The smallest rowid is the line stored first, the one of 1 from warehouse 1.
    const qint64 own = count(db(), QStringLiteral("SELECT MIN(rowid) FROM 领料单"));
    warehouse::DocumentQueryFilter filter;
    filter.type = QStringLiteral("领料单");
    const warehouse::DocumentQueryResult list = warehouse::queryDocuments(db(), filter);
    // lineKeys runs parallel to the listed rows, so the position of the key is the row to re-open.
    // The assertion must come before that position is used, since a missing key would give the end
    // iterator.
    const auto key = std::find(list.lineKeys.begin(), list.lineKeys.end(), own);
    ASSERT_NE(key, list.lineKeys.end());
    const warehouse::StoredDocument stored
        = warehouse::storedDocumentFromRow(db(), list, static_cast<int>(key - list.lineKeys.begin()));
    // Both lines carry the number LL01, but they differ in warehouse and handler; only the chosen
    // line may come back.
    ASSERT_EQ(stored.rows.size(), 1u);
    EXPECT_EQ(stored.rows[0].key().toLongLong(), own);

    RequisitionDocument document = requisition({ { G1, QStringLiteral("1") } });
    document.lines[0].quantity = QStringLiteral("1");
    // Uses the rows found from the list. Loading them by number, as the post helper does, would
    // also bring in the other requisition's line.
    document.storedRows = stored.rows;
    EXPECT_EQ(refusalOf([&] { posted = logic(accounts::OrdinaryRights).post(document, PostingDay); }), Accepted);
    // 5 - 1 = 4 in warehouse 1, while the 50 in warehouse 2 and the line of 30 stay as they were.
    EXPECT_EQ(stockOf(db(), G1, 1), QStringLiteral("4"));
    EXPECT_EQ(stockOf(db(), G1, 2), QStringLiteral("50"));
    EXPECT_EQ(storedLines(db(), QStringLiteral("领料单")),
        (QStringList { QStringLiteral("G1 1 已审核"), QStringLiteral("G1 30 已批准/未审核") }));
}

} // namespace
