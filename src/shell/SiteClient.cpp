#include "shell/SiteClient.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

namespace shell {

namespace {

    std::chrono::milliseconds g_timeout { 10000 };
    int g_underway = 0;

} // namespace

QString siteBaseUrl()
{
    QString site = qEnvironmentVariable("QUORVELLA_SITE");
    if (site.isEmpty())
        site = QString::fromLatin1(MakerSiteUrl);
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

std::chrono::milliseconds downloadTimeout() { return g_timeout; }

void setDownloadTimeout(std::chrono::milliseconds timeout) { g_timeout = timeout; }

int downloadsUnderway() { return g_underway; }

namespace {

    bool saveAnswer(QNetworkReply* reply, const QString& localFile, qint64 maxBytes)
    {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A body that arrived whole before it could be stopped is refused here.
        if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300
            || reply->bytesAvailable() > maxBytes)
            return false;
        QSaveFile file(localFile);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(reply->readAll());
        return file.commit();
    }

} // namespace

void downloadToFile(const QString& sitePath, const QString& localFile, qint64 maxBytes, QObject* context,
    std::function<void(bool saved)> done)
{
    // The outcome is delivered to the context; when the context goes, its connection goes with it
    // at once and the download is dropped on the next turn of the event loop.
    auto* manager = new QNetworkAccessManager;
    QObject::connect(context, &QObject::destroyed, manager, &QObject::deleteLater);
    // The manager goes after the outcome was delivered or the download was dropped: either way the
    // download is over.
    ++g_underway;
    QObject::connect(manager, &QObject::destroyed, [] { --g_underway; });
    QNetworkRequest request(QUrl(siteBaseUrl() + sitePath));
    request.setTransferTimeout(static_cast<int>(g_timeout.count()));
    QNetworkReply* reply = manager->get(request);

    // The transfer timeout only counts silence; this one bounds the whole download, so an
    // unreachable site never keeps the outcome waiting longer than the timeout.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(g_timeout);

    // The site's files are small; anything larger is not one of them and is not kept in memory.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes)
            reply->abort();
    });

    QObject::connect(
        reply, &QNetworkReply::finished, context, [manager, reply, localFile, maxBytes, done = std::move(done)] {
            const bool saved = saveAnswer(reply, localFile, maxBytes);
            manager->deleteLater();
            if (done)
                done(saved);
        });
}

QStringList textFileLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace shell
