// User accounts: the seeded admin, password changes and their refusals, the twenty GBK byte limit.
#include "shell/UserAccounts.h"
#include "platform/GbkText.h"
#include "platform/accounts/Rights.h"
#include "platform/accounts/UserTable.h"
#include "platform/db/Database.h"
#include "platform/db/LoadedRow.h"
#include "support/AppFixture.h"
#include "support/Passwords.h"
#include "support/StageOneDatabase.h"

#include <gtest/gtest.h>

using namespace shell;
using testsupport::UserFile;

namespace {

// Runs the account functions for adding, changing, deleting and listing users against a real
// database, then reads the user table back with plain SQL. The parameterized tests start from one
// seeded admin whose password is empty, and each runs once per kind of user file. Refusals by the
// rules arrive as UserAccountRefused with a title and a text, while failures of the database
// itself arrive as database exceptions. The tests therefore check both which kind came and that
// the stored rows stayed as they were.
struct UserRow {
    QVariant id;
    QString name;
    QVariant password; // as stored: a hash, or Null
    QString rights;
};

// The rules over a fresh file, and over a first release's file (its admin's empty password stored
// as text) that the upgrade at start hashed.
class UserAccountsTest : public testsupport::AppFixture, public ::testing::WithParamInterface<UserFile> {
protected:
    // The base set-up has to run first, because the upgraded case then reopens the application's
    // database in its place. From there on db() gives whichever file the parameter chose.
    void SetUp() override
    {
        AppFixture::SetUp();
        if (GetParam() == UserFile::Upgraded)
            testsupport::reopenAsUpgradedStageOneDatabase({});
    }

    // Reads the table directly instead of through the functions under test. There is no ORDER BY,
    // so callers look a row up by name or count rows, and do not rely on positions. The number and
    // password stay QVariant so that a Null can be told from an empty text.
    std::vector<UserRow> rows()
    {
        std::vector<UserRow> out;
        db::Statement query = db().prepare(QStringLiteral("SELECT ID, 用户名, 用户密码, 用户权限 FROM 用户管理"));
        while (query.step())
            out.push_back({ query.columnValue(0), query.columnText(1), query.columnValue(2), query.columnText(3) });
        return out;
    }

    std::optional<UserRow> row(const QString& name)
    {
        // The comparison is exact, including case and blanks, so a name stored untrimmed would not
        // be found. The match is copied out before the temporary list goes away.
        for (const UserRow& r : rows())
            if (r.name == name)
                return r;
        return std::nullopt;
    }

    // Makes every insert into the user table fail, as a full disk or a broken file would.
    void failEveryInsert()
    {
        // ABORT undoes the failing statement but leaves an open transaction open. Work done
        // earlier in that transaction survives unless the caller rolls it back, which is what the
        // test of a failing insert depends on.
        db().execute(QStringLiteral("CREATE TRIGGER refuse_users BEFORE INSERT ON 用户管理 "
                                    "BEGIN SELECT RAISE(ABORT, 'insert refused'); END"));
    }

    // The refusal's text, after checking its title.
    QString refusalText(const std::function<void()>& action, const QString& title)
    {
        // Catches just the refusal type. A database error passes through and fails the test
        // instead of being taken for a refusal.
        try {
            action();
        } catch (const UserAccountRefused& refusal) {
            EXPECT_EQ(refusal.title(), title);
            return refusal.text();
        }
        // Reached when nothing was refused. The empty text then differs from the message the
        // caller expects, so a missing refusal fails the test.
        return {};
    }

    // In these tests refused password changes carry this title, while refused additions and
    // deletions carry InvalidTitle.
    const QString ResultTitle = QStringLiteral("操作结果报告");
    const QString InvalidTitle = QStringLiteral("操作无效报告");
};

// Needs no database, so it is a plain test that runs once. 0x53E3 is 口, two bytes in GBK: ten of
// them make 20 and eleven make 22, the two sides of the password limit. In the mixed text, 1 + 2 +
// 1 gives 4. The emoji takes two UTF-16 units in a QString and still counts as one byte.
TEST(UserAccountsGbkTest, CountsChineseCharactersAsTwoBytes)
{
    const struct {
        QString text;
        int bytes;
    } cases[] = {
        { QString(), 0 },
        { QStringLiteral("abc"), 3 },
        { QStringLiteral("口令"), 4 },
        { QString(10, QChar(0x53E3)), 20 },
        { QString(11, QChar(0x53E3)), 22 },
        { QStringLiteral("a口b"), 4 },
        // Outside GBK: one "?" byte.
        { QStringLiteral("😀"), 1 },
        { QString(300, QChar(0x53E3)), 600 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::gbkByteCount(c.text), c.bytes) << c.text.toStdString();
}

TEST_P(UserAccountsTest, ListsTheSeededAdmin) { EXPECT_EQ(userNames(db()), QStringList { QStringLiteral("admin") }); }

TEST_P(UserAccountsTest, PasswordChangeKeepsNumberAndRights)
{
    // The fields are number, name, password and rights. A password change lists name, old
    // password, new password and its repetition.
    addUser(db(), { QStringLiteral("007"), QStringLiteral("张三"), QStringLiteral("old"), accounts::OrdinaryRights });
    // The blanks around the name and the new password are trimmed: the user is found as 张三 and the
    // password is stored as "new".
    changePassword(
        db(), { QStringLiteral(" 张三 "), QStringLiteral("old"), QStringLiteral(" new "), QStringLiteral(" new ") });
    const auto changed = row(QStringLiteral("张三"));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->id.toString(), QStringLiteral("007"));
    EXPECT_TRUE(testsupport::storesPassword(db(), changed->name, QStringLiteral("new")));
    EXPECT_EQ(changed->rights, accounts::OrdinaryRights);
    // The admin and this user: the change replaced the row and did not add a second one.
    EXPECT_EQ(rows().size(), 2u);
}

// The seeded admin has no number. A password change has to carry that through, neither refusing
// the user nor inventing a number. Converting to text lets both a Null and an empty number pass.
TEST_P(UserAccountsTest, AdminWithoutNumberKeepsItEmpty)
{
    changePassword(db(), { QStringLiteral("admin"), QString(), QStringLiteral("pw"), QStringLiteral("pw") });
    const auto admin = row(QStringLiteral("admin"));
    ASSERT_TRUE(admin);
    EXPECT_TRUE(admin->id.toString().isEmpty());
    EXPECT_TRUE(testsupport::storesPassword(db(), admin->name, QStringLiteral("pw")));
    EXPECT_EQ(admin->rights, accounts::AdvancedRights);
}

// Each case breaks one rule. The old password is compared as typed, so a blank does not match the
// admin's empty one. The two new passwords are also compared before trimming, so "a " and "a"
// differ although both would be stored as "a". The length cases are 11 × 2 = 22 bytes and 21 × 1 =
// 21 bytes, both over 20.
TEST_P(UserAccountsTest, PasswordChangeRefusals)
{
    const struct {
        PasswordChange change;
        const char* text;
    } cases[] = {
        { { QStringLiteral("nobody"), QString(), QString(), QString() }, "此用户不存在!" },
        { { QString(), QString(), QString(), QString() }, "此用户不存在!" },
        { { QStringLiteral("admin"), QStringLiteral(" "), QString(), QString() },
            "您输入的[原来口令]内容错误,请重新输入" },
        { { QStringLiteral("admin"), QString(), QStringLiteral("a"), QStringLiteral("b") },
            "您输入的[变更口令]和[确认口令]内容不符,请重新输入" },
        { { QStringLiteral("admin"), QString(), QStringLiteral("a "), QStringLiteral("a") },
            "您输入的[变更口令]和[确认口令]内容不符,请重新输入" },
        { { QStringLiteral("admin"), QString(), QString(11, QChar(0x53E3)), QString(11, QChar(0x53E3)) },
            "您输入的口令长度错误(不允许大于20个字符),请重新输入" },
        { { QStringLiteral("admin"), QString(), QString(21, QLatin1Char('x')), QString(21, QLatin1Char('x')) },
            "您输入的口令长度错误(不允许大于20个字符),请重新输入" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusalText([&] { changePassword(db(), c.change); }, ResultTitle), QString::fromUtf8(c.text));
        const auto admin = row(QStringLiteral("admin"));
        ASSERT_TRUE(admin);
        // Checked after each case, because the later cases count on the admin's old password still
        // being empty.
        EXPECT_TRUE(testsupport::storesPassword(db(), admin->name, QString()));
    }
}

// A Null password reads as empty when it is changed: the empty old password (as typed, so a blank
// is not empty) sets the new one; any other is refused and the Null stays.
TEST_P(UserAccountsTest, ANullPasswordIsChangedWithAnEmptyOldPassword)
{
    // The row is put in directly, since addUser refuses an empty password and so could not set up
    // this state.
    testsupport::addUserRow(db(), { QStringLiteral("8"), QStringLiteral("li"), QVariant(), accounts::OrdinaryRights });
    for (const QString& old : { QStringLiteral(" "), QStringLiteral("x") }) {
        EXPECT_EQ(refusalText(
                      [&] {
                          changePassword(db(), { QStringLiteral("li"), old, QStringLiteral("n"), QStringLiteral("n") });
                      },
                      ResultTitle),
            QStringLiteral("您输入的[原来口令]内容错误,请重新输入"))
            << old.toStdString();
        EXPECT_TRUE(row(QStringLiteral("li"))->password.isNull());
    }

    changePassword(db(), { QStringLiteral("li"), QString(), QStringLiteral("n"), QStringLiteral("n") });
    const auto changed = row(QStringLiteral("li"));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->id.toString(), QStringLiteral("8"));
    EXPECT_EQ(changed->rights, accounts::OrdinaryRights);
    EXPECT_TRUE(testsupport::storesPassword(db(), changed->name, QStringLiteral("n")));
}

// Both passwords are exactly at the limit: 10 × 2 and 20 × 1 bytes. The second change must present
// the first password as the old one, so it also proves that a password of full length can be used
// again.
TEST_P(UserAccountsTest, PasswordLengthLimitIsTwentyGbkBytes)
{
    QString old;
    for (const QString& password : { QString(10, QChar(0x53E3)), QString(20, QLatin1Char('x')) }) {
        changePassword(db(), { QStringLiteral("admin"), old, password, password });
        EXPECT_TRUE(testsupport::storesPassword(db(), QStringLiteral("admin"), password));
        old = password;
    }
}

TEST_P(UserAccountsTest, QuotesInEveryTextAreStoredAsTyped)
{
    // Pasted between quotes in a statement, this name would turn a condition into one that holds
    // for every row. It must act as plain text when adding, finding and deleting.
    const QString tricky = QStringLiteral("' or ''='");
    addUser(db(), { QStringLiteral("1'2"), tricky, QStringLiteral("p'w"), accounts::AdvancedRights });
    ASSERT_EQ(rows().size(), 2u);
    auto added = row(tricky);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->id.toString(), QStringLiteral("1'2"));
    EXPECT_TRUE(testsupport::storesPassword(db(), added->name, QStringLiteral("p'w")));

    changePassword(db(), { tricky, QStringLiteral("p'w"), QStringLiteral("'--"), QStringLiteral("'--") });
    EXPECT_TRUE(testsupport::storesPassword(db(), tricky, QStringLiteral("'--")));
    EXPECT_EQ(refusalText(
                  [&] {
                      changePassword(db(), { QStringLiteral("x' or '1'='1"), QString(), QString(), QString() });
                  },
                  ResultTitle),
        QStringLiteral("此用户不存在!"));

    // No user has that name: nothing goes, and the deletion is refused rather than reported done.
    EXPECT_THROW(deleteUser(db(), QStringLiteral("' or '1'='1")), db::RecordChanged);
    EXPECT_EQ(rows().size(), 2u);
    // Just the one user with this name goes, and the admin stays.
    deleteUser(db(), tricky);
    EXPECT_EQ(userNames(db()), QStringList { QStringLiteral("admin") });
}

TEST_P(UserAccountsTest, AddingAnExistingNameReplacesThatUser)
{
    addUser(db(), { QStringLiteral("1"), QStringLiteral("李四"), QStringLiteral("a"), accounts::OrdinaryRights });
    // Adding under a name already in use is not refused: number, password and rights are all
    // replaced. The function returns the name as stored, after trimming, which can differ from the
    // one passed in.
    const QString stored = addUser(
        db(), { QStringLiteral(" 2 "), QStringLiteral(" 李四 "), QStringLiteral(" b "), accounts::AdvancedRights });
    EXPECT_EQ(stored, QStringLiteral("李四"));
    const auto user = row(QStringLiteral("李四"));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id.toString(), QStringLiteral("2"));
    EXPECT_TRUE(testsupport::storesPassword(db(), user->name, QStringLiteral("b")));
    EXPECT_EQ(user->rights, accounts::AdvancedRights);
    EXPECT_EQ(rows().size(), 2u);
}

// The name alone identifies a user. With the admin, the two additions make three rows.
TEST_P(UserAccountsTest, TwoUsersMayShareANumber)
{
    addUser(db(), { QStringLiteral("9"), QStringLiteral("a"), QStringLiteral("x"), accounts::OrdinaryRights });
    addUser(db(), { QStringLiteral("9"), QStringLiteral("b"), QStringLiteral("x"), accounts::OrdinaryRights });
    EXPECT_EQ(rows().size(), 3u);
}

// The check for an empty password looks at the text as typed, so three blanks pass. Trimming comes
// afterwards and leaves an empty password in the table.
TEST_P(UserAccountsTest, BlankPasswordPassesAndIsStoredEmpty)
{
    addUser(db(), { QStringLiteral("5"), QStringLiteral("c"), QStringLiteral("   "), accounts::OrdinaryRights });
    EXPECT_TRUE(testsupport::storesPassword(db(), QStringLiteral("c"), QString()));
}

TEST_P(UserAccountsTest, NewUserRefusals)
{
    // Number and name count as empty when they hold only blanks, unlike the password, which is
    // refused only when nothing was typed.
    const NewUser cases[] = {
        { QString(), QStringLiteral("n"), QStringLiteral("p"), accounts::OrdinaryRights },
        { QStringLiteral("  "), QStringLiteral("n"), QStringLiteral("p"), accounts::OrdinaryRights },
        { QStringLiteral("1"), QStringLiteral("  "), QStringLiteral("p"), accounts::OrdinaryRights },
        { QStringLiteral("1"), QStringLiteral("n"), QString(), accounts::OrdinaryRights },
    };
    for (const NewUser& user : cases)
        EXPECT_EQ(refusalText([&] { addUser(db(), user); }, InvalidTitle),
            QStringLiteral("错误:员工编号和员工姓名及密码均不能为空！请您重新填写!"));
    // Counted once after all the cases: none of them may have added a row beside the admin.
    EXPECT_EQ(rows().size(), 1u);
}

TEST_P(UserAccountsTest, DeletingTheLastUserIsAllowed)
{
    EXPECT_EQ(refusalText([&] { deleteUser(db(), QStringLiteral("  ")); }, InvalidTitle),
        QStringLiteral("错误:请您选择要删除的用户名!"));
    // The name is trimmed before the lookup. Neither the admin nor the last remaining user is
    // protected, so the table can end up empty.
    deleteUser(db(), QStringLiteral(" admin "));
    EXPECT_TRUE(userNames(db()).isEmpty());
}

TEST_P(UserAccountsTest, FailingInsertKeepsTheOldRow)
{
    addUser(db(), { QStringLiteral("3"), QStringLiteral("王五"), QStringLiteral("old"), accounts::OrdinaryRights });
    // Set up after the first addition, which would otherwise fail too. Both calls below write
    // their row with an insert, so both run into the trigger.
    failEveryInsert();
    EXPECT_THROW(changePassword(
                     db(), { QStringLiteral("王五"), QStringLiteral("old"), QStringLiteral("n"), QStringLiteral("n") }),
        db::DbError);
    EXPECT_THROW(
        addUser(db(), { QStringLiteral("4"), QStringLiteral("王五"), QStringLiteral("new"), accounts::AdvancedRights }),
        db::DbError);
    const auto kept = row(QStringLiteral("王五"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->id.toString(), QStringLiteral("3"));
    EXPECT_TRUE(testsupport::storesPassword(db(), kept->name, QStringLiteral("old")));
    EXPECT_EQ(kept->rights, accounts::OrdinaryRights);
    // A transaction left open would take in later writes, and SQLite refuses to begin another
    // inside it.
    EXPECT_FALSE(db().inTransaction());
}

// The generator turns the parameter into the last part of each test's name, so a failure shows
// which kind of file it came from.
INSTANTIATE_TEST_SUITE_P(Files, UserAccountsTest, ::testing::Values(UserFile::Fresh, UserFile::Upgraded),
    [](const ::testing::TestParamInfo<UserFile>& paramInfo) { return testsupport::userFileName(paramInfo.param); });

} // namespace
