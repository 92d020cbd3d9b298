#pragma once

#include <QString>

namespace db {
class Database;
}

// The login rules: who may log in with which password.
namespace shell {

inline const QString NoUserChosenText = QStringLiteral("请您选择用户姓名！");
inline const QString NoUserChosenTitle = QStringLiteral("登录");
inline const QString UnknownUserText = QStringLiteral("该用户名不存在,或用户密码错误");
inline const QString WrongPasswordText = QStringLiteral("用户密码错误!请您重新输入！");
inline const QString LoginRefusedTitle = QStringLiteral("操作失败报告");

enum class LoginOutcome { NoUserChosen, UnknownUser, WrongPassword, Success };

struct LoginResult {
    LoginOutcome outcome;
    QString userName; // on success: 用户名 as stored
    QString rights; // on success: 用户权限, "" when Null
};

// Checks a chosen user name and a typed password against 用户管理. The name is found without its
// outer blanks; the password must match the stored one exactly (case and all) once its outer
// blanks are gone, and a Null password never matches. A check takes as long whether the user exists
// or not; a successful one stores the hash again when it was made with a lower work factor than
// today's. Throws db::DbError when the look-up fails.
LoginResult checkLogin(db::Database& db, const QString& chosenName, const QString& typedPassword);

} // namespace shell
