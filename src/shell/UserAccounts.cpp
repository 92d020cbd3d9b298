#include "shell/UserAccounts.h"

#include "platform/GbkText.h"
#include "platform/Nz.h"
#include "platform/accounts/UserTable.h"
#include "platform/db/Database.h"
#include "platform/db/LoadedRow.h"
#include "shell/LoginService.h"

#include <algorithm>

namespace shell {

namespace {

    const QString ResultTitle = QStringLiteral("操作结果报告");
    const QString InvalidTitle = QStringLiteral("操作无效报告");

    // A user's row as the password check read it, found by its rowid.
    db::LoadedRow checkedRow(const accounts::PasswordCheck& check)
    {
        static const db::RowShape shape { QStringLiteral("用户管理"), QStringLiteral("rowid"),
            { QStringLiteral("ID"), QStringLiteral("用户名"), QStringLiteral("用户密码"),
                QStringLiteral("用户权限") } };
        return { shape, QVariant::fromValue(check.rowId),
            { NzStr(check.id), NzStr(check.userName), check.storedHash, NzStr(check.rights) } };
    }

    // The users of a name, as the window's list shows them: by the name alone.
    db::LoadedRow namedUser(const QString& name)
    {
        static const db::RowShape shape { QStringLiteral("用户管理"), QStringLiteral("用户名"), {} };
        return { shape, name, {} };
    }

} // namespace

UserAccountRefused::UserAccountRefused(const QString& text, const QString& title)
    : platform::Refusal(text, title)
{
}

QStringList userNames(db::Database& db)
{
    QStringList names;
    db::Statement query = db.prepare(QStringLiteral("SELECT 用户名 FROM 用户管理 ORDER BY rowid"));
    while (query.step())
        names << NzStr(query.columnValue(0));
    return names;
}

void changePassword(db::Database& db, const PasswordChange& change)
{
    storePasswordChange(db, checkPasswordChange(db, change), change);
}

accounts::PasswordCheck checkPasswordChange(db::Database& db, const PasswordChange& change)
{
    const QString name = trimBlanks(change.userName);
    const accounts::PasswordCheck check = accounts::checkPassword(db, name, change.oldPassword);
    if (!check.found)
        throw UserAccountRefused(QStringLiteral("此用户不存在!"), ResultTitle);
    // A user stored without a password cannot log in, but his password can be set: its old
    // password reads as empty here, so the empty text (as typed, blanks count) is accepted.
    const bool oldMatches = check.matches || (check.storedNull && change.oldPassword.isEmpty());
    if (!oldMatches)
        throw UserAccountRefused(QStringLiteral("您输入的[原来口令]内容错误,请重新输入"), ResultTitle);
    if (change.newPassword != change.confirmPassword)
        throw UserAccountRefused(QStringLiteral("您输入的[变更口令]和[确认口令]内容不符,请重新输入"), ResultTitle);
    if (platform::gbkByteCount(change.newPassword) > MaxPasswordGbkBytes)
        throw UserAccountRefused(QStringLiteral("您输入的口令长度错误(不允许大于20个字符),请重新输入"), ResultTitle);
    return check;
}

void storePasswordChange(db::Database& db, const accounts::PasswordCheck& check, const PasswordChange& change)
{
    const QString name = trimBlanks(change.userName);
    const accounts::StoredPassword password = accounts::StoredPassword::hash(trimBlanks(change.newPassword));
    db::Transaction transaction(db);
    // The row the old password was checked against, unless another program changed or deleted it
    // meanwhile: then nothing is written (and no deleted user comes back).
    checkedRow(check).require(db);
    db::exec(db, QStringLiteral("DELETE FROM 用户管理 WHERE 用户名 = ?"), { name });
    // The replacement row keeps the user's number (also an empty one) and rights.
    accounts::insertUser(db, check.id, name, password, check.rights);
    transaction.commit();
}

void checkUserToDelete(const QString& userName)
{
    if (trimBlanks(userName).isEmpty())
        throw UserAccountRefused(QStringLiteral("错误:请您选择要删除的用户名!"), InvalidTitle);
}

void deleteUser(db::Database& db, const QString& userName)
{
    checkUserToDelete(userName);
    // A user another program deleted meanwhile is refused, not reported deleted.
    db::removeLoadedRows(db, { namedUser(trimBlanks(userName)) });
}

void checkNewUser(const NewUser& user)
{
    if (trimBlanks(user.id).isEmpty() || trimBlanks(user.userName).isEmpty() || user.password.isEmpty())
        throw UserAccountRefused(
            QStringLiteral("错误:员工编号和员工姓名及密码均不能为空！请您重新填写!"), InvalidTitle);
}

QString addUser(db::Database& db, const NewUser& user)
{
    checkNewUser(user);
    const QString name = trimBlanks(user.userName);
    const accounts::StoredPassword password = accounts::StoredPassword::hash(trimBlanks(user.password));
    db::Transaction transaction(db);
    db::exec(db, QStringLiteral("DELETE FROM 用户管理 WHERE 用户名 = ?"), { name });
    accounts::insertUser(db, trimBlanks(user.id), name, password, user.rights);
    transaction.commit();
    return name;
}

} // namespace shell
