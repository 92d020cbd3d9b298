#pragma once

// The one function of the site client's network side (libquorvella-site.so), which the shell loads
// by name at its first download. Declared once, here: the library that defines it and the shell that
// looks it up both include this, so a definition that strays from the declaration does not compile
// (a C function has one signature), and the shell takes its pointer's type from the declaration.

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <optional>

class QObject;
class QUrl;

// The name the shell looks the function up by.
inline constexpr const char* SiteStartDownloadName = "quorvellaStartDownload";

// Starts fetching `url` as shell::downloadToFile describes, within `timeoutMs` and `maxBytes`;
// `done` runs on `context` with the body of a 2xx answer, or nothing on any failure; `over` when the
// download is over, delivered or dropped. It writes no file: the caller keeps the body the way
// every file in the data folder is written.
extern "C" __attribute__((visibility("default"))) void quorvellaStartDownload(const QUrl& url, int timeoutMs,
    qint64 maxBytes, QObject* context, std::function<void(std::optional<QByteArray>)> done, std::function<void()> over);
