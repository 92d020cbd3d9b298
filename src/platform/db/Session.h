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
    QString reminderTime;
    qint64 senderInputColor = 0;
    qint64 receiverInputColor = 0;

    // The shared connection; throws db::DbError when start-up has not opened it.
    db::Database& database() const;
};

} // namespace platform
