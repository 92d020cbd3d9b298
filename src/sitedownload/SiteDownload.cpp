// The site client's network side, in a library of its own that the program loads at its first
// download (shell/SiteClient): linked into the program, Qt's network library and the half-dozen
// behind it (Kerberos, the proxy resolver) were loaded at every start, before the login window,
// for a download that starts after its first paint. It holds no state of its own; the caller keeps
// the count of downloads under way and hands in the call that ends each one. It writes no file: the
// body goes back to the caller, which keeps it the way every file in the data folder is written.

#include "sitedownload/SiteDownload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

namespace {

std::optional<QByteArray> answer(QNetworkReply* reply, qint64 maxBytes)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A body that arrived whole before it could be stopped is refused here.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300 || reply->bytesAvailable() > maxBytes)
        return std::nullopt;
    return reply->readAll();
}

} // namespace

// Starts fetching `url` as shell::downloadToFile describes; `done` is handed the body of a 2xx
// answer within `maxBytes`, nothing on any failure; `over` runs when the download is over,
// delivered or dropped.
extern "C" void quorvellaStartDownload(const QUrl& url, int timeoutMs, qint64 maxBytes, QObject* context,
    std::function<void(std::optional<QByteArray>)> done, std::function<void()> over)
{
    // The outcome is delivered to the context; when the context goes, its connection goes with it
    // at once and the download is dropped on the next turn of the event loop.
    auto* manager = new QNetworkAccessManager;
    QObject::connect(context, &QObject::destroyed, manager, &QObject::deleteLater);
    // The manager goes after the outcome was delivered or the download was dropped: either way the
    // download is over.
    QObject::connect(manager, &QObject::destroyed, [over = std::move(over)] { over(); });
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager->get(request);

    // The transfer timeout only counts silence; this one bounds the whole download, so an
    // unreachable site never keeps the outcome waiting longer than the timeout.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(timeoutMs);

    // The site's files are small; anything larger is not one of them and is not kept in memory.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes)
            reply->abort();
    });

    QObject::connect(reply, &QNetworkReply::finished, context, [manager, reply, maxBytes, done = std::move(done)] {
        std::optional<QByteArray> body = answer(reply, maxBytes);
        manager->deleteLater();
        if (done)
            done(std::move(body));
    });
}
