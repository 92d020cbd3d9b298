#pragma once

// The one function of the site client's network side (libquorvella-site.so), which the shell loads
// by name at its first download. Declared once, here: the library that defines it and the shell that
// looks it up both include this, so a definition that strays from the declaration does not compile
// (a C function has one signature), and the shell takes its pointer's type from the declaration.

#include <QtGlobal>

#include <functional>

class QObject;
class QString;
class QUrl;

// The name the shell looks the function up by.
inline constexpr const char* SiteStartDownloadName = "quorvellaStartDownload";

// Starts fetching `url` into `localFile` as shell::downloadToFile describes, within `timeoutMs`
// and `maxBytes`; `done(saved)` runs on `context` once the outcome is known, `over` when the
// download is over, delivered or dropped.
extern "C" __attribute__((visibility("default"))) void quorvellaStartDownload(const QUrl& url, int timeoutMs,
    const QString& localFile, qint64 maxBytes, QObject* context, std::function<void(bool)> done,
    std::function<void()> over);
