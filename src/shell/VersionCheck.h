#pragma once

#include <QString>

namespace shell {

// This program's version, as the maker's version file names versions.
inline const QString VersionLabel = QStringLiteral("Rwk-Zorq_Ver 8.5");
// The version file on the maker's site and its local copy in the data folder.
inline const QString VersionFileSitePath = QStringLiteral("/Zorq_Ver.txt");
inline const QString VersionFileName = QStringLiteral("Zorq_Ver.txt");

// The last line of a text whose lines end in CR LF; empty when the text has no line or ends with
// an empty line.
QString lastLine(const QString& text);

// The notice that a version other than ours is the newest one.
QString newVersionNotice(const QString& newestVersion);

// The start-up version check, run as the last step of start-up. It always removes an old local
// version file; when VersionCheckOnStart is set it fetches the maker's version file and, when its
// last line is not this version, shows the notice. A failed download shows nothing.
// Throws std::runtime_error when the old version file cannot be removed.
void CheckVersionAtStart();

} // namespace shell
