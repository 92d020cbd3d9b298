#include "shell/Startup.h"

#include "platform/Geometry.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Settings.h"
#include "platform/ui/Dialogs.h"
#include "shell/UserAccounts.h"
#include "shell/VersionCheck.h"

#include <QGuiApplication>
#include <QScreen>
#include <exception>

namespace shell {

namespace {

    using db::SettingsTable;

    // Row '97': "0" turns the check off; any other number, or no row, leaves it on. A value that is
    // no number at all counts as the missing row it stands for.
    bool readVersionCheckFlag(db::Database& db)
    {
        const std::optional<QString> value = db::readSetting(db, SettingsTable::Basic_beiyong, QStringLiteral("97"));
        if (!value)
            return true;
        bool ok = false;
        const qint64 number = value->trimmed().toLongLong(&ok);
        return !ok || number != 0;
    }

    // The warehouse settings store the chosen document colour in row '999' of Basic_User; reading it
    // first keeps that choice across restarts. Row '999' of Basic_beiyong comes next, then the default.
    qint64 readDocBackColor(db::Database& db)
    {
        const QString uid = QStringLiteral("999");
        const qint64 chosen = db::readColorSetting(db, SettingsTable::Basic_User, uid, 0);
        if (chosen != 0)
            return chosen;
        return db::readColorSetting(db, SettingsTable::Basic_beiyong, uid, platform::DefaultInputColor);
    }

    void showFailure(int code, const QString& message)
    {
        ui::message(startupFailureText(code, message), QString(), ui::Icon::Critical, ui::Buttons::Ok);
    }

} // namespace

QSize primaryScreenTwips()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return { 0, 0 };
    const QSize px = screen->size();
    return { platform::pxToTwips(px.width()), platform::pxToTwips(px.height()) };
}

bool screenLargeEnough(QSize screenTwips)
{
    return screenTwips.width() >= MinScreenWidthTwips && screenTwips.height() >= MinScreenHeightTwips;
}

void checkScreenSize(QSize screenTwips)
{
    if (!screenLargeEnough(screenTwips))
        ui::message(SmallScreenText, SmallScreenTitle, ui::Icon::Information, ui::Buttons::Ok);
}

void loadSettings(platform::Session& session)
{
    session.setDocBackColor(readDocBackColor(session.database()));
    loadSettingsAfterUserList(session);
}

void loadSettingsAfterUserList(platform::Session& session)
{
    db::Database& db = session.database();
    session.versionCheckOnStart = readVersionCheckFlag(db);
}

QStringList loadUserList(db::Database& db)
{
    const QStringList names = userNames(db);
    if (names.isEmpty())
        ui::message(NoUsersText, NoUsersTitle, ui::Icon::None, ui::Buttons::Ok);
    return names;
}

void openAppConnection(platform::Session& session) { session.adoptConnection(db::openAppDatabase()); }

void closeAppConnection(platform::Session& session) { session.closeConnection(); }

std::optional<QStringList> runStartup(QSize screenTwips, platform::Session& session)
{
    checkScreenSize(screenTwips);
    try {
        // A database that does not open is reported and ends the program: it is never set
        // aside for an empty one, which would hide the shop's data.
        if (!session.connectionOpened || !session.connection)
            openAppConnection(session);
        db::Database& db = session.database();
        // The document colour, the user list, then the other settings: a failing settings read
        // comes after the notice of an empty user table, as the steps run one after another.
        session.setDocBackColor(readDocBackColor(db));
        QStringList users = loadUserList(db);
        loadSettingsAfterUserList(session);
        return users;
    } catch (const db::DbError& e) {
        showFailure(e.code(), e.message());
    } catch (const std::exception& e) {
        showFailure(0, QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

bool finishStartup(const platform::Session& session)
{
    try {
        // The check itself decides by the session's versionCheckOnStart; it also clears an old version file
        // when the check is off.
        CheckVersionAtStart(session.versionCheckOnStart);
        return true;
    } catch (const db::DbError& e) {
        showFailure(e.code(), e.message());
    } catch (const std::exception& e) {
        showFailure(0, QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace shell
