#include "shell/LoginService.h"

#include "platform/Nz.h"
#include "platform/db/Database.h"

namespace shell {

LoginResult checkLogin(db::Database& db, const QString& chosenName, const QString& typedPassword)
{
    if (chosenName.isEmpty())
        return { LoginOutcome::NoUserChosen, {}, {} };
    db::Statement st = db.prepare(
        QStringLiteral("SELECT 用户名, 用户密码, 用户权限 FROM 用户管理 WHERE 用户名 = ? ORDER BY rowid LIMIT 1"));
    st.bind(1, trimBlanks(chosenName));
    if (!st.step())
        return { LoginOutcome::UnknownUser, {}, {} };
    if (st.isNull(1) || st.columnText(1) != trimBlanks(typedPassword))
        return { LoginOutcome::WrongPassword, {}, {} };
    return { LoginOutcome::Success, NzStr(st.columnValue(0)), NzStr(st.columnValue(2)) };
}

} // namespace shell
