// The balance sheet against the stock: every kind of document posted, the end of today equals the stock.
#include "platform/accounts/Rights.h"
#include "support/AppFixture.h"
#include "warehouse/documents/ApprovalDocument.h"
#include "warehouse/documents/OneStepDocument.h"
#include "warehouse/documents/OneStepTestData.h"
#include "warehouse/stock/BalanceSheet.h"
#include "warehouse/stock/CancelDocument.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace warehousetest;
using warehouse::Approval;
using warehouse::DocumentInput;
using warehouse::OneStepKind;

// The text refusalOf gives when the call it runs refuses nothing. A step that names no outcome of
// its own is compared with it.
const QString Accepted = QStringLiteral("<accepted>");
// A fixed day, so the figures do not depend on the clock. It dates the last three documents and is
// both the end and the today of the balance requests.
const QDate Today(2026, 6, 30);

// Every kind of document, saved and posted through the services the windows call, over two
// warehouses and three goods, from last year up to today; beside them documents left pending,
// approved but not posted, and cancelled, which change neither the stock nor the balance sheet.
// The stock each step leaves:
//
//   2025-11-03  入库 (one step) into W1: G1 100, G2 40, A01 30  W1 G1 100, G2 40, A01 30
//   2025-12-10  入库 into W2: G1 5                              W2 G1 5
//   2025-12-15  调拔 G1 10 W1 -> W2                              W1 G1 90, W2 G1 15
//   2025-12-20  请购 QG01 G2 12.5 received as 入库               W1 G2 52.5
//   2025-12-29  领料 LL01 G1 20 handed out as 出库               W1 G1 70
//   2025-12-30  报损 BS01 A01 2 approved, posted in March        -
//   2026-01-01  借出 A01 5, on the start date                    W1 A01 25
//   2026-01-02  借入 A01 7 into W2                               W2 A01 7
//   2026-02-10  调拔 G1 15, G2 2.5 W1 -> W2; A01 3 W2 -> W1      W1 G1 55, G2 50, A01 28; W2 G1 30, G2 2.5, A01 4
//   2026-03-09  领料 LL02 G1 8, G2 handed out "0"                W1 G1 47
//   2026-03-20  报损 BS02 W2 G1 1.5: pending, re-opened, approved, posted   W2 G1 28.5
//   (March)     报损 BS01 posted                                 W1 A01 26
//   2026-04-01  请购 QG02 A01 20 received into W2                W2 A01 24
//   2026-05-20  退库 G2 3                                        W1 G2 47
//   2026-06-30  入库 g1 4 (typed so); 借出 W2 G1 2; 退库 W2 G2 2.5  W1 G1 51; W2 G1 26.5, G2 none
//
// Left over: 领料 LL03 pending, LL04 approved, LL05 cancelled; 报损 BS03 approved, BS04 pending,
// BS05 cancelled; 请购 QG03 pending, QG04 approved, QG05 cancelled; a transfer refused for want of
// stock. The openings on 1 January: W1 G1 70, G2 52.5, A01 23 (BS01 is dated last year); W2 G1 15.
class BalanceAgainstStockTest : public testsupport::AppFixture {
protected:
    // The base fixture is set up first because both seeding calls write through db(). The master
    // data has to be there before the first document names a good, a supplier or a warehouse.
    void SetUp() override
    {
        AppFixture::SetUp();
        addRequisitionMasterData(db());
        addOneStepMasterData(db());
    }

    // A template because one-step and approval documents both keep their date as three separate
    // texts. The parts are not padded: 9 March 2026 becomes "2026", "3" and "9".
    template <class Document> static void setDate(Document& document, const QDate& date)
    {
        document.year = QString::number(date.year());
        document.month = QString::number(date.month());
        document.day = QString::number(date.day());
    }

    // Saves a one-step document dated `date` with these lines, as its window does.
    QString saveOneStep(OneStepKind kind, const QString& number, const QDate& date,
        std::vector<warehouse::OneStepLine> lines, qint64 headerWarehouse = 1)
    {
        // The lines are moved into the document. Where a line names no warehouse the header's one
        // applies, as for RK02. Where it names one, the line decides: JR01 keeps header warehouse
        // 1, yet its 7 A01 arrive in warehouse 2.
        warehouse::OneStepDocument document = oneStepDocument(kind, std::move(lines));
        document.number = number;
        document.warehouseName = warehouseName(headerWarehouse);
        document.warehouseId = QString::number(headerWarehouse);
        setDate(document, date);
        // The document's own date is also passed as the day of saving, so a step dated 2025 is
        // saved as if on that day in 2025, not on Today.
        return refusalOf([&] { warehouse::OneStepDocuments(db()).save(document, date); });
    }

    // An approval document numbered `number` of warehouse `warehouseId`, dated `date`, with these goods
    // and quantities in the box the operation reads (requested, or handed out, received, written off).
    static DocumentInput approvalDocument(const QString& number, qint64 warehouseId, const QDate& date,
        const std::vector<std::pair<QString, QString>>& goodsAndQuantity, bool requested)
    {
        // The pairs are written into lines the document already has, and none are added here. It
        // must therefore hold at least as many lines as there are pairs; the steps below pass one
        // or two.
        DocumentInput document = requisition({});
        document.number = number;
        document.warehouseName = warehouseName(warehouseId);
        document.warehouseId = QString::number(warehouseId);
        setDate(document, date);
        // Only one of the two quantity boxes is filled for each line, chosen by `requested`; the
        // other keeps what requisition({}) left in it. Price and supplier are the same throughout,
        // as the checks here look at quantities alone.
        for (size_t i = 0; i < goodsAndQuantity.size(); ++i) {
            warehouse::DocumentLine& line = document.lines[i];
            line.goods = goodsAndQuantity[i].first;
            (requested ? line.requested : line.quantity) = goodsAndQuantity[i].second;
            line.price = QStringLiteral("3.5");
            line.supplier = QStringLiteral("华东五金");
            line.supplierId = QStringLiteral("S1");
        }
        return document;
    }

    // Builds a new service for each call, so publishing and posting a write-off share nothing but
    // what the database holds, as two separate visits to the window would.
    warehouse::ApprovalDocuments writeOffs()
    {
        return warehouse::ApprovalDocuments(
            db(), warehouse::approvalType(warehouse::DocKind::WriteOff), accounts::OrdinaryRights);
    }
    warehouse::ApprovalDocuments purchases()
    {
        return warehouse::ApprovalDocuments(
            db(), warehouse::approvalType(warehouse::DocKind::PurchaseRequest), accounts::OrdinaryRights);
    }

    // First half of a requisition: the quantity goes into the requested box and the document is
    // stored with the given approval. No stock moves yet; that takes postRequisition under the
    // same number.
    QString publishRequisition(const QString& number, qint64 warehouseId, const QDate& date,
        const std::vector<std::pair<QString, QString>>& goods, Approval approval = Approval::Granted)
    {
        DocumentInput document = approvalDocument(number, warehouseId, date, goods, true);
        return refusalOf([&] {
            warehouse::ApprovalDocuments(
                db(), warehouse::approvalType(warehouse::DocKind::Requisition), accounts::OrdinaryRights)
                .publish(document, approval, false, date);
        });
    }
    // Second half of a requisition. The quantities now go into the handed-out box, and the posting
    // day is both the document's date and the day given to post. LL01, for instance, is published
    // on 28 December and handed out on the 29th.
    QString postRequisition(const QString& number, qint64 warehouseId, const QDate& postingDay,
        const std::vector<std::pair<QString, QString>>& goods)
    {
        DocumentInput document = approvalDocument(number, warehouseId, postingDay, goods, false);
        // Ties the newly built document to the lines saved when it was published, so
        // publishRequisition must have run for this number before.
        document.storedRows = storedRowsOf(db(), QStringLiteral("领料单"), number);
        return refusalOf([&] {
            warehouse::ApprovalDocuments(
                db(), warehouse::approvalType(warehouse::DocKind::Requisition), accounts::OrdinaryRights)
                .post(document, postingDay);
        });
    }

    // A write-off has a single quantity box, read both here and in postWriteOff, hence `false` for
    // the requested box. With `reopened` the document carries its stored rows, so the second
    // publish of BS02 changes the line already saved: the stored list later shows BS02 once, not
    // twice.
    QString publishWriteOff(const QString& number, qint64 warehouseId, const QDate& date,
        const std::vector<std::pair<QString, QString>>& goods, Approval approval = Approval::Granted,
        bool reopened = false)
    {
        DocumentInput document = approvalDocument(number, warehouseId, date, goods, false);
        if (reopened)
            document.storedRows = storedRowsOf(db(), QStringLiteral("报损单"), number);
        return refusalOf([&] { writeOffs().publish(document, approval, reopened, date); });
    }
    // The date given here is the document's own as well as the posting day. That lets a write-off
    // be posted late in the sequence and still belong to an earlier date, as BS01 does.
    QString postWriteOff(const QString& number, qint64 warehouseId, const QDate& date,
        const std::vector<std::pair<QString, QString>>& goods)
    {
        DocumentInput document = approvalDocument(number, warehouseId, date, goods, false);
        document.storedRows = storedRowsOf(db(), QStringLiteral("报损单"), number);
        return refusalOf([&] { writeOffs().post(document, date); });
    }

    // Stores a purchase request with its quantity in the requested box. Like a requisition it
    // leaves the stock alone until postPurchase receives it.
    QString publishPurchase(const QString& number, qint64 warehouseId, const QDate& date,
        const std::vector<std::pair<QString, QString>>& goods, Approval approval = Approval::Granted)
    {
        DocumentInput document = approvalDocument(number, warehouseId, date, goods, true);
        return refusalOf([&] { purchases().publish(document, approval, false, date); });
    }
    // Receives a published purchase request: the quantity goes into the received box, and the
    // stored rows are looked up by number, so the request must have been published first.
    QString postPurchase(const QString& number, qint64 warehouseId, const QDate& postingDay,
        const std::vector<std::pair<QString, QString>>& goods)
    {
        DocumentInput document = approvalDocument(number, warehouseId, postingDay, goods, false);
        document.storedRows = storedRowsOf(db(), QStringLiteral("请购单"), number);
        return refusalOf([&] { purchases().post(document, postingDay); });
    }

    // Cancels the lines of a stored document from the document page, one line key at a time.
    QString cancel(const QString& table, const QString& number)
    {
        QStringList messages;
        // The table name is put into the SQL text because a table cannot be a bound parameter; the
        // number is bound. The keys are read to the end before the first cancellation, so no row
        // changes while the query is still walking the table.
        db::Statement keys
            = db().prepare(QStringLiteral("SELECT rowid FROM %1 WHERE 单据编号 = ? ORDER BY rowid").arg(table));
        keys.bind(1, number);
        std::vector<qint64> rows;
        while (keys.step())
            rows.push_back(keys.columnInt64(0));
        // Each line gives its message, or "-" when there is none, and they are joined by "|". A
        // one-line document therefore yields exactly one message. A number with no rows yields an
        // empty text, which matches no expected outcome, so a mistyped number fails the step.
        for (qint64 row : rows)
            messages << warehouse::cancelDocumentLine(db(), table, row).value_or(QStringLiteral("-"));
        return messages.join(QLatin1Char('|'));
    }

    // Runs the steps strictly in array order. Later steps need the stock and the stored documents
    // left by earlier ones, so inserting, removing or moving a step changes the expected figures
    // in the test as well.
    void runEveryDocumentKind()
    {
        const QString G1 = QStringLiteral("G1"), G2 = QStringLiteral("G2"), A01 = QStringLiteral("A01");
        struct Step {
            const char* name;
            std::function<QString()> run;
            // The default lets a step that should succeed give just its name and its action;
            // refusals and cancellations add the message they expect.
            QString outcome = Accepted;
        };
        // The lambdas capture the goods codes by reference. That holds because they are run by the
        // loop below, before this function returns.
        const Step steps[] = {
            { "goods-in last year",
                [&] {
                    return saveOneStep(OneStepKind::GoodsIn, QStringLiteral("RK01"), QDate(2025, 11, 3),
                        { oneStepLine(G1, QStringLiteral("100")), oneStepLine(G2, QStringLiteral("40")),
                            oneStepLine(A01, QStringLiteral("30")) });
                } },
            { "goods-in into W2",
                [&] {
                    // The final 2 is the header's warehouse; the line itself names none.
                    return saveOneStep(OneStepKind::GoodsIn, QStringLiteral("RK02"), QDate(2025, 12, 10),
                        { oneStepLine(G1, QStringLiteral("5")) }, 2);
                } },
            { "transfer last year",
                [&] {
                    // The two numbers on a transfer line are the source and the target warehouse,
                    // so 10 G1 leave W1 (100 to 90) and reach W2 (5 to 15).
                    return saveOneStep(OneStepKind::Transfer, QStringLiteral("DB01"), QDate(2025, 12, 15),
                        { oneStepLine(G1, QStringLiteral("10"), 1, 2) });
                } },
            { "purchase QG01",
                [&] {
                    return publishPurchase(
                        QStringLiteral("QG01"), 1, QDate(2025, 12, 18), { { G2, QStringLiteral("12.5") } });
                } },
            { "purchase QG01 received",
                [&] {
                    return postPurchase(
                        QStringLiteral("QG01"), 1, QDate(2025, 12, 20), { { G2, QStringLiteral("12.5") } });
                } },
            { "requisition LL01",
                [&] {
                    return publishRequisition(
                        QStringLiteral("LL01"), 1, QDate(2025, 12, 28), { { G1, QStringLiteral("20") } });
                } },
            { "requisition LL01 handed out",
                [&] {
                    return postRequisition(
                        QStringLiteral("LL01"), 1, QDate(2025, 12, 29), { { G1, QStringLiteral("20") } });
                } },
            { "write-off BS01 approved last year",
                [&] {
                    // Approved only, so A01 in W1 stays at 30 until the posting step further down.
                    return publishWriteOff(
                        QStringLiteral("BS01"), 1, QDate(2025, 12, 30), { { A01, QStringLiteral("2") } });
                } },
            { "lend-out on the start date",
                [&] {
                    // Dated exactly on the earliest start the test asks for. The start day belongs
                    // to the opening, so these 5 are already taken off in the 23 expected there.
                    return saveOneStep(OneStepKind::LendOut, QStringLiteral("JC01"), QDate(2026, 1, 1),
                        { oneStepLine(A01, QStringLiteral("5"), 1) });
                } },
            { "borrow-in into W2",
                [&] {
                    return saveOneStep(OneStepKind::BorrowIn, QStringLiteral("JR01"), QDate(2026, 1, 2),
                        { oneStepLine(A01, QStringLiteral("7"), 2) });
                } },
            { "transfer both ways",
                [&] {
                    // One document moves goods in both directions, so the warehouses have to be
                    // read line by line. A01 goes from 25 to 28 in W1 and from 7 to 4 in W2.
                    return saveOneStep(OneStepKind::Transfer, QStringLiteral("DB02"), QDate(2026, 2, 10),
                        { oneStepLine(G1, QStringLiteral("15"), 1, 2), oneStepLine(G2, QStringLiteral("2.5"), 1, 2),
                            oneStepLine(A01, QStringLiteral("3"), 2, 1) });
                } },
            { "transfer above the stock is refused",
                [&] {
                    // Comes after DB02 on purpose of the figure in the message: W1 holds 52.5 -
                    // 2.5 = 50 G2 by now. The refused transfer must leave that 50 as it is, since
                    // the later return of 3 is expected to end at 47.
                    return saveOneStep(OneStepKind::Transfer, QStringLiteral("DB03"), QDate(2026, 2, 11),
                        { oneStepLine(G2, QStringLiteral("1000"), 1, 2) });
                },
                QStringLiteral("货物编号：G2 调拔失败,不能调拔1000,原仓库库存剩余量为 50") },
            { "requisition LL02",
                [&] {
                    return publishRequisition(QStringLiteral("LL02"), 1, QDate(2026, 3, 5),
                        { { G1, QStringLiteral("8") }, { G2, QStringLiteral("1") } });
                } },
            { "requisition LL02 handed out, G2 none",
                [&] {
                    // A quantity of "0" posts the G2 line without moving stock. The requisition
                    // line is still expected as posted, but no goods-out line for it.
                    return postRequisition(QStringLiteral("LL02"), 1, QDate(2026, 3, 9),
                        { { G1, QStringLiteral("8") }, { G2, QStringLiteral("0") } });
                } },
            { "requisition LL03 pending",
                [&] {
                    return publishRequisition(QStringLiteral("LL03"), 1, QDate(2026, 3, 10),
                        { { G1, QStringLiteral("30") } }, Approval::Pending);
                } },
            { "requisition LL04 approved, never handed out",
                [&] {
                    return publishRequisition(
                        QStringLiteral("LL04"), 1, QDate(2026, 3, 10), { { G2, QStringLiteral("5") } });
                } },
            { "requisition LL05",
                [&] {
                    return publishRequisition(
                        QStringLiteral("LL05"), 2, QDate(2026, 3, 10), { { G1, QStringLiteral("3") } });
                } },
            { "requisition LL05 cancelled", [&] { return cancel(QStringLiteral("领料单"), QStringLiteral("LL05")); },
                QStringLiteral("单据编号：LL05 已取消此领料业务成功。") },
            { "write-off BS02 pending",
                [&] {
                    return publishWriteOff(QStringLiteral("BS02"), 2, QDate(2026, 3, 20),
                        { { G1, QStringLiteral("1.5") } }, Approval::Pending);
                } },
            { "write-off BS02 re-opened and approved",
                [&] {
                    // The same number is published a second time, now granted and with `reopened`
                    // set; without its stored rows it would not be tied to the pending document
                    // saved just before.
                    return publishWriteOff(QStringLiteral("BS02"), 2, QDate(2026, 3, 20),
                        { { G1, QStringLiteral("1.5") } }, Approval::Granted, true);
                } },
            { "write-off BS02 posted",
                [&] {
                    return postWriteOff(
                        QStringLiteral("BS02"), 2, QDate(2026, 3, 20), { { G1, QStringLiteral("1.5") } });
                } },
            { "write-off BS01 posted this year",
                [&] {
                    // Runs after the March documents but keeps the date 2025-12-30. The stock
                    // falls now, from 28 to 26, while the balance sheet places the 2 before 1
                    // January, so the opening is 30 - 5 - 2 = 23 rather than 25.
                    return postWriteOff(
                        QStringLiteral("BS01"), 1, QDate(2025, 12, 30), { { A01, QStringLiteral("2") } });
                } },
            { "write-off BS03 approved, never posted",
                [&] {
                    return publishWriteOff(
                        QStringLiteral("BS03"), 1, QDate(2026, 3, 21), { { G2, QStringLiteral("4") } });
                } },
            { "write-off BS04 pending",
                [&] {
                    return publishWriteOff(QStringLiteral("BS04"), 1, QDate(2026, 3, 21),
                        { { G1, QStringLiteral("6") } }, Approval::Pending);
                } },
            { "write-off BS05",
                [&] {
                    return publishWriteOff(
                        QStringLiteral("BS05"), 2, QDate(2026, 3, 21), { { A01, QStringLiteral("1") } });
                } },
            { "write-off BS05 cancelled", [&] { return cancel(QStringLiteral("报损单"), QStringLiteral("BS05")); },
                QStringLiteral("单据编号：BS05 已取消此报损业务成功。") },
            { "purchase QG02",
                [&] {
                    return publishPurchase(
                        QStringLiteral("QG02"), 2, QDate(2026, 3, 25), { { A01, QStringLiteral("20") } });
                } },
            { "purchase QG02 received",
                [&] {
                    return postPurchase(
                        QStringLiteral("QG02"), 2, QDate(2026, 4, 1), { { A01, QStringLiteral("20") } });
                } },
            { "purchase QG03 pending",
                [&] {
                    return publishPurchase(QStringLiteral("QG03"), 1, QDate(2026, 4, 2),
                        { { G1, QStringLiteral("50") } }, Approval::Pending);
                } },
            { "purchase QG04 approved, never received",
                [&] {
                    return publishPurchase(
                        QStringLiteral("QG04"), 2, QDate(2026, 4, 2), { { G2, QStringLiteral("10") } });
                } },
            { "purchase QG05",
                [&] {
                    return publishPurchase(
                        QStringLiteral("QG05"), 1, QDate(2026, 4, 2), { { A01, QStringLiteral("9") } });
                } },
            { "purchase QG05 cancelled", [&] { return cancel(QStringLiteral("请购单"), QStringLiteral("QG05")); },
                QStringLiteral("单据编号：QG05 已取消此请购业务成功。") },
            { "return",
                [&] {
                    return saveOneStep(OneStepKind::Return, QStringLiteral("TK01"), QDate(2026, 5, 20),
                        { oneStepLine(G2, QStringLiteral("3")) });
                } },
            { "lend-out today",
                [&] {
                    // Dated on the last day of the period, which must still count: W2 goes from
                    // 28.5 to 26.5.
                    return saveOneStep(OneStepKind::LendOut, QStringLiteral("JC02"), Today,
                        { oneStepLine(G1, QStringLiteral("2"), 2) });
                } },
            { "goods-in today, its code typed in small letters",
                [&] {
                    // The small-letter code must reach the same good as G1, in the stock and in
                    // the sheet's sums: 47 + 4 = 51. Treated as another good, it would leave G1 at
                    // 47.
                    return saveOneStep(OneStepKind::GoodsIn, QStringLiteral("RK03"), Today,
                        { oneStepLine(QStringLiteral("g1"), QStringLiteral("4")) });
                } },
            { "return of all W2 holds",
                [&] {
                    // Takes exactly the 2.5 that DB02 brought, after which the pair is expected to
                    // have no stock row at all, not a row holding 0.
                    return saveOneStep(OneStepKind::Return, QStringLiteral("TK02"), Today,
                        { oneStepLine(G2, QStringLiteral("2.5")) }, 2);
                } },
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            // EXPECT rather than ASSERT, so the remaining steps still run and each mismatch is
            // reported under its step's name.
            EXPECT_EQ(step.run(), step.outcome);
        }
    }

    // Only computes the plan and never applies its writes, so repeated calls with different starts
    // read the same unchanged database.
    warehouse::BalancePlan balance(qint64 warehouseId, const QDate& start)
    {
        warehouse::BalanceRequest request;
        request.warehouseId = warehouseId;
        request.start = start;
        // The end equals today because the stock has no history: it can be compared only with a
        // sheet that runs up to the present day.
        request.end = Today;
        request.today = Today;
        request.mode = warehouse::BalanceMode::EndDate;
        request.goods = warehouse::allBalanceGoods(db());
        return warehouse::computeBalance(db(), request);
    }
};

TEST_F(BalanceAgainstStockTest, EndOfTodayEqualsTheStockOfEveryGoodsInEveryWarehouse)
{
    runEveryDocumentKind();
    // The figures below assume each step went as planned. Stopping here keeps one failed step from
    // causing a string of misleading mismatches.
    if (HasFailure())
        return;

    // What was left pending, approved or cancelled is stored, in its own status.
    EXPECT_EQ(storedLines(db(), QStringLiteral("报损单")),
        (QStringList { QStringLiteral("A01 2 已审核"), QStringLiteral("G1 1.5 已审核"),
            QStringLiteral("G2 4 已批准/未审核"), QStringLiteral("G1 6 待批准"), QStringLiteral("A01 1 已取消") }));
    // The quantity shown is the requested one: LL02 lists G2 as 1 although 0 was handed out.
    EXPECT_EQ(storedLines(db(), QStringLiteral("领料单")),
        (QStringList { QStringLiteral("G1 20 已审核"), QStringLiteral("G1 8 已审核"), QStringLiteral("G2 1 已审核"),
            QStringLiteral("G1 30 待批准"), QStringLiteral("G2 5 已批准/未审核"), QStringLiteral("G1 3 已取消") }));
    EXPECT_EQ(storedLines(db(), QStringLiteral("请购单")),
        (QStringList { QStringLiteral("G2 12.5 已审核"), QStringLiteral("A01 20 已审核"),
            QStringLiteral("G1 50 待批准"), QStringLiteral("G2 10 已批准/未审核"), QStringLiteral("A01 9 已取消") }));
    // Only posted requisitions reach the goods-out table: LL01 and the G1 line of LL02. The G2
    // line handed out as 0 must leave no entry.
    EXPECT_EQ(storedLines(db(), QStringLiteral("出库单")),
        (QStringList { QStringLiteral("G1 20 已审核"), QStringLiteral("G1 8 已审核") }));

    struct Expected {
        qint64 warehouse;
        const char* goods;
        const char* opening; // on 1 January: every document up to and including that day
        const char* stock; // "none": the pair has no stock row
    };
    // For W1 G1 the opening is 100 - 10 - 20 = 70 and the stock 70 - 15 - 8 + 4 = 51. For W2 G1
    // they are 5 + 10 = 15 and 15 + 15 - 1.5 - 2 = 26.5.
    const Expected expected[] = {
        { 1, "A01", "23", "26" },
        { 1, "G1", "70", "51" },
        { 1, "G2", "52.5", "47" },
        { 2, "A01", "0", "24" },
        { 2, "G1", "15", "26.5" },
        { 2, "G2", "0", "none" },
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(QStringLiteral("W%1 %2").arg(e.warehouse).arg(QString::fromUtf8(e.goods)).toStdString());
        // Checks the stock against hand-worked figures first, so the comparison with the sheet
        // below cannot pass merely because both sides are wrong in the same way.
        EXPECT_EQ(stockOf(db(), QString::fromUtf8(e.goods), e.warehouse), QString::fromUtf8(e.stock));
    }

    // Whatever the start, the opening takes every document up to it and the period the rest, so
    // the end of today is the stock as stored.
    for (const QDate& start : { QDate(2026, 1, 1), QDate(2026, 3, 9), Today }) {
        for (qint64 warehouseId : { 1, 2 }) {
            SCOPED_TRACE(QStringLiteral("W%1 from %2").arg(warehouseId).arg(start.toString(Qt::ISODate)).toStdString());
            const warehouse::BalancePlan plan = balance(warehouseId, start);
            // One column per good, even where the warehouse has no stock row, as with G2 in W2.
            ASSERT_EQ(plan.columns.size(), 3u);
            for (const warehouse::BalanceColumn& column : plan.columns) {
                SCOPED_TRACE(column.code.toStdString());
                const QString stock = stockOf(db(), column.code, warehouseId);
                // A missing stock row and a computed 0 mean the same amount, so "none" is compared
                // as "0".
                EXPECT_EQ(column.computed.toString(), stock == QStringLiteral("none") ? QStringLiteral("0") : stock);
                // The hand-worked openings hold for a start on 1 January only. For the two later
                // starts just the end figure is checked.
                if (start == QDate(2026, 1, 1)) {
                    const auto row = std::find_if(std::begin(expected), std::end(expected), [&](const Expected& e) {
                        return e.warehouse == warehouseId && column.code == QString::fromUtf8(e.goods);
                    });
                    // Must stop the test, not just record a failure, because the next line reads
                    // through `row`.
                    ASSERT_NE(row, std::end(expected));
                    EXPECT_EQ(column.opening.toString(), QString::fromUtf8(row->opening));
                }
            }
        }
    }
}

} // namespace
