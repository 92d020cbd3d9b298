#pragma once

// The running program's session: the one shared connection, the logged-in user and his rights, and
// the settings loaded at start-up. Start-up opens and fills it; the shell hands it to every window
// it opens, and a window hands it (or a warehouse context made from it) on to what it opens.

#include "platform/db/Database.h"

#include <QString>
#include <memory>

namespace platform {

struct Session {
    std::unique_ptr<db::Database> connection;
    // The file and key the shared connection and every window's own connection open.
    QString connectionString;
    bool connectionOpened = false;

    QString userName;
    QString userRights;
    QString logOperatorName;

    qint64 docBackColor = 0;
    bool versionCheckOnStart = false;

    // The shared connection; throws db::DbError when start-up has not opened it.
    db::Database& database() const;

    // The writes a running program makes, each named, so a reader can find who changes the session.
    // Takes `database` as the shared connection; every window's own connection opens its file.
    void adoptConnection(std::unique_ptr<db::Database> database);
    // Closes the shared connection: before a restore replaces its file, and when the program ends.
    void closeConnection();
    // The user the operation log names and the rights that gate the buttons.
    void signIn(const QString& name, const QString& rights);
    void setDocBackColor(qint64 colour);
};

} // namespace platform
