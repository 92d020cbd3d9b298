#include "support/DesktopScript.h"

#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace testsupport {

namespace {

    // The script installed now, which a run's answer on a later turn of the event loop goes to.
    DesktopScript* g_installed = nullptr;

    const QString ScriptedOfficeFailure = QStringLiteral("soffice failed");

} // namespace

DesktopScript::DesktopScript()
{
    ui::setDesktop(this);
    g_installed = this;
}

DesktopScript::~DesktopScript()
{
    // Another script made later and still installed stays.
    ui::Desktop* installed = ui::setDesktop(nullptr);
    if (installed != this)
        ui::setDesktop(installed);
    if (g_installed == this)
        g_installed = nullptr;
}

bool DesktopScript::nextAnswer()
{
    if (answers.empty())
        return true;
    const bool succeeds = answers.front();
    answers.pop_front();
    return succeeds;
}

bool DesktopScript::officeAnswer(const DesktopRequest& request) { return office ? office(request) : nextAnswer(); }

bool DesktopScript::openUrl(const QUrl& url)
{
    requests.push_back({ DesktopAction::OpenUrl, url.isLocalFile() ? url.toLocalFile() : url.toString(), {} });
    return nextAnswer();
}

bool DesktopScript::startProgram(const QString& program, const QStringList& arguments)
{
    requests.push_back({ DesktopAction::StartProgram, program, arguments });
    return nextAnswer();
}

void DesktopScript::startOfficeJob(
    const ui::OfficeJob& job, std::chrono::milliseconds, QObject* context, ui::OfficeDone done)
{
    const QStringList arguments = job.printer.isEmpty()
        ? QStringList { QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
              job.pdfFolder, job.document }
        : QStringList { QStringLiteral("--pt"), job.printer, job.document };
    DesktopRequest request { DesktopAction::RunOffice, QStringLiteral("soffice"), arguments };
    requests.push_back(request);
    const int id = ++m_lastRun;
    m_running.push_back({ id, context, std::move(request), std::move(done) });
    if (!holdOfficeRuns) {
        QTimer::singleShot(0, context, [id] {
            if (g_installed)
                g_installed->endOfficeRun(id);
        });
    }
}

bool DesktopScript::startOfficeEngine(QObject* context, std::function<void()> ready, const QString& document)
{
    ++officeStarts;
    officeStartDocuments << document;
    if (!holdOfficeStarts)
        return false;
    m_starting.emplace_back(context, std::move(ready));
    return true;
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

} // namespace testsupport
