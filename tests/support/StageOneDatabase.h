// A database file as the program's first release left it, with its users.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>
#include <vector>

namespace db {
class Database;
}

namespace testsupport {

// A database file as the program's first release left it: 1 KiB pages, no schema version
// (user_version 0), the tables of that release with the admin user, in write-ahead-log mode.
void makeStageOneDatabase(const QString& path);

// A user row as the first release stored it: the password as text, or Null.
struct StageOneUser {
    QVariant id;
    QString name;
    QVariant password;
    QVariant rights;
};

// Stores one user row as given into `database`, a first release's file or today's alike.
void addUserRow(db::Database& database, const StageOneUser& user);

// Closes the shared connection, puts a first-release file holding `users` (after its admin with an
// empty password) in place of the data folder's database and opens it as start-up does, which
// upgrades it: the passwords are hashed from then on.
void reopenAsUpgradedStageOneDatabase(const std::vector<StageOneUser>& users);

// Where a test's users come from: added by today's program to a fresh file, or stored as text by
// the first release and hashed by the upgrade at start.
enum class UserFile { Fresh, Upgraded };
inline const char* userFileName(UserFile file) { return file == UserFile::Fresh ? "Fresh" : "Upgraded"; }
inline void PrintTo(UserFile file, std::ostream* out) { *out << userFileName(file); }

// The names of the tables in the file at `path`, sorted.
QStringList tableNames(const QString& path);
// Every row of the given tables (all when none are given), one line each, table by table: for
// checking that a copy lost nothing. The passwords of 用户管理 show as "*": the first start hashes
// them, and tests of their own check what they became.
QString allRows(const QString& path, const QStringList& tables = {});

} // namespace testsupport
