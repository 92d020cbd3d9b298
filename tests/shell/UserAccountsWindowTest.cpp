// The user accounts window: the list, rights deciding add and delete, password changes, failures.
#include "platform/accounts/Rights.h"
#include "platform/db/Database.h"
#include "shell/Frm_YongHGL.h"
#include "support/AppFixture.h"
#include "support/Passwords.h"
#include "support/StageOneDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives the user accounts window through its own widgets: the tests fill the boxes, click the
// buttons and then look at the message dialogs, the widgets and the user table. The fixture
// records each dialog in dialogs.messages instead of waiting for a person. An answer set
// beforehand serves one question, and a question without one is confirmed. Rights are put into the
// session before the window is built, so a test that needs other rights opens a new window.
class UserAccountsWindowTest : public testsupport::AppFixture {
protected:
    // Signs the current user in again with the wanted rights and then builds the window. The
    // default is advanced rights, because the add and delete buttons are disabled without them.
    std::unique_ptr<Frm_YongHGL> open(const QString& rights = accounts::AdvancedRights)
    {
        testsupport::session().signIn(testsupport::session().userName(), rights);
        return std::make_unique<Frm_YongHGL>(session());
    }

    // Keeps the order of the list, so comparing the result checks positions as well as names.
    QStringList comboItems(const Frm_YongHGL& w)
    {
        QStringList items;
        for (int i = 0; i < w.Combo1->count(); ++i)
            items << w.Combo1->itemText(i);
        return items;
    }

    ::testing::AssertionResult storesPassword(const QString& name, const QString& password)
    {
        // The qualification is needed: this member has the same name and hides the function in
        // testsupport.
        return testsupport::storesPassword(db(), name, password);
    }

    // COUNT(*) yields a row even for an empty table, so there is a value to read.
    int userCount() { return db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM 用户管理"))->toInt(); }

    // The defaults describe a plain notice with no icon and an OK button. Only the newest dialog
    // is checked, so tests that care about extra dialogs compare the number of messages
    // themselves.
    void expectLast(const QString& text, const QString& title, ui::Icon icon = ui::Icon::None,
        ui::Buttons buttons = ui::Buttons::Ok)
    {
        // Calling back() on an empty list would be undefined, so the helper stops here. That ends
        // the helper only, and the calling test runs on.
        ASSERT_FALSE(dialogs.messages.empty());
        const ui::MessageRequest& m = dialogs.messages.back();
        EXPECT_EQ(m.text, text);
        EXPECT_EQ(m.title, title);
        EXPECT_EQ(m.icon, icon);
        EXPECT_EQ(m.buttons, buttons);
    }

    // findText gives -1 for a name that is not in the list, and setting that index clears the
    // choice.
    static void choose(Frm_YongHGL& w, const QString& name) { w.Combo1->setCurrentIndex(w.Combo1->findText(name)); }

    // Setting the text cuts it to the box's maximum length, so test values must fit 5, 10 and 16
    // characters. The click does nothing while the button is disabled, and its handler has
    // finished when click returns.
    void addThroughWindow(Frm_YongHGL& w, const QString& id, const QString& name, const QString& pw)
    {
        w.Txt_id->setText(id);
        w.Txt_name->setText(name);
        w.Txt_mm1->setText(pw);
        w.XPBut_XinZ->click();
    }
};

TEST_F(UserAccountsWindowTest, LoadsTheUserListAndTheBoxes)
{
    // Added before the window opens, since the list is filled while the window loads.
    testsupport::addUserRow(
        db(), { QStringLiteral("1"), QStringLiteral("b"), QStringLiteral(""), accounts::OrdinaryRights });
    auto w = open();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("用户管理"));
    EXPECT_EQ(comboItems(*w), (QStringList { QStringLiteral("admin"), QStringLiteral("b") }));
    EXPECT_EQ(w->Txt_id->maxLength(), 5);
    EXPECT_EQ(w->Txt_name->maxLength(), 10);
    EXPECT_EQ(w->Txt_mm1->maxLength(), 16);
    for (QLineEdit* box : { w->Text1, w->Text2, w->Text3, w->Txt_mm1 })
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    // Index 1 stands for ordinary rights and index 0 for advanced ones, as the additions further
    // down show by what they store.
    EXPECT_TRUE(w->等级[1]->isChecked());
    EXPECT_EQ(w->XPBut_XinZ->text(), QStringLiteral("新增用户"));
    EXPECT_EQ(w->Command2->text(), QStringLiteral("关  闭"));
}

// An empty table does not stop the window from opening. It leaves the list empty and gives one
// notice.
TEST_F(UserAccountsWindowTest, EmptyTableIsReportedOnLoad)
{
    db::exec(db(), QStringLiteral("DELETE FROM 用户管理"));
    auto w = open();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    expectLast(QStringLiteral("无用户名！请您添加新用户！"), QStringLiteral("操作失败报告"));
    EXPECT_EQ(w->Combo1->count(), 0);
}

TEST_F(UserAccountsWindowTest, RightsDecideAddAndDelete)
{
    // The text "admin" counts as advanced rights too, while empty rights do not. Saving a password
    // stays enabled in every case.
    const struct {
        QString rights;
        bool advanced;
    } cases[] = {
        { accounts::AdvancedRights, true },
        { QStringLiteral("admin"), true },
        { accounts::OrdinaryRights, false },
        { QString(), false },
    };
    for (const auto& c : cases) {
        auto w = open(c.rights);
        EXPECT_EQ(w->XPBut_XinZ->isEnabled(), c.advanced) << c.rights.toStdString();
        EXPECT_EQ(w->Comd_Del->isEnabled(), c.advanced) << c.rights.toStdString();
        EXPECT_TRUE(w->Comd_BaoC->isEnabled());
    }
}

TEST_F(UserAccountsWindowTest, OrdinaryUserChangesAPasswordWithTheOldOne)
{
    // The old password box stays empty, which matches the seeded admin's empty password.
    auto w = open(accounts::OrdinaryRights);
    choose(*w, QStringLiteral("admin"));
    w->Text2->setText(QStringLiteral("n'e'w"));
    w->Text3->setText(QStringLiteral("n'e'w"));
    w->Comd_BaoC->click();
    expectLast(QStringLiteral("【变更口令】操作成功!"), QStringLiteral("操作结果报告"));
    EXPECT_TRUE(storesPassword(QStringLiteral("admin"), QStringLiteral("n'e'w")));
    EXPECT_TRUE(w->Text1->text().isEmpty() && w->Text2->text().isEmpty() && w->Text3->text().isEmpty());

    // The admin is still chosen after the first change: the refusal is about the old password, not
    // about a missing user. A success clears the three boxes, whereas a refusal leaves what was
    // typed.
    w->Text1->setText(QStringLiteral("' or ''='"));
    w->Text2->setText(QStringLiteral("x"));
    w->Text3->setText(QStringLiteral("x"));
    w->Comd_BaoC->click();
    expectLast(QStringLiteral("您输入的[原来口令]内容错误,请重新输入"), QStringLiteral("操作结果报告"));
    EXPECT_TRUE(storesPassword(QStringLiteral("admin"), QStringLiteral("n'e'w")));
    EXPECT_EQ(w->Text1->text(), QStringLiteral("' or ''='"));
}

TEST_F(UserAccountsWindowTest, PasswordChangeRefusalsAreShown)
{
    auto w = open();
    // Nobody is chosen when the window opens.
    w->Comd_BaoC->click();
    expectLast(QStringLiteral("此用户不存在!"), QStringLiteral("操作结果报告"));
    choose(*w, QStringLiteral("admin"));
    const struct {
        QString old, first, second;
        const char* text;
    } cases[] = {
        { QString(), QStringLiteral("a"), QStringLiteral("b"), "您输入的[变更口令]和[确认口令]内容不符,请重新输入" },
        { QString(), QString(21, QLatin1Char('x')), QString(21, QLatin1Char('x')),
            "您输入的口令长度错误(不允许大于20个字符),请重新输入" },
    };
    // Each refusal leaves the boxes filled, so all three are set anew for each case.
    for (const auto& c : cases) {
        w->Text1->setText(c.old);
        w->Text2->setText(c.first);
        w->Text3->setText(c.second);
        w->Comd_BaoC->click();
        expectLast(QString::fromUtf8(c.text), QStringLiteral("操作结果报告"));
    }
    // The row goes while the window still shows the name. The boxes still hold the two texts of 21
    // characters, yet the answer is that the user does not exist, so the user is looked up in the
    // table at the click and before the length is checked.
    db::exec(db(), QStringLiteral("DELETE FROM 用户管理"));
    w->Comd_BaoC->click();
    expectLast(QStringLiteral("此用户不存在!"), QStringLiteral("操作结果报告"));
}

TEST_F(UserAccountsWindowTest, FailingStatementIsReportedAndKeepsTheUser)
{
    auto w = open();
    db().execute(QStringLiteral("CREATE TRIGGER refuse_users BEFORE INSERT ON 用户管理 "
                                "BEGIN SELECT RAISE(ABORT, 'insert refused'); END"));
    choose(*w, QStringLiteral("admin"));
    w->Text2->setText(QStringLiteral("new"));
    w->Text3->setText(QStringLiteral("new"));
    w->Comd_BaoC->click();
    // Exactly one message: the failure is shown and no notice of success follows it.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::Exclamation);
    // The text is built from the word SQLite, the label of the handler and the database's own
    // message.
    EXPECT_TRUE(dialogs.messages.back().text.startsWith(QStringLiteral("SQLiteComd_BaoC_Click：")));
    EXPECT_TRUE(dialogs.messages.back().text.contains(QStringLiteral("insert refused")));
    EXPECT_TRUE(storesPassword(QStringLiteral("admin"), QString()));

    // The name exists already, so this would replace the admin. The confirmation comes first and
    // the failure after it, which is why the last message is examined. The old row and its empty
    // password must survive.
    addThroughWindow(*w, QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("x"));
    EXPECT_TRUE(dialogs.messages.back().text.startsWith(QStringLiteral("SQLiteXPBut_XinZ_Click：")));
    EXPECT_TRUE(storesPassword(QStringLiteral("admin"), QString()));
    EXPECT_EQ(userCount(), 1);
    EXPECT_EQ(w->Txt_name->text(), QStringLiteral("admin"));
}

TEST_F(UserAccountsWindowTest, AddUserWithQuotesInEveryBox)
{
    auto w = open();
    w->等级[0]->setChecked(true);
    addThroughWindow(*w, QStringLiteral("1'2 "), QStringLiteral("' or ''='"), QStringLiteral("p'w"));
    ASSERT_EQ(dialogs.messages.size(), 2u);
    // The question shows the number as typed, with its trailing blank, hence two blanks after 1'2.
    // The stored number below is trimmed.
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("您确定要保存:1'2  的记录么?"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("关键操作的确认"));
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::OkCancel);
    expectLast(QStringLiteral("本次用户信息记录保存成功!"), QStringLiteral("操作结果提示"));

    EXPECT_EQ(userCount(), 2);
    EXPECT_TRUE(storesPassword(QStringLiteral("' or ''='"), QStringLiteral("p'w")));
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT ID || '|' || 用户权限 FROM 用户管理 WHERE 用户名 = ?"),
                  { QStringLiteral("' or ''='") })
                  ->toString(),
        QStringLiteral("1'2|高级用户"));
    EXPECT_EQ(comboItems(*w), (QStringList { QStringLiteral("admin"), QStringLiteral("' or ''='") }));
    EXPECT_TRUE(w->Txt_id->text().isEmpty() && w->Txt_name->text().isEmpty() && w->Txt_mm1->text().isEmpty());
    // A successful addition empties the three text boxes but leaves the choice of rights alone.
    EXPECT_TRUE(w->等级[0]->isChecked());
}

TEST_F(UserAccountsWindowTest, AddingAnExistingNameShowsItOnce)
{
    auto w = open();
    // The ordinary rights chosen by default apply here as well, so saving over the admin takes
    // away that user's advanced rights.
    addThroughWindow(*w, QStringLiteral("9"), QStringLiteral("admin"), QStringLiteral("pw"));
    EXPECT_EQ(comboItems(*w), QStringList { QStringLiteral("admin") });
    EXPECT_EQ(userCount(), 1);
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT 用户权限 FROM 用户管理"))->toString(), accounts::OrdinaryRights);

    // Names match case-blind, as the table finds them: the one row and the one entry take the new spelling.
    addThroughWindow(*w, QStringLiteral("9"), QStringLiteral("ADMIN"), QStringLiteral("pw"));
    EXPECT_EQ(comboItems(*w), QStringList { QStringLiteral("ADMIN") });
    EXPECT_EQ(userCount(), 1);
}

TEST_F(UserAccountsWindowTest, AddRefusedOrCancelledChangesNothing)
{
    auto w = open();
    addThroughWindow(*w, QStringLiteral("1"), QStringLiteral("  "), QStringLiteral("p"));
    // The refusal comes before the question, so there is one message and nobody was asked to
    // confirm.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    expectLast(
        QStringLiteral("错误:员工编号和员工姓名及密码均不能为空！请您重新填写!"), QStringLiteral("操作无效报告"));

    // The answer has to be set before the click, because the question is asked and answered within
    // it.
    dialogs.answer(ui::Answer::Cancel);
    addThroughWindow(*w, QStringLiteral("1"), QStringLiteral("n"), QStringLiteral("p"));
    // The second message is the question itself. After a cancel no further notice appears, and the
    // typed texts stay for another try.
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(userCount(), 1);
    EXPECT_EQ(w->Txt_name->text(), QStringLiteral("n"));
}

TEST_F(UserAccountsWindowTest, DeleteAsksThenRemovesTheUser)
{
    testsupport::addUserRow(
        db(), { QStringLiteral("1"), QStringLiteral("' or ''='"), QStringLiteral("x"), accounts::OrdinaryRights });
    auto w = open();
    // Index 0 is the admin and index 1 the user added above.
    w->Combo1->setCurrentIndex(1);
    w->Text1->setText(QStringLiteral("typed"));

    dialogs.answer(ui::Answer::Cancel);
    w->Comd_Del->click();
    expectLast(QStringLiteral("您确定想删除:' or ''=' 的记录么?"), QStringLiteral("关键操作的确认"), ui::Icon::None,
        ui::Buttons::OkCancel);
    EXPECT_EQ(userCount(), 2);

    // The cancel was used up by the first question, so this one is confirmed. The user is still
    // chosen from before, which shows that cancelling leaves the choice alone.
    w->Comd_Del->click();
    expectLast(QStringLiteral("【删除口令】操作成功!"), QStringLiteral("操作结果报告"));
    EXPECT_EQ(userCount(), 1);
    EXPECT_EQ(comboItems(*w), QStringList { QStringLiteral("admin") });
    EXPECT_TRUE(w->Text1->text().isEmpty());
    // Nobody else is chosen in the deleted user's place.
    EXPECT_EQ(w->Combo1->currentIndex(), -1);
    // With nobody chosen, another click is refused and cannot go on to delete the admin, the one
    // name left.
    w->Comd_Del->click();
    expectLast(QStringLiteral("错误:请您选择要删除的用户名!"), QStringLiteral("操作无效报告"));
    EXPECT_EQ(userCount(), 1);
}

TEST_F(UserAccountsWindowTest, DeleteWithoutAChoiceIsRefused)
{
    for (bool emptyTable : { false, true }) {
        if (emptyTable)
            db::exec(db(), QStringLiteral("DELETE FROM 用户管理"));
        auto w = open();
        // The list opens with nobody chosen, also when it holds names.
        EXPECT_EQ(w->Combo1->currentIndex(), -1);
        // Opening on the empty table gives a notice of its own, which would upset the count below.
        dialogs.messages.clear();
        w->Comd_Del->click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        expectLast(QStringLiteral("错误:请您选择要删除的用户名!"), QStringLiteral("操作无效报告"));
    }
}

TEST_F(UserAccountsWindowTest, EveryHandlerReportsAnUnexpectedFailureUnderItsLabel)
{
    // Both triggers have the same name, so one DROP TRIGGER at the start of each round removes
    // whichever the last round left.
    const char* refuseDelete = "CREATE TRIGGER refuse BEFORE DELETE ON 用户管理 BEGIN SELECT RAISE(ABORT, 'no'); END";
    const char* refuseInsert = "CREATE TRIGGER refuse BEFORE INSERT ON 用户管理 BEGIN SELECT RAISE(ABORT, 'no'); END";
    const struct {
        const char* label;
        const char* spoil;
        bool spoilBeforeOpening;
        std::function<void(Frm_YongHGL&)> act;
    } cases[] = {
        { "Comd_BaoC_Click：", refuseInsert, false,
            [](Frm_YongHGL& w) {
                // The three password boxes stay empty. That passes all the checks, since the old
                // password is empty and the new ones agree, so the click gets as far as the
                // refused insert.
                choose(w, QStringLiteral("admin"));
                w.Comd_BaoC->click();
            } },
        { "Comd_Del_Click：", refuseDelete, false,
            [](Frm_YongHGL& w) {
                choose(w, QStringLiteral("admin"));
                w.Comd_Del->click();
            } },
        { "XPBut_XinZ_Click：", refuseInsert, false,
            [this](Frm_YongHGL& w) {
                // Captures this because addThroughWindow is a member that is not static, unlike
                // choose. The question is confirmed without a set answer, so the insert is
                // reached.
                addThroughWindow(w, QStringLiteral("1"), QStringLiteral("n"), QStringLiteral("p"));
            } },
        // Last: the table stays dropped.
        { "Form_Load：", "DROP TABLE 用户管理", true, [](Frm_YongHGL&) {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // IF EXISTS covers the first round, when there is no trigger yet.
        db().execute(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
        dialogs.messages.clear();
        // Loading happens while the window is built, so the table must be gone before that. The
        // other cases spoil the database once the window is open, just ahead of the click.
        if (c.spoilBeforeOpening)
            db().execute(QString::fromUtf8(c.spoil));
        auto w = open();
        if (!c.spoilBeforeOpening)
            db().execute(QString::fromUtf8(c.spoil));
        c.act(*w);
        ASSERT_FALSE(dialogs.messages.empty());
        // For the first case this gives "SQLiteComd_BaoC_Click：no", where "no" is the text raised
        // by the trigger. The load case ends in SQLite's own message about the missing table.
        const QString expected = QStringLiteral("SQLite") + QString::fromUtf8(c.label)
            + (c.spoilBeforeOpening ? QStringLiteral("no such table: 用户管理") : QStringLiteral("no"));
        expectLast(expected, QStringLiteral("提示"), ui::Icon::Exclamation);
    }
}

TEST_F(UserAccountsWindowTest, CloseButtonClosesTheWindow)
{
    auto w = open();
    // A window that was never shown is not visible either, so without this the check below would
    // pass even if the button did nothing.
    w->show();
    w->Command2->click();
    EXPECT_FALSE(w->isVisible());
}

} // namespace
