#pragma once

// The user table 用户管理, one row per user, its columns in a fixed order: ID (the user's number,
// may be Null or empty), 用户名 (the key every statement finds a row by, compared without regard to
// case), 用户密码 (a StoredPassword, or Null, which never matches) and 用户权限. This is the only
// code that reads or writes 用户密码; the shell lists and deletes users by name itself. Statements
// bind every value; engine failures throw db::DbError.

#include "platform/accounts/PasswordHash.h"
#include "platform/db/SchemaVersions.h"

#include <QString>
#include <QVariant>

namespace db {
class Database;
}

namespace accounts {

void createUserTable(db::Database& db);

// Inserts one user; a null `id` or `rights` is stored as Null. The caller hashes the password
// before it opens its transaction, so the write lock is not held while the hash is made.
void insertUser(db::Database& db, const QVariant& id, const QString& userName, const StoredPassword& password,
    const QVariant& rights);

// The first row (in the order stored) of a user, and whether a typed password is his.
struct PasswordCheck {
    bool found = false;
    bool matches = false;
    QVariant id; // the row's columns as stored (null QVariant for Null)
    QVariant userName;
    QVariant rights;
    qint64 rowId = 0;
    QString storedHash; // what the row held at the check, for strengthenPassword
    bool storedNull = false; // the row's password is Null (never matches; see changePassword)
};

// Finds `userName` as given and checks `typed` as given (callers trim what their rule trims).
// A missing user costs as long as a present one.
PasswordCheck checkPassword(db::Database& db, const QString& userName, const QString& typed);

// After a check that matched: when the row's hash was made with a lower work factor than today's,
// stores `typed` hashed with today's, unless the row changed meanwhile. The login still succeeds
// when the file cannot be written now (the next login tries again), so a failure is passed over.
void strengthenPassword(db::Database& db, const PasswordCheck& check, const QString& typed);

// The schema version of the upgrade that hashes the passwords an older file holds as text.
inline constexpr int HashedPasswordsVersion = db::versions::HashedPasswords;

// The upgrade itself, run inside the upgrade's transaction: every text password becomes its hash;
// a row already hashed is left alone and a Null stays Null.
void hashPlainPasswords(db::Database& db);

} // namespace accounts
