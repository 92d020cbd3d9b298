// The purchase request window (新增请购单): from the toolbar to goods in, asking for the approver.
#include "warehouse/pages/frmMain.h"
#include "warehouse/windows/DocumentPrintCheck.h"
#include "warehouse/windows/DocumentWindowFixture.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace warehousetest;
using warehouse::DocKind;
using warehouse::DocState;
using warehouse::DocumentWindow;

// Follows purchase requests through the database: published as new, read back with storedDocument,
// then opened again as approved or pending. What one window stores is the input of the next, so
// the stages in a test have to run in order. Answers to prompts, message boxes and pickers are
// queued before the click that needs them, and the checks read the window, the recorded dialogs
// and the tables. The supplier added during set-up is what the goods-in stage picks.
class PurchaseRequestWindowTest : public DocumentWindowFixture {
protected:
    void SetUp() override
    {
        DocumentWindowFixture::SetUp();
        addSupplier(db(), QStringLiteral("S1"), QStringLiteral("华联"));
    }
};

TEST_F(PurchaseRequestWindowTest, FromTheToolbarToTheGoodsInDocument)
{
    // Stock 60 against a maximum of 100 leaves room for 40, so a request for 41 is refused and one
    // for 40 is the largest that passes.
    setStock(db(), QStringLiteral("G1"), QStringLiteral("60"));
    setMaximum(db(), QStringLiteral("G1"), QStringLiteral("100"));
    frmMain main(session(), testsupport::program().documentColour, testsupport::program().documentFields);
    main.Form_Load(QDate(2026, 3, 5));
    openFromToolbar(main.Image2, [&](DocumentWindow& window) {
        DocumentWindow* w = &window;
        EXPECT_EQ(w->Label2->text(), QStringLiteral("请  购  单"));
        // QG, the date 2026-03-05 given to Form_Load, then 01 as the first number of that day.
        EXPECT_EQ(w->编号->text(), QStringLiteral("QG2026030501"));
        EXPECT_FALSE(w->postButton->isEnabled());
        fillNew(*w, { QStringLiteral("41") });
        w->publishButton->click();
        EXPECT_EQ(
            dialogs.messages.back().text, QStringLiteral("货物编号：G1 请购失败,不能申请数量 41,剩余最高限量为40"));
        EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::None);
        w->申请数量[0]->setText(QStringLiteral("40"));
        // Press 0 approves the request at once; the Cancel queued next declines the offer to
        // print.
        promptPresses = { 0 };
        dialogs.answer(ui::Answer::Cancel);
        w->publishButton->click();
        EXPECT_FALSE(w->publishButton->isEnabled());
        EXPECT_TRUE(w->申请数量[0]->isReadOnly());
    });
    // Exactly one prompt although 发布 was clicked twice: the refused 41 never got as far as asking
    // for approval.
    EXPECT_EQ(prompts, QStringList { QStringLiteral("新货物申请请购，请批准！") });
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("新增申请请购单发布成功！是否打印单据？"));
    // Quantities are stored multiplied by 10000, so 40 reads back as 400000.
    EXPECT_EQ(tableRows(db(),
                  QStringLiteral("SELECT 货物编号, 申请数量, 经办人编号, 批准人, 仓库编号, 定单状况 FROM 请购单")),
        QStringList { QStringLiteral("G1|400000|H1|王五|1|已批准/未审核") });

    // Re-opened as approved: the received quantity and supplier typed, posted, the goods-in opened.
    const warehouse::StoredDocument document = storedDocument(DocKind::PurchaseRequest, QStringLiteral("QG2026030501"));
    // Held here as a shared pointer so the job files can still be read after the window has
    // closed.
    auto printers = std::make_shared<report::PdfPrinterSource>(home(), QStringList { QStringLiteral("PDF") });
    report::setPrinterSource(printers);
    // Four days after the request, so the checks can tell the posting date from the request date:
    // the goods-in number, its day box and 入库时间 must all carry the 9th.
    warehouse::setDocumentToday([] { return QDate(2026, 3, 9); });
    promptPresses = { 0 };
    open(
        DocKind::PurchaseRequest, DocState::Approved,
        [&](DocumentWindow& w) {
            type(w.数量[0], QStringLiteral("40"));
            w.postButton->click();
            EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("货物编号：G1 请选择供应商!"));
            // The refusal also moves the focus to the box that has to be filled.
            EXPECT_EQ(w.focusWidget(), w.供应商[0]);
            picks.chooseListRow(0);
            click(w.供应商[0]);
            w.postButton->click();
            // The same window turns into the goods-in document after press 0, with a new title and
            // number; it can be printed but no longer posted or edited.
            EXPECT_EQ(w.Label2->text(), QStringLiteral("入  库  单"));
            EXPECT_EQ(w.编号->text(), QStringLiteral("RK2026030901"));
            EXPECT_EQ(w.日->text(), QStringLiteral("9"));
            EXPECT_TRUE(w.printButton->isVisible());
            EXPECT_FALSE(w.postButton->isVisible());
            EXPECT_FALSE(w.Label20->isVisible());
            EXPECT_TRUE(w.数量[0]->isReadOnly());
            testsupport::saveScreen(&w, QStringLiteral("新增请购单_入库单"));
            w.printButton->click();
        },
        &document);
    EXPECT_EQ(prompts.back(), QStringLiteral("该请购单所有申请货物已审核成功！"));
    // 60 in stock plus the 40 received.
    EXPECT_EQ(stockOf(db()), QStringLiteral("100"));
    EXPECT_EQ(
        tableRows(db(),
            QStringLiteral("SELECT 编号, 单据编号, 入库数量, 供应商编号, 送料人, 入库时间, 定单状况 FROM 入库单")),
        QStringList { QStringLiteral("1|RK2026030901|400000|S1|王五|2026-03-09|已审核") });
    EXPECT_EQ(storedLines(db(), QStringLiteral("请购单")), QStringList { QStringLiteral("G1 40 已审核") });
    EXPECT_EQ(
        testsupport::program().documentFields.of(warehouse::approvalType(DocKind::PurchaseRequest)).PostedDocNumber,
        QStringLiteral("RK2026030901"));
    // The single job comes from the print button on the goods-in document. The assertion also
    // guards the front() calls that follow.
    ASSERT_EQ(printers->jobFiles().size(), 1u);
    EXPECT_EQ(pdfPages(printers->jobFiles().front()), 1);
    EXPECT_FALSE(pdfPicture(printers->jobFiles().front(), home()).isNull());
}

TEST_F(PurchaseRequestWindowTest, TheApproverIsAskedForAfterTheAnswerOnANewRequestAndBeforeTheChecksOnAPendingOne)
{
    open(DocKind::PurchaseRequest, DocState::New, [&](DocumentWindow& w) {
        // With false as the last argument the form is filled without an approver, which the second
        // click below runs into.
        fillNew(w, { QStringLiteral("4") }, false);
        // Closing the prompt stores nothing and keeps 发布 usable.
        promptPresses = { -1 };
        w.publishButton->click();
        EXPECT_TRUE(w.publishButton->isEnabled());
        // Approving needs an approver, so this answer is refused after the prompt and the table
        // stays empty. Press 1 further down stores the request as 待批准, and that works with the
        // approver left blank.
        promptPresses = { 0 };
        w.publishButton->click();
        EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("请填写批准人!"));
        EXPECT_TRUE(w.publishButton->isEnabled());
        EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM 请购单")), 0);
        promptPresses = { 1 };
        dialogs.answer(ui::Answer::Cancel);
        w.publishButton->click();
        EXPECT_FALSE(w.publishButton->isEnabled());
    });
    EXPECT_EQ(prompts.size(), 3);
    EXPECT_EQ(tableRows(db(), QStringLiteral("SELECT 定单状况, 批准人 FROM 请购单")),
        QStringList { QStringLiteral("待批准|") });

    // Re-opened as pending: only the approver can be typed, and 发布 wants it before anything else.
    warehouse::StoredDocument document = storedDocument(DocKind::PurchaseRequest, QStringLiteral("QG2026030501"));
    document.approver.clear();
    // Both the approver and the quantity are now wrong, so the first message shows which check
    // runs first.
    document.lines[0].quantity = QStringLiteral("x");
    promptPresses = { 0 };
    dialogs.answer(ui::Answer::Cancel);
    open(
        DocKind::PurchaseRequest, DocState::Pending,
        [&](DocumentWindow& w) {
            EXPECT_TRUE(w.申请数量[0]->isReadOnly());
            EXPECT_FALSE(w.客户->isReadOnly());
            w.publishButton->click();
            EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("请填写批准人!"));
            // Still the three prompts of the new request: a pending one without an approver is
            // refused before its prompt appears.
            EXPECT_EQ(prompts.size(), 3);
            picks.chooseListRow(1);
            click(w.客户);
            w.publishButton->click();
            EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("货物编号：G1 请填写数值类型!"));
            // Read-only blocks typing, not setText, so the test can repair the quantity in a
            // locked box.
            w.申请数量[0]->setText(QStringLiteral("4"));
            w.publishButton->click();
            EXPECT_FALSE(w.publishButton->isEnabled());
        },
        &document);
    // One row, as before: approving the pending request updates it and fills in the approver
    // instead of adding a second row.
    EXPECT_EQ(tableRows(db(), QStringLiteral("SELECT 定单状况, 批准人 FROM 请购单")),
        QStringList { QStringLiteral("已批准/未审核|王五") });
}

} // namespace
