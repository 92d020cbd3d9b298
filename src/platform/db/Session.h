#pragma once

// The running program's session: the one shared connection, the logged-in user and his rights, and
// the shell's setting loaded at start-up. Start-up opens and fills it; the shell hands it to every
// window it opens, and a window hands it (or a warehouse context made from it) on to what it opens.
// Its data is read through the accessors and changed only through the named writers below, so a
// reader finds who changes the session by the writer's name.

#include "platform/db/Database.h"

#include <QString>
#include <memory>

namespace platform {

class Session {
public:
    // The shared connection; throws db::DbError when start-up has not opened it.
    db::Database& database() const;
    // Whether the shared connection is open.
    bool connectionOpened() const { return m_connection != nullptr; }
    // The file the shared connection opened last, which every window's own connection opens; it
    // stays while the connection is closed around a compaction or a restore.
    const QString& connectionString() const { return m_connectionString; }

    const QString& userName() const { return m_userName; }
    const QString& userRights() const { return m_userRights; }

    bool versionCheckOnStart() const { return m_versionCheckOnStart; }

    // The writes a running program makes, each named, so a reader can find who changes the session.
    // Takes `database` as the shared connection; every window's own connection opens its file.
    void adoptConnection(std::unique_ptr<db::Database> database);
    // Closes the shared connection: before a compaction or a restore takes its file, and when the
    // program ends. Every held snapshot (db::HeldSnapshot) is released first.
    void closeConnection();
    // The user the operation log names and the rights that gate the buttons.
    void signIn(const QString& name, const QString& rights);
    // The start-up setting read with the user list: whether the version check runs at start.
    void setVersionCheckOnStart(bool check);

private:
    std::unique_ptr<db::Database> m_connection;
    QString m_connectionString;
    QString m_userName;
    QString m_userRights;
    bool m_versionCheckOnStart = false;
};

} // namespace platform
