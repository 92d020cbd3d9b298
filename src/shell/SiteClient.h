#pragma once

// The maker's web site: where the version file and the announcements come from, and the page the
// announcements window opens. The address is one constant, overridden by $QUORVELLA_SITE. The
// network side is a library beside the program (libquorvella-site.so), loaded at the first
// download; where it cannot be loaded, every download fails.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

namespace shell {

// The maker's web site, unless $QUORVELLA_SITE names another (tests point it at 127.0.0.1).
inline constexpr const char* MakerSiteUrl = "http://www.quorvella.com";

// The site's base address without a trailing slash, e.g. "http://127.0.0.1:8080".
QString siteBaseUrl();

// How long a download may take before it counts as failed; 10 seconds unless a test shortens it.
std::chrono::milliseconds downloadTimeout();
void setDownloadTimeout(std::chrono::milliseconds timeout);

// Starts fetching `sitePath` ("/NewVer.txt") from the site into `localFile` and returns at once:
// the download runs on signals, so no window waits for it. Only a 2xx answer within the timeout
// counts: then the body is written to the file (platform::writeFileAt; a link, pipe or folder at its
// name counts as a failure, and nothing is written through it). A body larger than `maxBytes` is a failure too,
// found as soon as the bytes arrive. `done(saved)` runs from the event loop when the
// download is over; on every failure the file is not created, so its presence means success.
// Destroying `context` abandons the download, and `done` is not called.
void downloadToFile(const QString& sitePath, const QString& localFile, qint64 maxBytes, QObject* context,
    std::function<void(bool saved)> done);

// Removes the local copy of an earlier download before the next one, so the file's presence tells
// of the new one. Only the program's own file goes: throws std::runtime_error ("无法删除文件 …")
// when it cannot be removed, platform::PlantedAtName when a link, pipe or folder stands there.
void removeOldSiteFile(const QString& localFile);

// How many downloads are still under way: each counts until its outcome has been delivered or
// its context has dropped it, so a caller can tell when nothing more can come back.
int downloadsUnderway();

// The lines of a text file as a line-by-line reader gives them: lines end in CR LF (or a lone CR
// or LF), a final line break ends the last line rather than starting another, and an empty text
// has no line at all.
QStringList textFileLines(const QString& text);

} // namespace shell
