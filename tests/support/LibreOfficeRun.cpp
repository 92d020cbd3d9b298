// LibreOffice as the tests start it: in a profile copied from one warmed once for the whole run,
// and ended with every process it started when a test gives up on it.
#include "support/LibreOfficeRun.h"

#include "platform/RunFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QUrl>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

namespace {

    // A cold start on a machine at a load of several times its cores took minutes.
    constexpr int WarmWithinMs = 600000;

    QString soffice() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

    // The warmed profile of the installed LibreOffice: a new LibreOffice gets a new one.
    QString warmProfileFolder()
    {
        const QFileInfo program(QFileInfo(soffice()).canonicalFilePath());
        const QFileInfo binary(program.absolutePath() + QStringLiteral("/soffice.bin"));
        const qint64 stamp = (binary.exists() ? binary : program).lastModified().toMSecsSinceEpoch();
        return QStringLiteral(QV_BINARY_DIR "/office-profile/warm-%1").arg(stamp);
    }

    OfficeRun runInProfile(
        const QString& profile, const QStringList& arguments, int timeoutMs, const QString& locale = QString())
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        // LibreOffice shows dates, clocks and numbers in the locale it starts in; the tests compare
        // with what the shop's Chinese desktop shows, whatever the locale the suite was started in,
        // unless a test names another locale.
        const QString runLocale = locale.isEmpty() ? QString::fromLatin1(OfficeLocale) : locale;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("LANGUAGE"));
        for (const char* variable : { "LANG", "LC_ALL" })
            environment.insert(QString::fromLatin1(variable), runLocale);
        process.setProcessEnvironment(environment);
        startInOwnGroup(process, soffice(),
            QStringList { QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                QStringLiteral("--headless") }
                + arguments);
        // Taken now: a process that has ended has no id any more, and a group of 0 is the test's own.
        const pid_t group = pid_t(process.processId());
        OfficeRun run;
        run.finished = process.waitForFinished(timeoutMs);
        if (run.finished)
            run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        else
            endProcessGroup(process);
        run.output = process.readAll();
        // Whatever the script left running in its group (nothing, when LibreOffice ended as it should).
        if (group > 0)
            ::kill(-group, SIGKILL);
        return run;
    }

    bool copyFolder(const QString& from, const QString& to)
    {
        if (!QDir().mkpath(to))
            return false;
        QProcess copy;
        copy.start(QStringLiteral("cp"), { QStringLiteral("-a"), from + QStringLiteral("/."), to });
        return copy.waitForFinished(120000) && copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0;
    }

    // Warms a profile into a scratch folder beside the final one and renames it into place: a
    // folder under the final name is always whole.
    bool warm(const QString& folder)
    {
        const QString scratch = folder + QStringLiteral(".part");
        QDir(scratch).removeRecursively();
        const OfficeRun run = runInProfile(
            scratch, { QStringLiteral("--norestore"), QStringLiteral("--terminate_after_init") }, WarmWithinMs);
        if (!run.finished || run.exitCode != 0 || !QFileInfo::exists(scratch + QStringLiteral("/user"))) {
            QDir(scratch).removeRecursively();
            return false;
        }
        return QDir().rename(scratch, folder);
    }

} // namespace

bool copyWarmOfficeProfile(const QString& profile)
{
    if (soffice().isEmpty())
        return false;
    const QString folder = warmProfileFolder();
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        QLockFile lock(folder + QStringLiteral(".lock"));
        // Held for as long as the warming takes; a lock whose process has died is taken over.
        lock.setStaleLockTime(0);
        if (!lock.lock())
            return false;
        if (!QFileInfo::exists(folder) && !warm(folder))
            return false;
    }
    return copyFolder(folder, profile);
}

bool seedDataFolderOfficeProfile()
{
    return copyWarmOfficeProfile(platform::accountSubFolder(QStringLiteral("OfficeProfile")));
}

void startInOwnGroup(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        // Also when the test program itself is killed (CTest's timeout).
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    process.start(program, arguments);
}

void endProcessGroup(QProcess& process)
{
    if (const pid_t group = pid_t(process.processId()); group > 0)
        ::kill(-group, SIGKILL);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

OfficeRun runLibreOffice(const QString& profile, const QStringList& arguments, int timeoutMs)
{
    return runLibreOffice(profile, arguments, timeoutMs, QString());
}

OfficeRun runLibreOffice(const QString& profile, const QStringList& arguments, int timeoutMs, const QString& locale)
{
    if (!QFileInfo::exists(profile + QStringLiteral("/user")))
        copyWarmOfficeProfile(profile);
    return runInProfile(profile, arguments, timeoutMs, locale);
}

} // namespace testsupport
