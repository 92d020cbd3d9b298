#pragma once

#include <QString>
#include <exception>
#include <functional>

class QObject;

namespace shell {

// The announcement file on the maker's site and its local copy in the data folder.
inline const QString AnnouncementSitePath = QStringLiteral("/NewVer.txt");
inline const QString AnnouncementFileName = QStringLiteral("NowVer.txt");
// A larger download is no announcement and counts as a failed one.
inline constexpr qint64 MaxAnnouncementBytes = 4 * 1024 * 1024;

// Fetches the maker's announcements and builds the progress text shown while it runs: the
// introduction, then either the announcement lines between two rows of asterisks or the two
// failure lines. `show` receives the text so far after each step (lines joined by CR LF).
// The steps up to the download run before this returns; the download runs on signals and the
// rest follows when it is over, ending with `finished(finalText, nullptr)`, or with the failure
// when the downloaded file cannot be read. Destroying `context` abandons the fetch.
// Throws std::runtime_error, before any download, when the old local copy cannot be removed.
using ShowProgress = std::function<void(const QString& text)>;
using FetchFinished = std::function<void(const QString& text, std::exception_ptr failure)>;
void fetchAnnouncements(QObject* context, ShowProgress show, FetchFinished finished);

} // namespace shell
