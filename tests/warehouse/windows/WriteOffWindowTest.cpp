// The write-off window (新增报损单): from the toolbar to posting, approval later, refusals and failures.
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

// Drives the write-off window through its buttons against a real database and compares dialogs,
// stored rows and stock after each step. A write-off is published as approved or pending, a
// pending one can be approved later, and only posting takes the quantity out of stock. Each case
// sets the stock first, queues the answers to the approval prompt and the message box before the
// click that raises them, and reopens a stored document by its number. The callbacks given to the
// open helpers act on the window while it is shown; what was stored is checked after they return.
class WriteOffWindowTest : public DocumentWindowFixture { };

TEST_F(WriteOffWindowTest, FromTheToolbarToThePostedWriteOff)
{
    setStock(db(), QStringLiteral("G1"), QStringLiteral("10"));
    frmMain main(session(), testsupport::program().documentColour, testsupport::program().documentFields);
    main.Form_Load(QDate(2026, 3, 5));
    openFromToolbar(main.asPopup17, [&](DocumentWindow& window) {
        DocumentWindow* w = &window;
        EXPECT_EQ(w->Label2->text(), QStringLiteral("报  损  单"));
        // The number is BS, the load date and a two-digit counter: 2026-03-05 and 01 give
        // BS2026030501.
        EXPECT_EQ(w->编号->text(), QStringLiteral("BS2026030501"));
        EXPECT_FALSE(w->postButton->isEnabled());
        fillNew(*w, { QStringLiteral("5") });
        // Closing the prompt without an answer stores nothing and keeps 发布 usable.
        promptPresses = { -1 };
        w->publishButton->click();
        EXPECT_TRUE(w->publishButton->isEnabled());
        EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM 报损单")), 0);
        // Press 0 approves the write-off at once; press 1, used in the next case, leaves it
        // pending.
        promptPresses = { 0 };
        // Declines the offer to print that follows a successful publish, so no printer is needed
        // yet.
        dialogs.answer(ui::Answer::Cancel);
        w->publishButton->click();
        EXPECT_FALSE(w->publishButton->isEnabled());
        EXPECT_FALSE(w->postButton->isEnabled());
        EXPECT_TRUE(w->数量[0]->isReadOnly());
        EXPECT_EQ(w->单价[0]->text(), QStringLiteral("0"));
    });
    // Both publish clicks raised the approval prompt, the one closed without an answer included.
    EXPECT_EQ(
        prompts, (QStringList { QStringLiteral("货物申请报损，请批准！"), QStringLiteral("货物申请报损，请批准！") }));
    // A single message proves that the unanswered prompt ended without any message box. The
    // assertion also guards the indexing below.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("新增申请报损单发布成功！是否打印单据？"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::OkCancel);
    // Reads the raw column, where quantities are kept in ten-thousandths: the typed 5 is stored as
    // 50000.
    EXPECT_EQ(tableRows(db(), QStringLiteral("SELECT 货物编号, 报损数量, 经办人编号, 仓库编号, 定单状况 FROM 报损单")),
        QStringList { QStringLiteral("G1|50000|H1|1|已批准/未审核") });

    // Re-opened as approved and posted: the message, then the window closes.
    const warehouse::StoredDocument document = storedDocument(DocKind::WriteOff, QStringLiteral("BS2026030501"));
    open(
        DocKind::WriteOff, DocState::Approved,
        [&](DocumentWindow& w) {
            w.postButton->click();
            EXPECT_FALSE(w.isVisible());
            EXPECT_EQ(w.Text1->text(), QStringLiteral("车间"));
        },
        &document);
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("报损单入账成功!"));
    EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("新报损单窗口"));
    EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::Information);
    // Posting took the 5 written off from the stock of 10.
    EXPECT_EQ(stockOf(db()), QStringLiteral("5"));
    EXPECT_EQ(storedLines(db(), QStringLiteral("报损单")), QStringList { QStringLiteral("G1 5 已审核") });

    // Shown again as posted, and printed.
    auto printers = std::make_shared<report::PdfPrinterSource>(home(), QStringList { QStringLiteral("PDF") });
    report::setPrinterSource(printers);
    open(
        DocKind::WriteOff, DocState::Posted,
        [&](DocumentWindow& w) {
            EXPECT_TRUE(w.数量[0]->isReadOnly());
            testsupport::saveScreen(&w, QStringLiteral("新增报损单_已审核"));
            w.printButton->click();
        },
        &document);
    // Must stop the case when there is no job, because the lines below take the first file of the
    // list.
    ASSERT_EQ(printers->jobFiles().size(), 1u);
    EXPECT_EQ(pdfPages(printers->jobFiles().front()), 1);
    EXPECT_FALSE(pdfPicture(printers->jobFiles().front(), home()).isNull());
}

TEST_F(WriteOffWindowTest, APendingWriteOffIsApprovedLaterAndRefusalsNameTheirBox)
{
    setStock(db(), QStringLiteral("G1"), QStringLiteral("5"));
    open(DocKind::WriteOff, DocState::New, [&](DocumentWindow& w) {
        w.publishButton->click();
        EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("请填写经办人!"));
        EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::Information);
        // Two lines of the same goods G1, the second without a quantity, so the refusal has to
        // pick out the second box.
        fillNew(w, { QStringLiteral("4"), QString() });
        w.publishButton->click();
        EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("货物编号：G1 请填写数量!"));
        // focusWidget gives the child that last took the focus within this window, so the check
        // does not depend on the window being active on the desktop.
        EXPECT_EQ(w.focusWidget(), w.数量[1]);
        type(w.数量[1], QStringLiteral("4"));
        w.publishButton->click();
        // Lines of the same goods draw on one stock: of 5, the first line uses 4, which leaves 1
        // for the second, so its 4 is refused.
        EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("货物编号：G1 报损失败,不能报损4,库存剩余量为1"));
        EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::None);
        // 4 + 1 uses up the stock of 5 exactly, which is still allowed.
        w.数量[1]->setText(QStringLiteral("1"));
        // 待批准 stores; a print that fails says nothing.
        promptPresses = { 1 };
        dialogs.answer(ui::Answer::Ok);
        const size_t before = dialogs.messages.size();
        w.publishButton->click();
        // The one new message is the offer to print, answered with Ok; a failed print would
        // otherwise add a second.
        EXPECT_EQ(dialogs.messages.size(), before + 1);
        EXPECT_FALSE(w.publishButton->isEnabled());
    });
    EXPECT_EQ(storedLines(db(), QStringLiteral("报损单")),
        (QStringList { QStringLiteral("G1 4 待批准"), QStringLiteral("G1 1 待批准") }));

    // Re-opened as pending: every box locked, 发布 changes the status only.
    const warehouse::StoredDocument document = storedDocument(DocKind::WriteOff, QStringLiteral("BS2026030501"));
    // Approves the pending write-off this time, and the Cancel below declines printing again.
    promptPresses = { 0 };
    dialogs.answer(ui::Answer::Cancel);
    open(
        DocKind::WriteOff, DocState::Pending,
        [&](DocumentWindow& w) {
            EXPECT_TRUE(w.数量[0]->isReadOnly());
            EXPECT_TRUE(w.存放仓库->isReadOnly());
            w.publishButton->click();
            EXPECT_FALSE(w.publishButton->isEnabled());
        },
        &document);
    EXPECT_EQ(storedLines(db(), QStringLiteral("报损单")),
        (QStringList { QStringLiteral("G1 4 已批准/未审核"), QStringLiteral("G1 1 已批准/未审核") }));
    // Approval leaves the stock alone, even though both lines together would use all of it.
    EXPECT_EQ(stockOf(db()), QStringLiteral("5"));
}

TEST_F(WriteOffWindowTest, AFailingPostingShowsTheEngineErrorAndChangesNothing)
{
    setStock(db(), QStringLiteral("G1"), QStringLiteral("10"));
    storeWriteOffLine(db(), QStringLiteral("G1"), QStringLiteral("5"), warehouse::StatusApproved);
    // The trigger fires on updates only, so rows can still be inserted, but the status change that
    // posting makes is aborted with the text "refused".
    db().execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON 报损单 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const warehouse::StoredDocument document = storedDocument(DocKind::WriteOff, QStringLiteral("BS01"));
    open(
        DocKind::WriteOff, DocState::Approved,
        [&](DocumentWindow& w) {
            w.postButton->click();
            EXPECT_TRUE(w.isVisible());
            // The button stays usable, so the user can try the posting again.
            EXPECT_TRUE(w.postButton->isEnabled());
        },
        &document);
    EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("提示"));
    // The engine's own text, here the one raised by the trigger, follows the name of the failing
    // step.
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("SQLitePostWriteOff：refused"));
    // Stock and status must both be as before: a stock of 5 here would mean goods were taken for a
    // write-off that is not posted.
    EXPECT_EQ(stockOf(db()), QStringLiteral("10"));
    EXPECT_EQ(storedLines(db(), QStringLiteral("报损单")), QStringList { QStringLiteral("G1 5 已批准/未审核") });
}

TEST_F(WriteOffWindowTest, AnApprovedWriteOffOpensLockedAndSaysPostedOnlyWhenItWas)
{
    setStock(db(), QStringLiteral("G1"), QStringLiteral("10"));
    storeWriteOffLine(db(), QStringLiteral("G1"), QStringLiteral("5"), warehouse::StatusApproved);
    const warehouse::StoredDocument document = storedDocument(DocKind::WriteOff, QStringLiteral("BS01"));
    open(
        DocKind::WriteOff, DocState::Approved,
        [&](DocumentWindow& w) {
            // Posting stores only the status: no box can be typed over.
            for (QLineEdit* box : { w.货物编号[0], w.数量[0], w.单价[0], w.备注[0], w.存放仓库, w.经办人 })
                EXPECT_TRUE(box->isReadOnly()) << box->objectName().toStdString();
            // Another program posts the write-off meanwhile.
            db::exec(db(), QStringLiteral("UPDATE 报损单 SET 定单状况 = '已审核'"));
            // The window still holds the approved state it loaded, while the row already says
            // posted.
            w.postButton->click();
            EXPECT_TRUE(w.isVisible());
        },
        &document);
    ASSERT_FALSE(dialogs.messages.empty());
    // The write-off is not as the window loaded it any more.
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("这条记录已被另一个程序修改或删除，请重新打开后再修改"));
    EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::Exclamation);
    // Looks through every message, not just the last, so a success message shown before the
    // refusal would be caught too.
    for (const auto& message : dialogs.messages)
        EXPECT_NE(message.text, QStringLiteral("报损单入账成功!"));
    // The update above changed only the status, so a stock of 5 could come only from this window
    // posting a second time.
    EXPECT_EQ(stockOf(db()), QStringLiteral("10"));
}

} // namespace
