// LibreOffice as the tests start it: in a profile copied from one warmed once for the whole run,
// and ended with every process it started when a test gives up on it.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// Fills the folder `profile` (made when missing) with a copy of the test run's warmed LibreOffice
// profile. A fresh profile costs LibreOffice's first start (its profile written, its extensions
// registered, its graphics checked): seconds on a quiet machine, minutes on a loaded one, and
// every office test would pay it. The first test that asks warms the profile, under a lock that
// the tests running beside it wait on; the rest copy it. It is kept in the build folder for the
// LibreOffice that made it. False when no profile could be warmed: LibreOffice then starts cold.
bool copyWarmOfficeProfile(const QString& profile);

// The same for the kept profile of the data folder in use (OfficeProfile in the account folder), the
// one the program's LibreOffice runs in: for a test that prints or converts through the program.
bool seedDataFolderOfficeProfile();

// Starts `process` (not yet started) as the leader of a process group of its own, so that
// endProcessGroup() reaches whatever it started: the soffice script starts soffice.bin, which
// outlives a kill of the script alone.
void startInOwnGroup(QProcess& process, const QString& program, const QStringList& arguments);
// Kills every process of the group `process` leads and waits for the leader.
void endProcessGroup(QProcess& process);

// The locale LibreOffice runs in for the tests: the shop's, which the expected texts are in.
inline constexpr const char* OfficeLocale = "zh_CN.UTF-8";

struct OfficeRun {
    bool finished = false; // false: killed, with all it started, after the time given
    int exitCode = -1;
    QByteArray output; // standard output and error
};

// Runs soffice with `arguments` in `profile` (-env:UserInstallation, a warm copy when the folder
// holds none yet), headless, in OfficeLocale, in a process group of its own; when it has not ended
// within `timeoutMs` the whole group is killed.
OfficeRun runLibreOffice(const QString& profile, const QStringList& arguments, int timeoutMs);

// The shop's locale: an oracle of what a cell shows is started in it, whatever the caller's.
inline const QString ShopLocale = QString::fromLatin1(OfficeLocale);
// The same, LibreOffice started in `locale` (LANG and LC_ALL), as an oracle of what a cell shows
// must be: it shows times, marks and weekdays in the machine's language.
OfficeRun runLibreOffice(const QString& profile, const QStringList& arguments, int timeoutMs, const QString& locale);

} // namespace testsupport
