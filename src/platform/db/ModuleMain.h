#pragma once

// The shared state of the whole program: the one database connection, the logged-in user, the
// settings loaded at start-up and the values windows hand to each other. Each exists once per run.

#include "platform/db/Database.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

// Only a pointer to it is kept here; the windows that set and read it include it themselves.
class QWidget;

inline std::unique_ptr<db::Database> AppConnection;
// The file and key the shared connection and every window's own connection open.
inline QString AppConnectionString;
inline bool ConnOpened = false;

inline QString CurrentUserName;
inline QString CurrentUserRights;
inline QString LogOperatorName;

inline qint64 DocBackColor = 0;
inline bool VersionCheckOnStart = false;
inline QString ReminderTime;
inline qint64 SenderInputColor = 0;
inline qint64 ReceiverInputColor = 0;

// The warehouse window the user sees; set by the main menu before that window loads.
inline QPointer<QWidget> WarehouseMainForm;

inline QStringList BeijingDistricts;
inline QStringList ChongqingDistricts;
inline QStringList ShenzhenDistricts;
inline QStringList TianjinDistricts;
inline QStringList ShanghaiDistricts;

// The shared connection; throws db::DbError when start-up has not opened it.
db::Database& appDb();

// Rights texts as stored in 用户管理.
inline const QString AdvancedRights = QStringLiteral("高级用户");
inline const QString OrdinaryRights = QStringLiteral("普通用户");
// Most rights tests count "admin" as advanced too.
bool hasAdvancedRights(const QString& rights);
