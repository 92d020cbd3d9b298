#pragma once

#include <QString>
#include <functional>

namespace shell {

// The announcement file on the maker's site and its local copy in the data folder.
inline const QString AnnouncementSitePath = QStringLiteral("/NewVer.txt");
inline const QString AnnouncementFileName = QStringLiteral("NowVer.txt");

// Fetches the maker's announcements and builds the progress text shown while it runs: the
// introduction, then either the announcement lines between two rows of asterisks or the two
// failure lines. `show` receives the text so far after each step (lines joined by CR LF).
// Returns the final text. Throws std::runtime_error when the old local copy cannot be removed
// or the downloaded file cannot be read.
QString fetchAnnouncements(const std::function<void(const QString&)>& show);

} // namespace shell
