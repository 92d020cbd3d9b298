/*
 * Takes a login attempt through its checks in order and hands back user data only on success.
 */
#include "shell/LoginService.h"

#include "platform/Nz.h"
#include "platform/accounts/UserTable.h"

namespace shell {

LoginResult checkLogin(db::Database& db, const QString& chosenName, const QString& typedPassword)
{
    if (chosenName.isEmpty())
        return { LoginOutcome::NoUserChosen, {}, {} };
    // The same trimmed text is checked and later passed to strengthenPassword, so a renewed hash
    // still fits what the next login compares.
    const QString typed = trimBlanks(typedPassword);
    const accounts::PasswordCheck check = accounts::checkPassword(db, trimBlanks(chosenName), typed);
    if (!check.found)
        return { LoginOutcome::UnknownUser, {}, {} };
    if (!check.matches)
        return { LoginOutcome::WrongPassword, {}, {} };
    accounts::strengthenPassword(db, check, typed);
    return { LoginOutcome::Success, NzStr(check.userName), NzStr(check.rights) };
}

} // namespace shell
