#include "shell/SiteClient.h"

#include <QDesktopServices>
#include <QEventLoop>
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

    UrlOpener& urlOpener()
    {
        static UrlOpener opener;
        return opener;
    }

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

bool downloadToFile(const QString& sitePath, const QString& localFile)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(siteBaseUrl() + sitePath));
    request.setTransferTimeout(static_cast<int>(g_timeout.count()));
    QNetworkReply* reply = manager.get(request);

    // The transfer timeout only counts silence; this one bounds the whole download, so an
    // unreachable site never holds the program for longer than the timeout.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(g_timeout);
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool answered = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    const QByteArray body = answered ? reply->readAll() : QByteArray();
    if (!answered)
        return false;

    QSaveFile file(localFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(body);
    return file.commit();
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

void setUrlOpener(UrlOpener opener) { urlOpener() = std::move(opener); }

bool openUrl(const QUrl& url)
{
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace shell
