#pragma once

#include "platform/db/Session.h"
#include "shell/RunningProgram.h"
#include "shell/StartupFailure.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace db {
class Database;
}

// The start-up sequence that the login window runs before it appears: screen check, the shared
// connection, the session's settings and the user list. Messages go through the dialog seam.
namespace shell {

constexpr int MinScreenWidthTwips = 15300;
constexpr int MinScreenHeightTwips = 11475;

inline const QString SmallScreenText
    = QStringLiteral("软件需要 1024 * 768 的屏幕分辨率才能正常显示。否则运行界面可能和设计界面不相同。");
inline const QString SmallScreenTitle = QStringLiteral("屏幕尺寸较小");
inline const QString NoUsersText = QStringLiteral("该用户编号不存在,或用户密码错误");
inline const QString NoUsersTitle = QStringLiteral("操作失败报告");

// The primary screen's size in twips.
QSize primaryScreenTwips();
bool screenLargeEnough(QSize screenTwips);
// Shows the small-screen notice when the screen is too small; start-up goes on either way.
void checkScreenSize(QSize screenTwips);

// Loads the settings start-up reads from the session's connection: the warehouse documents' colour
// and the session's versionCheckOnStart. A missing row gives the default. Throws db::DbError when a
// statement fails. The waybill settings are the waybill windows' own: they read them as they open.
void loadSettings(RunningProgram& program);
// The setting start-up reads after the user list: versionCheckOnStart.
void loadSettingsAfterUserList(platform::Session& session);

// The user names of 用户管理 in stored order (userNames); shows the notice when there are none.
// Throws db::DbError when the statement fails.
QStringList loadUserList(db::Database& db);

// Opens the session's shared connection on the data folder's database, brought up to date, which
// names the session's connectionString. Throws db::DbError; the session is then
// left as it was.
void openAppConnection(platform::Session& session);
// Starts opening the session's shared connection as openAppConnection does, on a thread of its
// own, when it is not open and no open is under way: the key stretching, the lock and the schema
// check then go on while the login window is built. Nothing of it is seen until the start-up
// takes the connection (runStartup), which reports a failure of the open there, as its own.
void openConnectionAhead(RunningProgram& program);
// Closes the session's connection (around compaction); openAppConnection opens it again.
void closeAppConnection(platform::Session& session);

// Runs the start-up up to the user list: the screen check, opening the connection when it is not
// open yet, the settings and the user list. A database that cannot be opened or read ends the
// start-up after a message with the engine's error; the file is left as it was. A connection
// opened ahead (openConnectionAhead) is taken, once its open is over, in place of opening one. Returns the
// user list, or nothing when the program must end. The settings are read from the connection of
// `program`'s session.
std::optional<QStringList> runStartup(QSize screenTwips, RunningProgram& program);

// The last step, the start-up version check as the session's settings ask; with `loginWindow`
// its download waits for that window's first paint. False (after its message) when it failed.
bool finishStartup(const platform::Session& session, QWidget* loginWindow = nullptr);

} // namespace shell
