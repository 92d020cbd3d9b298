// The requisition window (新增出库单): from the toolbar to goods out, numbers and warehouses taken meanwhile.
#include "platform/accounts/Rights.h"
#include "warehouse/pages/frmMain.h"
#include "warehouse/windows/DocumentWindowFixture.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace warehousetest;
using warehouse::DocKind;
using warehouse::DocState;
using warehouse::DocumentWindow;

// Takes requisitions from publishing to goods out and checks the window, the dialogs and the
// tables after each stage. A requisition is either published through a new window or stored
// directly, read back with storedDocument, and handed to post, which types the issued quantities
// and clicks the post button. Several tests change the database while a window is open, to see
// what happens when its contents have gone stale or a write fails. Prompt presses and dialog
// answers must be queued before the click that uses them.
class RequisitionWindowTest : public DocumentWindowFixture {
protected:
    // The callback runs while the window is still open, straight after the click, so it can look
    // at the result and even post again. Entry k of issued goes into row k, so the list must not
    // be longer than the rows of the window. The document is passed on by address and has to live
    // until open returns.
    void post(const warehouse::StoredDocument& document, const QStringList& issued,
        std::function<void(DocumentWindow&)> after)
    {
        open(
            DocKind::Requisition, DocState::Approved,
            [&](DocumentWindow& w) {
                for (int row = 0; row < issued.size(); ++row)
                    type(w.数量[static_cast<size_t>(row)], issued[row]);
                w.postButton->click();
                after(w);
            },
            &document);
    }
};

TEST_F(RequisitionWindowTest, FromTheToolbarToTheGoodsOutDocument)
{
    setStock(db(), QStringLiteral("G1"), QStringLiteral("5"));
    // Same user, but with ordinary rights, so the whole way from the toolbar to goods out is shown
    // to work without higher ones.
    testsupport::session().signIn(testsupport::session().userName(), accounts::OrdinaryRights);
    frmMain main(session(), testsupport::program().documentColour, testsupport::program().documentFields);
    main.Form_Load(QDate(2026, 3, 5));
    bool published = false;
    steps = nullptr;
    dialogs.answer(ui::Answer::Cancel);
    promptPresses = { 0 };
    // Kept so that other dialogs still reach the fixture's handler, and so that it can be put back
    // before post needs it.
    auto original = dialogs.modal;
    dialogs.modal = [&](QDialog& dialog) {
        auto* w = dynamic_cast<DocumentWindow*>(&dialog);
        // The cast yields null for a dialog that is not a document window. The flag lets the steps
        // below run once; a later document window goes to the fixture's handler too.
        if (!w || published)
            return original(dialog);
        published = true;
        w->show();
        EXPECT_EQ(w->Label2->text(), QStringLiteral("领  料  单"));
        EXPECT_EQ(w->编号->text(), QStringLiteral("LL2026030501"));
        // The issued quantity belongs to posting, so its box is disabled while the requisition is
        // new.
        EXPECT_FALSE(w->数量[0]->isEnabled());
        fillNew(*w, { QStringLiteral("4") });
        w->publishButton->click();
        EXPECT_FALSE(w->publishButton->isEnabled());
        EXPECT_TRUE(w->货物编号[0]->isReadOnly());
        EXPECT_EQ(w->单价[0]->text(), QStringLiteral("0"));
        w->XPButton3->click();
        return w->result();
    };
    main.asPopup19->click();
    // The checks in the hook count for nothing if the toolbar button never opened the window.
    ASSERT_TRUE(published);
    EXPECT_EQ(prompts, QStringList { QStringLiteral("新货物申请领料，请批准！") });
    // The only message is the offer to print; the approval question is recorded separately in
    // prompts.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("新增申请领料单发布成功！是否打印单据？"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::OkCancel);
    EXPECT_EQ(storedLines(db(), QStringLiteral("领料单")), QStringList { QStringLiteral("G1 4 已批准/未审核") });
    EXPECT_EQ(
        count(db(),
            QStringLiteral("SELECT count(*) FROM 领料单 WHERE 经办人编号 = 'H1' AND 批准人 = '王五' AND 仓库编号 = 1")),
        1);
    // From here on post opens its window through the fixture's own handler again.
    dialogs.modal = original;

    // After a posting, press 0 opens the goods-out document in the same window, which is why the
    // callback finds a 出库单 with its own CK number.
    promptPresses = { 0 };
    post(storedDocument(DocKind::Requisition, QStringLiteral("LL2026030501")), { QStringLiteral("4") },
        [&](DocumentWindow& w) {
            EXPECT_EQ(w.Label2->text(), QStringLiteral("出  库  单"));
            EXPECT_EQ(w.编号->text(), QStringLiteral("CK2026030501"));
            EXPECT_TRUE(w.printButton->isVisible());
            EXPECT_FALSE(w.postButton->isVisible());
            EXPECT_FALSE(w.publishButton->isVisible());
            EXPECT_TRUE(w.数量[0]->isReadOnly());
            testsupport::saveScreen(&w, QStringLiteral("新增出库单_出库单"));
        });
    EXPECT_EQ(prompts.back(), QStringLiteral("该领料单所有申请货物已审核成功！"));
    // The button that opens the goods-out document is offered because a line was written; compare
    // the posting of quantity 0 below.
    EXPECT_TRUE(promptOffersFirst.back());
    EXPECT_EQ(storedLines(db(), QStringLiteral("出库单")), QStringList { QStringLiteral("G1 4 已审核") });
    EXPECT_EQ(storedLines(db(), QStringLiteral("领料单")), QStringList { QStringLiteral("G1 4 已审核") });
    // 5 in stock less the 4 issued.
    EXPECT_EQ(stockOf(db()), QStringLiteral("1"));
    EXPECT_EQ(testsupport::program().documentFields.of(warehouse::approvalType(DocKind::Requisition)).PostedDocNumber,
        QStringLiteral("CK2026030501"));
}

TEST_F(RequisitionWindowTest, ANumberTakenMeanwhileIsStoredAsTheNextFreeOneAndSaidSo)
{
    setStock(db(), QStringLiteral("G1"), QStringLiteral("5"));
    promptPresses = { 0 };
    dialogs.answer(ui::Answer::Cancel);
    open(DocKind::Requisition, DocState::New, [&](DocumentWindow& w) {
        EXPECT_EQ(w.编号->text(), QStringLiteral("LL2026030501"));
        fillNew(w, { QStringLiteral("4") });
        // Another program stores a requisition under the number shown.
        db::exec(db(),
            QStringLiteral("INSERT INTO 领料单 (编号, 单据编号, 货物编号, 经办人编号, 仓库编号, 定单状况)"
                           " VALUES (1, 'LL2026030501', 'G2', 'H2', 1, '待批准')"));
        // The number was chosen when the window opened and is taken by now, so publishing has to
        // look again: 01 is in use and 02 is free.
        w.publishButton->click();
        EXPECT_EQ(w.编号->text(), QStringLiteral("LL2026030502"));
    });
    // The change of number and the offer to print share one message, so the user is told before
    // deciding whether to print.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
        QStringLiteral("单据编号LL2026030501已被其它单据使用,本单据保存为LL2026030502。\n"
                       "新增申请领料单发布成功！是否打印单据？"));
    // The row number moves on as well: the other program's row holds 编号 1, so this one gets 2.
    EXPECT_EQ(count(db(),
                  QStringLiteral("SELECT COUNT(*) FROM 领料单 WHERE 单据编号 = 'LL2026030502' AND 编号 = 2"
                                 " AND 货物编号 = 'G1'")),
        1);
    // The other program's requisition stays the only one under the first number.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM 领料单 WHERE 单据编号 = 'LL2026030501'")), 1);
}

// The box still shows the warehouse that another program deleted meanwhile: the refusal names it
// instead of asking for a warehouse the box seems to hold, and nothing is stored.
TEST_F(RequisitionWindowTest, AWarehouseDeletedMeanwhileIsNamedAsGone)
{
    setStock(db(), QStringLiteral("G1"), QStringLiteral("5"));
    open(DocKind::Requisition, DocState::New, [&](DocumentWindow& w) {
        fillNew(w, { QStringLiteral("4") });
        // Makes sure the box was filled before the warehouse goes; with an empty box the refusal
        // would be a different one. A failure here leaves the lambda, not the whole test.
        ASSERT_EQ(w.存放仓库->text(), QStringLiteral("W1"));
        db::exec(db(), QStringLiteral("DELETE FROM 仓库 WHERE 编号 = 1"));
        w.publishButton->click();
    });
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("仓库“W1”已不存在,请重新选择!"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(dialogs.messages[0].title, QString());
    EXPECT_TRUE(storedLines(db(), QStringLiteral("领料单")).isEmpty());
}

TEST_F(RequisitionWindowTest, PublishingWithoutAnAnswerOrWithARefusalStoresNothing)
{
    setStock(db(), QStringLiteral("G1"), QStringLiteral("5"));
    open(DocKind::Requisition, DocState::New, [&](DocumentWindow& w) {
        // Both rows ask for the same goods, and the limit counts them together: the first 4 of 5
        // leave 1, so the second 4 is refused with 1 as the remainder.
        fillNew(w, { QStringLiteral("4"), QStringLiteral("4") });
        w.publishButton->click();
        EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("货物编号：G1 申请失败,不能申请4,库存剩余量为1"));
        EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::None);
        w.申请数量[1]->setText(QStringLiteral("x"));
        w.publishButton->click();
        EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("货物编号：G1 请填写数值类型!"));
        EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::Information);
        EXPECT_EQ(w.focusWidget(), w.申请数量[1]);
        // 4 and 1 use up the stock of 5 exactly, which is allowed.
        w.申请数量[1]->setText(QStringLiteral("1"));
        // Closing the prompt is no answer: nothing is stored, the boxes stay editable and 发布 can
        // be clicked again.
        promptPresses = { -1 };
        w.publishButton->click();
        EXPECT_TRUE(w.publishButton->isEnabled());
        EXPECT_FALSE(w.货物编号[0]->isReadOnly());
        EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM 领料单")), 0);
        // 待批准 stores; the print failure alone speaks of the printer.
        promptPresses = { 1 };
        dialogs.answer(ui::Answer::Ok);
        w.publishButton->click();
        // Printing comes after storing, so its failure does not undo the requisition: the button
        // is disabled and both lines are in the table.
        EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("打印机设置错误！"));
        EXPECT_FALSE(w.publishButton->isEnabled());
    });
    EXPECT_EQ(storedLines(db(), QStringLiteral("领料单")),
        (QStringList { QStringLiteral("G1 4 待批准"), QStringLiteral("G1 1 待批准") }));

    // Re-opened as pending: every box but the approver locked, 发布 changes the status only.
    promptPresses = { 0 };
    dialogs.answer(ui::Answer::Cancel);
    open(
        DocKind::Requisition, DocState::Pending,
        [&](DocumentWindow& w) {
            EXPECT_TRUE(w.申请数量[0]->isReadOnly());
            EXPECT_TRUE(w.经办人->isReadOnly());
            EXPECT_FALSE(w.客户->isReadOnly());
            w.publishButton->click();
            EXPECT_FALSE(w.publishButton->isEnabled());
        },
        [&] {
            // Static because open gets a pointer that must outlive this lambda. The assignment is
            // separate from the declaration so that the document is read afresh on each run, not
            // just on the first.
            static warehouse::StoredDocument document;
            document = storedDocument(DocKind::Requisition, QStringLiteral("LL2026030501"));
            return &document;
        }());
    EXPECT_EQ(storedLines(db(), QStringLiteral("领料单")),
        (QStringList { QStringLiteral("G1 4 已批准/未审核"), QStringLiteral("G1 1 已批准/未审核") }));
}

TEST_F(RequisitionWindowTest, AFailingPostingChangesNothingAndCanBeTriedAgain)
{
    setStock(db(), QStringLiteral("G1"), QStringLiteral("5"));
    setStock(db(), QStringLiteral("G2"), QStringLiteral("5"));
    storeRequisitionLine(db(), QStringLiteral("G1"), QStringLiteral("1"), warehouse::StatusApproved);
    storeRequisitionLine(db(), QStringLiteral("G2"), QStringLiteral("1"), warehouse::StatusApproved);
    // Lets the first goods-out line in and aborts the second, so the posting fails halfway, with
    // one line already written.
    db().execute(QStringLiteral("CREATE TRIGGER refuse_second BEFORE INSERT ON 出库单"
                                " WHEN (SELECT count(*) FROM 出库单) = 1 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The window checks that follow show the first line taken back too: no goods-out rows, both
    // stocks at 5 and both requisition lines still unposted.
    post(storedDocument(DocKind::Requisition, QStringLiteral("LL01")), { QStringLiteral("1"), QStringLiteral("1") },
        [&](DocumentWindow& w) {
            ASSERT_FALSE(dialogs.messages.empty());
            EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("提示"));
            // The name of the failed step, followed by the text raised in the trigger.
            EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("SQLitePostRequisitionAsIssue：refused"));
            EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::Exclamation);
            EXPECT_TRUE(w.postButton->isEnabled());
            EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM 出库单")), 0);
            EXPECT_EQ(stockOf(db(), QStringLiteral("G1")), QStringLiteral("5"));
            EXPECT_EQ(storedLines(db(), QStringLiteral("领料单")),
                (QStringList { QStringLiteral("G1 1 已批准/未审核"), QStringLiteral("G2 1 已批准/未审核") }));
            // Dropped while the window is still open, so the second click retries from the same
            // window with the quantities already typed.
            db().execute(QStringLiteral("DROP TRIGGER refuse_second"));
            // Press 2 does not open the goods-out document, so the window keeps the title and
            // number of the requisition.
            promptPresses = { 2 };
            w.postButton->click();
            EXPECT_FALSE(w.postButton->isEnabled());
            EXPECT_EQ(w.Label2->text(), QStringLiteral("领  料  单"));
            EXPECT_EQ(w.编号->text(), QStringLiteral("LL01"));
        });
    EXPECT_TRUE(prompts.isEmpty() == false);
    EXPECT_EQ(storedLines(db(), QStringLiteral("出库单")),
        (QStringList { QStringLiteral("G1 1 已审核"), QStringLiteral("G2 1 已审核") }));
}

TEST_F(RequisitionWindowTest, APostingThatWritesNoGoodsOutOffersNothingToOpen)
{
    setStock(db(), QStringLiteral("G1"), QStringLiteral("10"));
    storeRequisitionLine(db(), QStringLiteral("G1"), QStringLiteral("1"), warehouse::StatusApproved);
    // Issuing 0 still settles the requisition: its line becomes 已审核 with the requested 1
    // unchanged, while no goods-out line is written and the stock stays at 10.
    post(storedDocument(DocKind::Requisition, QStringLiteral("LL01")), { QStringLiteral("0") }, [&](DocumentWindow& w) {
        EXPECT_FALSE(w.postButton->isEnabled());
        EXPECT_EQ(w.Text1->text(), QStringLiteral("车间"));
    });
    // Guards front() and shows that the prompt still appears, though without the button for
    // opening a document.
    ASSERT_EQ(promptOffersFirst.size(), 1u);
    EXPECT_FALSE(promptOffersFirst.front());
    EXPECT_EQ(count(db(), QStringLiteral("SELECT count(*) FROM 出库单")), 0);
    EXPECT_EQ(stockOf(db()), QStringLiteral("10"));
    EXPECT_EQ(storedLines(db(), QStringLiteral("领料单")), QStringList { QStringLiteral("G1 1 已审核") });
}

TEST_F(RequisitionWindowTest, ScreensOfTheThreeWindows)
{
    for (const warehouse::DocumentTypeDefinition* shown : approvalTypes()) {
        open(*shown, DocState::New, [&](DocumentWindow& w) {
            // Compares addresses, which works because approvalType returns a reference to the same
            // definition object that the list points to. Just the requisition is given a sample
            // line; the other windows are pictured as they open.
            if (shown == &warehouse::approvalType(DocKind::Requisition)) {
                // Queued first, because the click on the goods box asks for the row right away.
                picks.chooseListRow(0);
                click(w.货物编号[0]);
                type(w.申请数量[0], QStringLiteral("4"));
                w.单价[0]->setText(QStringLiteral("3.5"));
            }
            testsupport::saveScreen(&w, w.windowTitle());
        });
    }
}

} // namespace
