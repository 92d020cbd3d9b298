#include "shell/Startup.h"

#include "platform/FolderFiles.h"
#include "platform/Geometry.h"
#include "platform/Refusal.h"
#include "platform/RunFolder.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Settings.h"
#include "platform/libreoffice/OfficeSockets.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "shell/UserAccounts.h"
#include "shell/VersionCheck.h"

#include <QGuiApplication>
#include <QScreen>
#include <exception>
#include <future>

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

void loadSettings(RunningProgram& program)
{
    program.documentColour.load(program.session.database());
    loadSettingsAfterUserList(program.session);
}

void loadSettingsAfterUserList(platform::Session& session)
{
    db::Database& db = session.database();
    session.setVersionCheckOnStart(readVersionCheckFlag(db));
}

QStringList loadUserList(db::Database& db)
{
    const QStringList names = userNames(db);
    if (names.isEmpty())
        ui::message(NoUsersText, NoUsersTitle, ui::Icon::None, ui::Buttons::Ok);
    return names;
}

void openAppConnection(platform::Session& session) { session.adoptConnection(db::openAppDatabase()); }

void openConnectionAhead(RunningProgram& program)
{
    if (program.session.connectionOpened() || program.connectionAhead.valid())
        return;
    program.connectionAhead = std::async(std::launch::async, [] { return db::openAppDatabase(); });
}

void closeAppConnection(platform::Session& session) { session.closeConnection(); }

std::optional<QStringList> runStartup(QSize screenTwips, RunningProgram& program)
{
    checkScreenSize(screenTwips);
    try {
        // A database that does not open is reported and ends the program: it is never set
        // aside for an empty one, which would hide the shop's data.
        if (!program.session.connectionOpened()) {
            if (program.connectionAhead.valid())
                program.session.adoptConnection(program.connectionAhead.get());
            else
                openAppConnection(program.session);
        }
        db::Database& db = program.session.database();
        // The document colour, the user list, then the other settings: a failing settings read
        // comes after the notice of an empty user table, as the steps run one after another.
        program.documentColour.load(db);
        QStringList users = loadUserList(db);
        loadSettingsAfterUserList(program.session);
        return users;
    } catch (const platform::Refusal& refusal) {
        // Something in the data folder the program will not open (a link at a database file's
        // name, a file this account may not write) is said in its own words, with no engine number.
        ui::showRefusal(refusal, nullptr);
    } catch (const platform::FolderFileFailure& failure) {
        ui::message(failure.text(), QStringLiteral("提示"), ui::Icon::Exclamation, ui::Buttons::Ok, nullptr);
    } catch (const db::DbError& e) {
        showFailure(e.code(), e.message());
    } catch (const std::exception& e) {
        showFailure(0, QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

bool finishStartup(const platform::Session& session, QWidget* loginWindow)
{
    // What a run of this account that was killed left goes now.
    process::removeWhatKilledRunsAndTheirOfficesLeft();
    try {
        // The check itself decides by the session's versionCheckOnStart; it also clears an old version file
        // when the check is off.
        CheckVersionAtStart(session.versionCheckOnStart(), {}, loginWindow);
        return true;
    } catch (const db::DbError& e) {
        showFailure(e.code(), e.message());
    } catch (const std::exception& e) {
        showFailure(0, QString::fromUtf8(e.what()));
    }
    return false;
}

} // namespace shell
