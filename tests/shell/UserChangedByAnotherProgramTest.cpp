// The user accounts window changing or deleting a user that another program changed, deleted, or
// changed and changed back after the window listed it: no deleted user comes back, the other
// program's password is not overwritten unseen, and a user gone meanwhile is not reported deleted.
// "The other program" is a second connection on the same file, writing through the same rules.
#include "platform/accounts/Rights.h"
#include "platform/accounts/UserTable.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/LoadedRow.h"
#include "shell/Frm_YongHGL.h"
#include "shell/UserAccounts.h"
#include "support/AppFixture.h"
#include "support/CaseName.h"
#include "support/Passwords.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

enum class Other { ChangedPassword, Deleted, ChangedAndChangedBack };
enum class Ours { ChangePassword, Delete };

struct UserCase {
    const char* why;
    Other other;
    Ours ours;
    const char* text; // the window's last message
    // The user's password afterwards; none when the user is gone.
    const char* password;
};

// A row as its name shows it, in a failure and in the test's listing.
void PrintTo(const UserCase& c, std::ostream* out) { *out << testsupport::caseName(c.why); }

const UserCase UserCases[] = {
    // The old password typed is no longer the user's: the other program's password stays.
    { "another program's new password stays", Other::ChangedPassword, Ours::ChangePassword,
        "您输入的[原来口令]内容错误,请重新输入", "theirs" },
    { "a user deleted meanwhile is not brought back by a password change", Other::Deleted, Ours::ChangePassword,
        "此用户不存在!", nullptr },
    { "a password changed and changed back is changed", Other::ChangedAndChangedBack, Ours::ChangePassword,
        "【变更口令】操作成功!", "mine" },
    // The list shows the names alone: the user shown is the user deleted.
    { "a user whose password changed is deleted", Other::ChangedPassword, Ours::Delete, "【删除口令】操作成功!",
        nullptr },
    { "a user deleted meanwhile is not reported deleted", Other::Deleted, Ours::Delete,
        "这条记录已被另一个程序修改或删除，请重新打开后再修改", nullptr },
    { "a user changed and changed back is deleted", Other::ChangedAndChangedBack, Ours::Delete, "【删除口令】操作成功!",
        nullptr },
};

class UserChangedByAnotherProgramTest : public testsupport::AppFixture,
                                        public ::testing::WithParamInterface<UserCase> { };

TEST_P(UserChangedByAnotherProgramTest, NoUserComesBackAndNoPasswordIsOverwrittenUnseen)
{
    const UserCase& c = GetParam();
    const QString name = QStringLiteral("b");
    shell::addUser(db(), { QStringLiteral("7"), name, QStringLiteral("old"), accounts::OrdinaryRights });
    testsupport::session().signIn(testsupport::session().userName(), accounts::AdvancedRights);
    Frm_YongHGL window(session());
    window.Combo1->setCurrentIndex(window.Combo1->findText(name));

    {
        const std::unique_ptr<db::Database> other = db::openOtherConnection(db().path());
        switch (c.other) {
        case Other::ChangedPassword:
            shell::changePassword(
                *other, { name, QStringLiteral("old"), QStringLiteral("theirs"), QStringLiteral("theirs") });
            break;
        case Other::Deleted:
            shell::deleteUser(*other, name);
            break;
        case Other::ChangedAndChangedBack:
            shell::changePassword(
                *other, { name, QStringLiteral("old"), QStringLiteral("theirs"), QStringLiteral("theirs") });
            shell::changePassword(
                *other, { name, QStringLiteral("theirs"), QStringLiteral("old"), QStringLiteral("old") });
            break;
        }
    }

    if (c.ours == Ours::ChangePassword) {
        window.Text1->setText(QStringLiteral("old"));
        window.Text2->setText(QStringLiteral("mine"));
        window.Text3->setText(QStringLiteral("mine"));
        window.Comd_BaoC->click();
    } else {
        dialogs.answer(ui::Answer::Ok);
        window.Comd_Del->click();
    }

    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text, QString::fromUtf8(c.text));
    EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("操作结果报告"));
    EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::None);
    const int rows
        = db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM 用户管理 WHERE 用户名 = ?"), { name })->toInt();
    EXPECT_EQ(rows, c.password ? 1 : 0);
    if (c.password) {
        EXPECT_TRUE(testsupport::storesPassword(db(), name, QString::fromUtf8(c.password)));
    }
    // After a deletion, refused or not, the list shows the users as they are now.
    if (c.ours == Ours::Delete) {
        EXPECT_LT(window.Combo1->findText(name), 0);
    }
    EXPECT_FALSE(db().inTransaction());
}

INSTANTIATE_TEST_SUITE_P(Cases, UserChangedByAnotherProgramTest, ::testing::ValuesIn(UserCases),
    [](const ::testing::TestParamInfo<UserCase>& row) { return testsupport::caseName(row.param.why); });

// Between checking the old password and storing the new one the new password is hashed, which
// takes a while: another program that changes or deletes the user meanwhile keeps its change.
struct MeanwhileCase {
    const char* why;
    const char* sql; // the other program's writes to user b, run in order
    const char* sql2;
    bool stored; // whether the new password is stored
    const char* password; // the user's password afterwards; none when the user is gone
    const char* rights;
};

void PrintTo(const MeanwhileCase& c, std::ostream* out) { *out << testsupport::caseName(c.why); }

const MeanwhileCase MeanwhileCases[] = {
    { "rights changed meanwhile stay and the password stays", "UPDATE 用户管理 SET 用户权限 = '高级用户'", nullptr,
        false, "old", "高级用户" },
    { "a user deleted meanwhile does not come back", "DELETE FROM 用户管理", nullptr, false, nullptr, nullptr },
    // A password changed meanwhile is another hash, also when it is the same password again.
    { "a password changed meanwhile stays",
        "UPDATE 用户管理 SET 用户密码 = (SELECT 用户密码 FROM 用户管理 WHERE 用户名 = 'c')", nullptr, false, "theirs",
        "普通用户" },
    { "rights changed and changed back take the new password", "UPDATE 用户管理 SET 用户权限 = '高级用户'",
        "UPDATE 用户管理 SET 用户权限 = '普通用户'", true, "mine", "普通用户" },
};

class PasswordChangedMeanwhileTest : public testsupport::AppFixture,
                                     public ::testing::WithParamInterface<MeanwhileCase> { };

TEST_P(PasswordChangedMeanwhileTest, TheNewPasswordIsStoredOnlyInTheRowAsChecked)
{
    const MeanwhileCase& c = GetParam();
    const QString name = QStringLiteral("b");
    shell::addUser(db(), { QStringLiteral("7"), name, QStringLiteral("old"), accounts::OrdinaryRights });
    // User c's row holds the hash of "theirs", for the other program to copy.
    shell::addUser(
        db(), { QStringLiteral("8"), QStringLiteral("c"), QStringLiteral("theirs"), accounts::OrdinaryRights });
    const shell::PasswordChange change { name, QStringLiteral("old"), QStringLiteral("mine"), QStringLiteral("mine") };
    const accounts::PasswordCheck check = shell::checkPasswordChange(db(), change);
    {
        const std::unique_ptr<db::Database> other = db::openOtherConnection(db().path());
        for (const char* sql : { c.sql, c.sql2 }) {
            if (sql)
                db::exec(*other, QString::fromUtf8(sql) + QStringLiteral(" WHERE 用户名 = ?"), { name });
        }
    }

    if (c.stored) {
        shell::storePasswordChange(db(), check, change);
    } else {
        try {
            shell::storePasswordChange(db(), check, change);
            ADD_FAILURE() << "stored";
        } catch (const db::RecordChanged& refusal) {
            EXPECT_EQ(refusal.text(), QStringLiteral("这条记录已被另一个程序修改或删除，请重新打开后再修改"));
            EXPECT_EQ(refusal.title(), QStringLiteral("提示"));
            EXPECT_EQ(refusal.icon(), platform::MessageIcon::Exclamation);
        }
    }
    EXPECT_FALSE(db().inTransaction());
    const int rows
        = db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM 用户管理 WHERE 用户名 = ?"), { name })->toInt();
    EXPECT_EQ(rows, c.password ? 1 : 0);
    if (c.password) {
        EXPECT_TRUE(testsupport::storesPassword(db(), name, QString::fromUtf8(c.password)));
        EXPECT_EQ(
            db::scalar(db(), QStringLiteral("SELECT 用户权限 FROM 用户管理 WHERE 用户名 = ?"), { name })->toString(),
            QString::fromUtf8(c.rights));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PasswordChangedMeanwhileTest, ::testing::ValuesIn(MeanwhileCases),
    [](const ::testing::TestParamInfo<MeanwhileCase>& row) { return testsupport::caseName(row.param.why); });

} // namespace
