#include "platform/accounts/UserTable.h"

#include "platform/db/Database.h"

#include <utility>
#include <vector>

namespace accounts {

void createUserTable(db::Database& db)
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS 用户管理 (ID TEXT, 用户名 TEXT COLLATE NOCASE, 用户密码 TEXT,"
                              " 用户权限 TEXT)"));
}

void insertUser(db::Database& db, const QVariant& id, const QString& userName, const StoredPassword& password,
    const QVariant& rights)
{
    db::exec(db, QStringLiteral("INSERT INTO 用户管理 (ID, 用户名, 用户密码, 用户权限) VALUES (?, ?, ?, ?)"),
        { id, userName, password.text(), rights });
}

PasswordCheck checkPassword(db::Database& db, const QString& userName, const QString& typed)
{
    PasswordCheck check;
    std::optional<QString> stored;
    {
        // Read and let go of the row before the slow part, so no read is held open meanwhile.
        db::Statement query = db.prepare(QStringLiteral(
            "SELECT rowid, ID, 用户名, 用户密码, 用户权限 FROM 用户管理 WHERE 用户名 = ? ORDER BY rowid LIMIT 1"));
        query.bind(1, userName);
        if (query.step()) {
            check.found = true;
            check.rowId = query.columnInt64(0);
            check.id = query.columnValue(1);
            check.userName = query.columnValue(2);
            if (!query.isNull(3))
                stored = query.columnText(3);
            check.rights = query.columnValue(4);
        }
    }
    check.storedNull = check.found && !stored;
    check.storedHash = stored.value_or(QString());
    check.matches = passwordMatches(stored, typed);
    return check;
}

void strengthenPassword(db::Database& db, const PasswordCheck& check, const QString& typed)
{
    if (!check.matches || !hashIsWeakerThanToday(check.storedHash))
        return;
    const StoredPassword stronger = StoredPassword::hash(typed);
    try {
        db::exec(db, QStringLiteral("UPDATE 用户管理 SET 用户密码 = ? WHERE rowid = ? AND 用户密码 = ?"),
            { stronger.text(), check.rowId, check.storedHash });
    } catch (const db::DbError&) {
    }
}

void hashPlainPasswords(db::Database& db)
{
    std::vector<std::pair<qint64, QString>> plain;
    {
        db::Statement query = db.prepare(
            QStringLiteral("SELECT rowid, 用户密码 FROM 用户管理 WHERE 用户密码 IS NOT NULL ORDER BY rowid"));
        while (query.step()) {
            const QString text = query.columnText(1);
            if (!isPasswordHash(text))
                plain.emplace_back(query.columnInt64(0), text);
        }
    }
    // An update frees the cell it replaces; the engine is told to overwrite freed bytes, so the
    // texts do not stay behind in the pages' free space (Debian's build does so by default).
    const bool overwrote = db::scalar(db, QStringLiteral("PRAGMA secure_delete")).value_or(0).toInt() == 1;
    db.execute(QStringLiteral("PRAGMA secure_delete = ON"));
    for (const auto& [rowId, text] : plain)
        db::exec(db, QStringLiteral("UPDATE 用户管理 SET 用户密码 = ? WHERE rowid = ?"),
            { StoredPassword::hash(text).text(), rowId });
    if (!overwrote)
        db.execute(QStringLiteral("PRAGMA secure_delete = OFF"));
}

} // namespace accounts
