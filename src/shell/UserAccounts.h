#pragma once

// The rules of the user accounts window over the table 用户管理: listing users, changing a
// password by typing the old one, deleting and adding users. Every statement binds its values;
// a replacement (delete, then insert) runs in one transaction, so a failing insert keeps the old
// row. Refusals throw UserAccountRefused with the text and title the window shows; engine
// failures throw db::DbError.

#include "platform/Refusal.h"

#include <QString>
#include <QStringList>

namespace accounts {
struct PasswordCheck;
}

namespace db {
class Database;
}

namespace shell {

// A request the rules refuse; nothing was changed. Shown without an icon, with an OK button.
class UserAccountRefused : public platform::Refusal {
public:
    UserAccountRefused(const QString& text, const QString& title);
};

// The longest password, in bytes of the GBK code page (a Chinese character counts two).
constexpr int MaxPasswordGbkBytes = 20;

// The user names in the order they were stored (a Null name reads as ""). Throws db::DbError.
QStringList userNames(db::Database& db);

// Typed names, numbers and stored passwords lose their blanks (spaces) at both ends.
struct PasswordChange {
    QString userName; // the chosen name, trimmed here
    QString oldPassword; // compared exactly as typed
    QString newPassword; // counted as typed, stored trimmed
    QString confirmPassword;
};
// Checks the old password (as typed) against the stored hash, then replaces the user's row with one
// holding the new password, hashed, and the same number and rights, in one transaction that first
// checks the row is still as checked (db::RecordChanged, nothing written, when another program
// changed or deleted it). The two steps below, one after the other.
void changePassword(db::Database& db, const PasswordChange& change);
// The change's refusals, in order, against the user's row as it is now; returns the row as checked.
accounts::PasswordCheck checkPasswordChange(db::Database& db, const PasswordChange& change);
// Hashes the change's new password (trimmed), which takes a while, then replaces the row `check`
// read, only while it is still as read: db::RecordChanged otherwise, and nothing is written.
void storePasswordChange(db::Database& db, const accounts::PasswordCheck& check, const PasswordChange& change);

// Refuses an empty (trimmed) name; otherwise deletes every row of that name, or throws
// db::RecordChanged when there is none any more.
void checkUserToDelete(const QString& userName);
void deleteUser(db::Database& db, const QString& userName);

struct NewUser {
    QString id;
    QString userName;
    QString password;
    QString rights;
};
// Refuses an empty (trimmed) number or name, or an empty password as typed.
void checkNewUser(const NewUser& user);
// Replaces any user of the same name with the new one; returns the trimmed name stored.
QString addUser(db::Database& db, const NewUser& user);

} // namespace shell
