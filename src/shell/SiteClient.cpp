#include "shell/SiteClient.h"
#include "platform/FolderFiles.h"
#include "platform/SharedLibrary.h"
#include "sitedownload/SiteDownload.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <optional>
#include <stdexcept>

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

    // The network side, loaded at the first download, typed by its declaration.
    using StartDownload = decltype(&quorvellaStartDownload);

    const QString SiteModuleName = QStringLiteral("libquorvella-site.so");

    QString siteModulePath() { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + SiteModuleName; }

    // Loaded once and never unloaded: its code runs in the downloads' connections. Nothing when
    // it cannot be loaded; every download then fails.
    StartDownload startDownload()
    {
        static const StartDownload start = []() -> StartDownload {
            try {
                static const platform::SharedLibrary module(QFile::encodeName(siteModulePath()).constData());
                return module.function<StartDownload>(SiteStartDownloadName);
            } catch (const platform::SharedLibraryError&) {
                return nullptr;
            }
        }();
        return start;
    }

} // namespace

void downloadToFile(const QString& sitePath, const QString& localFile, qint64 maxBytes, QObject* context,
    std::function<void(bool saved)> done)
{
    ++g_underway;
    if (const StartDownload start = startDownload()) {
        // The body is kept here, as every file of the data folder is written: beside its name and
        // renamed over it, never through a link or into a pipe someone put there.
        auto keep = [localFile, done = std::move(done)](std::optional<QByteArray> body) {
            bool saved = false;
            if (body) {
                try {
                    platform::writeFileAt(localFile, *body);
                    saved = true;
                } catch (const platform::Refusal&) {
                } catch (const platform::FolderFileFailure&) {
                }
            }
            if (done)
                done(saved);
        };
        start(QUrl(siteBaseUrl() + sitePath), static_cast<int>(g_timeout.count()), maxBytes, context, std::move(keep),
            [] { --g_underway; });
        return;
    }
    // Without its network side the download fails, as one that found no site does: from the event
    // loop, and not at all once the context is gone.
    auto* pending = new QObject;
    QObject::connect(context, &QObject::destroyed, pending, &QObject::deleteLater);
    QObject::connect(pending, &QObject::destroyed, [] { --g_underway; });
    QTimer::singleShot(0, context, [pending, done = std::move(done)] {
        delete pending;
        if (done)
            done(false);
    });
}

void removeOldSiteFile(const QString& localFile)
{
    try {
        platform::removeFileAt(localFile);
    } catch (const platform::FolderFileFailure&) {
        throw std::runtime_error(QStringLiteral("无法删除文件 %1").arg(localFile).toStdString());
    }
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
