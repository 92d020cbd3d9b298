#include "platform/ui/Desktop.h"
#include "platform/libreoffice/OfficeEngine.h"
#include "platform/process/ChildProcess.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <optional>
#include <utility>

namespace ui {

namespace {

    // The desktop installed in place of the real one; none: the real one.
    Desktop* g_desktop = nullptr;

    // The desktop's default program for a kind of file or address ("x-scheme-handler/http"), as
    // xdg-open chooses it; empty when there is none. Nothing is known without xdg-mime.
    std::optional<QString> defaultProgramFor(const QString& type)
    {
        const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (xdgMime.isEmpty())
            return std::nullopt;
        QProcess query;
        process::setUpChild(query);
        query.start(xdgMime, { QStringLiteral("query"), QStringLiteral("default"), type });
        if (!query.waitForFinished(5000))
            return std::nullopt;
        return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    }

    // The browsers xdg-open falls back on for a web address: $BROWSER, then the usual names.
    bool browserInstalled()
    {
        QStringList names = qEnvironmentVariable("BROWSER").split(QLatin1Char(':'), Qt::SkipEmptyParts);
        names << QStringLiteral("x-www-browser") << QStringLiteral("firefox") << QStringLiteral("firefox-esr")
              << QStringLiteral("chromium") << QStringLiteral("google-chrome") << QStringLiteral("epiphany")
              << QStringLiteral("konqueror") << QStringLiteral("www-browser");
        for (const QString& name : names) {
            if (!QStandardPaths::findExecutable(name.section(QLatin1Char(' '), 0, 0)).isEmpty())
                return true;
        }
        return false;
    }

    // The desktop's opener starts a program and goes away, so whether that program came up never
    // comes back; asking first whether the desktop has a program for the address at all lets the
    // caller say so instead of nothing happening.
    bool desktopHasProgramFor(const QUrl& url)
    {
        const QString type = url.isLocalFile() ? QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name()
                                               : QStringLiteral("x-scheme-handler/") + url.scheme();
        const std::optional<QString> program = defaultProgramFor(type);
        if (!program || !program->isEmpty())
            return true;
        const bool webAddress = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
        return webAddress && browserInstalled();
    }

} // namespace

Desktop* setDesktop(Desktop* desktop) { return std::exchange(g_desktop, desktop); }

bool openUrl(const QUrl& url)
{
    if (g_desktop)
        return g_desktop->openUrl(url);
    if (!desktopHasProgramFor(url))
        return false;
    // The desktop's opener, started as every child of the program is: Qt's own start of it would
    // hand it, and the program it opens, every descriptor the program holds.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return process::startDetachedChild(
        opener, { url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded) });
}

bool openFile(const QString& path) { return openUrl(QUrl::fromLocalFile(path)); }

bool startProgram(const QString& program, const QStringList& arguments)
{
    if (g_desktop)
        return g_desktop->startProgram(program, arguments);
    return process::startDetachedChild(program, arguments);
}

void startOfficeJob(const OfficeJob& job, std::chrono::milliseconds timeout, QObject* context, OfficeDone done)
{
    if (g_desktop) {
        g_desktop->startOfficeJob(job, timeout, context, std::move(done));
        return;
    }
    OfficeEngine::instance().submit(job, timeout, context, std::move(done));
}

bool startOfficeEngine(QObject* context, std::function<void()> ready, const QString& document)
{
    if (g_desktop)
        return g_desktop->startOfficeEngine(context, std::move(ready), document);
    return OfficeEngine::instance().warmUp(context, std::move(ready), document);
}

qint64 officeEngineProcessId() { return g_desktop ? 0 : OfficeEngine::instance().officeProcessId(); }

} // namespace ui
