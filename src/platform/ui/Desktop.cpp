#include "platform/ui/Desktop.h"
#include "platform/process/ChildProcess.h"
#include "platform/ui/OfficeEngine.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <optional>

namespace ui {

namespace {

    DesktopScript* g_script = nullptr;

    // The next queued answer; an unqueued request succeeds.
    bool nextAnswer(DesktopScript& script)
    {
        if (script.answers.empty())
            return true;
        const bool succeeds = script.answers.front();
        script.answers.pop_front();
        return succeeds;
    }

    bool scripted(DesktopAction action, const QString& target, const QStringList& arguments)
    {
        g_script->requests.push_back({ action, target, arguments });
        return nextAnswer(*g_script);
    }

    const QString ScriptedOfficeFailure = QStringLiteral("soffice failed");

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

DesktopScript::DesktopScript() { g_script = this; }

DesktopScript::~DesktopScript()
{
    if (g_script == this)
        g_script = nullptr;
}

bool DesktopScript::officeAnswer(const DesktopRequest& request) { return office ? office(request) : nextAnswer(*this); }

void DesktopScript::startOfficeRun(const QStringList& arguments, QObject* context, OfficeDone done)
{
    DesktopRequest request { DesktopAction::RunOffice, QStringLiteral("soffice"), arguments };
    requests.push_back(request);
    const int id = ++m_lastRun;
    m_running.push_back({ id, context, std::move(request), std::move(done) });
    if (!holdOfficeRuns) {
        QTimer::singleShot(0, context, [id] {
            if (g_script)
                g_script->endOfficeRun(id);
        });
    }
}

bool DesktopScript::endOfficeStarts()
{
    if (m_starting.empty())
        return false;
    for (auto& [context, ready] : std::exchange(m_starting, {})) {
        if (context && ready)
            ready();
    }
    return true;
}

bool DesktopScript::endOfficeRun()
{
    if (m_running.empty())
        return false;
    return endOfficeRun(m_running.front().id);
}

bool DesktopScript::endOfficeRun(int id)
{
    const auto run
        = std::find_if(m_running.begin(), m_running.end(), [id](const RunningOffice& r) { return r.id == id; });
    if (run == m_running.end())
        return false;
    const RunningOffice ended = *run;
    m_running.erase(run);
    const bool succeeded = officeAnswer(ended.request);
    if (ended.context)
        ended.done(succeeded, succeeded ? QString() : ScriptedOfficeFailure);
    return true;
}

bool openUrl(const QUrl& url)
{
    if (g_script)
        return scripted(DesktopAction::OpenUrl, url.isLocalFile() ? url.toLocalFile() : url.toString(), {});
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
    if (g_script)
        return scripted(DesktopAction::StartProgram, program, arguments);
    return process::startDetachedChild(program, arguments);
}

void startOfficeJob(const OfficeJob& job, std::chrono::milliseconds timeout, QObject* context, OfficeDone done)
{
    if (g_script) {
        const QStringList arguments = job.printer.isEmpty()
            ? QStringList { QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                  job.pdfFolder, job.document }
            : QStringList { QStringLiteral("--pt"), job.printer, job.document };
        g_script->startOfficeRun(arguments, context, std::move(done));
        return;
    }
    OfficeEngine::instance().submit(job, timeout, context, std::move(done));
}

bool startOfficeEngine(QObject* context, std::function<void()> ready, const QString& document)
{
    if (g_script) {
        ++g_script->officeStarts;
        g_script->officeStartDocuments << document;
        if (!g_script->holdOfficeStarts)
            return false;
        g_script->m_starting.emplace_back(context, std::move(ready));
        return true;
    }
    return OfficeEngine::instance().warmUp(context, std::move(ready), document);
}

qint64 officeEngineProcessId() { return g_script ? 0 : OfficeEngine::instance().officeProcessId(); }

} // namespace ui
