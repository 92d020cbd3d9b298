#include "shell/UserAccounts.h"

#include "platform/GbkText.h"
#include "platform/Nz.h"
#include "platform/db/Database.h"
#include "shell/LoginService.h"

#include <algorithm>

namespace shell {

namespace {

    const QString ResultTitle = QStringLiteral("操作结果报告");
    const QString InvalidTitle = QStringLiteral("操作无效报告");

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
    const QString name = trimBlanks(change.userName);
    QVariant id;
    QVariant rights;
    {
        db::Statement query
            = db.prepare(QStringLiteral("SELECT ID, 用户密码, 用户权限 FROM 用户管理 WHERE 用户名 = ?"));
        query.bind(1, name);
        if (!query.step())
            throw UserAccountRefused(QStringLiteral("此用户不存在!"), ResultTitle);
        if (query.columnText(1) != change.oldPassword)
            throw UserAccountRefused(QStringLiteral("您输入的[原来口令]内容错误,请重新输入"), ResultTitle);
        // The replacement row keeps the user's number (also an empty one) and rights.
        id = query.columnValue(0);
        rights = query.columnValue(2);
    }
    if (change.newPassword != change.confirmPassword)
        throw UserAccountRefused(QStringLiteral("您输入的[变更口令]和[确认口令]内容不符,请重新输入"), ResultTitle);
    if (platform::gbkByteCount(change.newPassword) > MaxPasswordGbkBytes)
        throw UserAccountRefused(QStringLiteral("您输入的口令长度错误(不允许大于20个字符),请重新输入"), ResultTitle);

    db::Transaction transaction(db);
    db::exec(db, QStringLiteral("DELETE FROM 用户管理 WHERE 用户名 = ?"), { name });
    db::exec(db, QStringLiteral("INSERT INTO 用户管理 (ID, 用户名, 用户密码, 用户权限) VALUES (?, ?, ?, ?)"),
        { id, name, trimBlanks(change.newPassword), rights });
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
    db::exec(db, QStringLiteral("DELETE FROM 用户管理 WHERE 用户名 = ?"), { trimBlanks(userName) });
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
    db::Transaction transaction(db);
    db::exec(db, QStringLiteral("DELETE FROM 用户管理 WHERE 用户名 = ?"), { name });
    db::exec(db, QStringLiteral("INSERT INTO 用户管理 (ID, 用户名, 用户密码, 用户权限) VALUES (?, ?, ?, ?)"),
        { trimBlanks(user.id), name, trimBlanks(user.password), user.rights });
    transaction.commit();
    return name;
}

} // namespace shell
