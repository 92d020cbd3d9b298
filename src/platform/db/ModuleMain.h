#pragma once

// The shared names of the whole program: the one database connection, the logged-in user, the
// settings loaded at start-up. Each is a view of the session (platform::Session), which holds them.

#include "platform/db/Database.h"
#include "platform/db/Session.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

// Only a pointer to it is kept here; the windows that set and read it include it themselves.
class QWidget;

// Views of the session's fields, under the names the windows share.
inline std::unique_ptr<db::Database>& AppConnection = platform::session().connection;
// The file and key the shared connection and every window's own connection open.
inline QString& AppConnectionString = platform::session().connectionString;

inline QString& CurrentUserName = platform::session().userName;
inline QString& CurrentUserRights = platform::session().userRights;

inline qint64& DocBackColor = platform::session().docBackColor;
inline qint64& SenderInputColor = platform::session().senderInputColor;
inline qint64& ReceiverInputColor = platform::session().receiverInputColor;

// The warehouse window the user sees; set by the main menu before that window loads.
inline QPointer<QWidget>& WarehouseMainForm = platform::session().warehouseMainForm;

// The shared connection; throws db::DbError when start-up has not opened it.
db::Database& appDb();

// Rights texts as stored in 用户管理.
inline const QString AdvancedRights = QStringLiteral("高级用户");
inline const QString OrdinaryRights = QStringLiteral("普通用户");
// Most rights tests count "admin" as advanced too.
bool hasAdvancedRights(const QString& rights);
