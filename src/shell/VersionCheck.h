#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace shell {

// This program's version, as the maker's version file names versions.
inline const QString VersionLabel = QStringLiteral("Rwk-Zorq_Ver 8.5");
// The version file on the maker's site and its local copy in the data folder.
inline const QString VersionFileSitePath = QStringLiteral("/Zorq_Ver.txt");
inline const QString VersionFileName = QStringLiteral("Zorq_Ver.txt");
// A larger download is no version file and counts as a failed one.
inline constexpr qint64 MaxVersionFileBytes = 1024 * 1024;

// The last line of a text whose lines end in CR LF; empty when the text has no line or ends with
// an empty line.
QString lastLine(const QString& text);

// The notice that a version other than ours is the newest one.
QString newVersionNotice(const QString& newestVersion);

// The start-up version check, run as the last step of start-up. It always removes an old local
// version file; when `checkOn` (the session's versionCheckOnStart) is set it starts fetching the maker's version file
// and returns at once, so the login window never waits for the site. When the file arrives and its last line is not
// this version, the notice shows over the window then in use; a failed download shows nothing. `finished` runs when the
// check is over (at once when it is switched off). Throws std::runtime_error when the old version file cannot be
// removed. A file that arrives but cannot be read ends the program after the start-up's failure message.
// With `shownWindow`, the download starts only once that window has been painted (or is gone
// unpainted): its first paint then waits for no network set-up, and a program ended at once after
// it has no lookup in flight.
void CheckVersionAtStart(bool checkOn, std::function<void()> finished = {}, QWidget* shownWindow = nullptr);

// How many checks started by CheckVersionAtStart have not ended yet, one waiting for its window's
// first paint included: a caller (a test) can tell when no outcome can come back any more.
int versionChecksUnderway();

} // namespace shell
