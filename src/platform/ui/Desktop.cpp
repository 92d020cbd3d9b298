#include "platform/ui/Desktop.h"

#include "platform/DataFolder.h"

#include <QDesktopServices>
#include <QDir>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <optional>

namespace ui {

namespace {

    DesktopScript* g_script = nullptr;

    bool scripted(DesktopAction action, const QString& target, const QStringList& arguments)
    {
        g_script->requests.push_back({ action, target, arguments });
        if (g_script->answers.empty())
            return true;
        const bool succeeds = g_script->answers.front();
        g_script->answers.pop_front();
        return succeeds;
    }

    void officeFailure(const QString& reason, QString* failure)
    {
        if (failure)
            *failure = reason;
    }

    // The desktop's default program for a kind of file or address ("x-scheme-handler/http"), as
    // xdg-open chooses it; empty when there is none. Nothing is known without xdg-mime.
    std::optional<QString> defaultProgramFor(const QString& type)
    {
        const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
        if (xdgMime.isEmpty())
            return std::nullopt;
        QProcess query;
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

DesktopScript::DesktopScript() { g_script = this; }

DesktopScript::~DesktopScript()
{
    if (g_script == this)
        g_script = nullptr;
}

bool openUrl(const QUrl& url)
{
    if (g_script)
        return scripted(DesktopAction::OpenUrl, url.isLocalFile() ? url.toLocalFile() : url.toString(), {});
    return desktopHasProgramFor(url) && QDesktopServices::openUrl(url);
}

bool openFile(const QString& path) { return openUrl(QUrl::fromLocalFile(path)); }

bool startProgram(const QString& program, const QStringList& arguments)
{
    if (g_script)
        return scripted(DesktopAction::StartProgram, program, arguments);
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments);
}

bool runOfficeHeadless(const QStringList& arguments, std::chrono::milliseconds timeout, QString* failure)
{
    const QString program = QStringLiteral("soffice");
    if (g_script) {
        const bool ran = scripted(DesktopAction::RunOffice, program, arguments);
        if (!ran)
            officeFailure(QStringLiteral("soffice failed"), failure);
        return ran;
    }
    const QString soffice = QStandardPaths::findExecutable(program);
    if (soffice.isEmpty()) {
        officeFailure(QStringLiteral("没有找到 LibreOffice（soffice）"), failure);
        return false;
    }
    const QString profile = platform::dataSubFolder(QStringLiteral("OfficeProfile"));
    QStringList all { QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
        QStringLiteral("--headless"), QStringLiteral("--norestore") };
    all += arguments;

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(soffice, all);
    if (!process.waitForStarted()) {
        officeFailure(process.errorString(), failure);
        return false;
    }
    if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
        process.kill();
        process.waitForFinished();
        officeFailure(QStringLiteral("LibreOffice 没有在规定时间内结束"), failure);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        officeFailure(QString::fromLocal8Bit(process.readAll()).trimmed(), failure);
        return false;
    }
    return true;
}

} // namespace ui
