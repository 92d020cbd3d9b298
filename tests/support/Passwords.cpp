// Password hashing at the least work factor for the tests, and the program's own where a test proves it.
#include "support/Passwords.h"

#include "platform/db/Database.h"

namespace testsupport {

::testing::AssertionResult storesPassword(db::Database& database, const QString& name, const QString& password)
{
    db::Statement query
        = database.prepare(QStringLiteral("SELECT 用户密码 FROM 用户管理 WHERE 用户名 = ? ORDER BY rowid LIMIT 1"));
    query.bind(1, name);
    if (!query.step())
        return ::testing::AssertionFailure() << "no row";
    const QString stored = query.columnText(0);
    if (!accounts::isPasswordHash(stored))
        return ::testing::AssertionFailure() << "not a hash: " << stored.toStdString();
    if (!accounts::passwordMatches(stored, password))
        return ::testing::AssertionFailure() << "not the hash of " << password.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace testsupport
