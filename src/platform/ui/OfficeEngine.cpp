#include "platform/ui/OfficeEngine.h"

#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"
#include "platform/Refusal.h"
#include "platform/RunFolder.h"
#include "platform/process/ChildProcess.h"
#include "platform/process/OfficePipe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <unistd.h>

namespace ui {

namespace {

    const QString NoOfficeMessage = QStringLiteral("没有找到 LibreOffice（soffice）");
    const QString NoBridgeMessage = QStringLiteral("没有找到 LibreOffice 的 Python 接口（python3-uno）");
    const QString TimeoutMessage = QStringLiteral("LibreOffice 没有在规定时间内结束");
    const QString EndedMessage = QStringLiteral("LibreOffice 意外中止");

    // A start without a job is given as long as the helper gives LibreOffice to start.
    constexpr std::chrono::milliseconds StartTimeout = std::chrono::seconds(150);
    // The helper gives LibreOffice 5 s to end by itself before killing it.
    constexpr std::chrono::milliseconds GracefulEnd = std::chrono::seconds(8);
    // A LibreOffice killed with its helper is taken down by the system after the helper has been;
    // its sockets are unbound within this.
    constexpr std::chrono::milliseconds KilledEnd = std::chrono::seconds(5);

    // LibreOffice's bridge is a package of the system's Python, which a Python of the user's own
    // (first on PATH) may lack.
    QString systemPython()
    {
        const QString system
            = QStandardPaths::findExecutable(QStringLiteral("python3"), { QStringLiteral("/usr/bin") });
        return system.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : system;
    }

    // The kept profile of the data folder in use, in the account's own folder (never the shared data
    // folder, where a colleague could plant a certificate store whose modules LibreOffice loads);
    // empty when that folder is refused, which the start then reports.
    QString keptProfile()
    {
        try {
            return platform::accountSubFolder(QStringLiteral("OfficeProfile"));
        } catch (const platform::Refusal&) {
            return {};
        } catch (const platform::FolderFileFailure&) {
            return {};
        }
    }

} // namespace

OfficeEngine& OfficeEngine::instance()
{
    static QPointer<OfficeEngine> engine;
    if (!engine)
        engine = new OfficeEngine(QCoreApplication::instance());
    return *engine;
}

OfficeEngine::OfficeEngine(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        finish(false, TimeoutMessage);
        stop();
    });
}

OfficeEngine::~OfficeEngine()
{
    m_queue.clear();
    m_running = false;
    stop(Stop::Graceful);
}

void OfficeEngine::submit(const OfficeJob& job, std::chrono::milliseconds timeout, QObject* context, OfficeDone done)
{
    m_queue.push_back({ job, timeout, context, std::move(done) });
    // Started on a later turn, so the caller never hears of the end within this call.
    QTimer::singleShot(0, this, &OfficeEngine::next);
}

bool OfficeEngine::warmUp(QObject* context, std::function<void()> ready, const QString& document)
{
    // Another data folder (a test's) has a profile of its own.
    if (!m_running && m_helper && m_profile != keptProfile())
        stop();
    if (m_helper && m_ready && !m_starting)
        return false;
    if (context && ready)
        m_waiters.push_back({ context, std::move(ready) });
    if (m_starting)
        return true;
    m_starting = true;
    // Queued as a job: a print asked for meanwhile follows it and waits only for what is left of
    // the start. Its failure is the next job's to report.
    OfficeJob job;
    job.document = document;
    m_queue.push_back({ job, StartTimeout, this, [this](bool, const QString&) { startEnded(); }, true });
    QTimer::singleShot(0, this, &OfficeEngine::next);
    return true;
}

void OfficeEngine::startEnded()
{
    m_starting = false;
    for (Waiter& waiter : std::exchange(m_waiters, {})) {
        if (waiter.context)
            waiter.ready();
    }
}

void OfficeEngine::next()
{
    if (m_running)
        return;
    // Jobs whose caller has gone are dropped unheard.
    while (!m_queue.empty() && !m_queue.front().context)
        m_queue.pop_front();
    if (m_queue.empty())
        return;
    // Another data folder (a test's) has a profile of its own. Stopped before the job is taken up,
    // so that the stop answers no job: the one at the front is started in the new profile.
    if (m_helper && m_profile != keptProfile())
        stop();
    m_running = true;
    QString failure;
    if (!m_helper && !startHelper(failure)) {
        finish(false, failure);
        return;
    }
    // Read only now: finish() pops the job, and nothing below answers it.
    const Pending& pending = m_queue.front();
    QJsonObject request;
    if (pending.startOnly) {
        request.insert(QStringLiteral("start"), true);
        if (!pending.job.document.isEmpty())
            request.insert(QStringLiteral("document"), pending.job.document);
    } else if (pending.job.printer.isEmpty()) {
        request.insert(QStringLiteral("convert"), pending.job.document);
        request.insert(QStringLiteral("outdir"), pending.job.pdfFolder);
    } else {
        request.insert(QStringLiteral("print"), pending.job.document);
        request.insert(QStringLiteral("printer"), pending.job.printer);
        if (!pending.job.media.isEmpty())
            request.insert(QStringLiteral("media"), pending.job.media);
        if (!pending.job.options.isEmpty())
            request.insert(QStringLiteral("options"), QJsonArray::fromStringList(pending.job.options));
        if (!pending.job.title.isEmpty())
            request.insert(QStringLiteral("title"), pending.job.title);
    }
    m_timer.start(pending.timeout);
    m_helper->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
}

bool OfficeEngine::startHelper(QString& failure)
{
    // The office program itself, so that it is the helper's own child and ends with it.
    const QString soffice = process::officeBinary();
    if (soffice.isEmpty()) {
        failure = NoOfficeMessage;
        return false;
    }
    const QString python = systemPython();
    const QString script = platform::resourcePath(QStringLiteral("office/OfficeEngine.py"));
    if (python.isEmpty() || !QFileInfo::exists(script)) {
        failure = NoBridgeMessage;
        return false;
    }
    // LibreOffice's scratch folders (lu*.tmp), which it leaves behind when it is killed and often
    // when it ends, go in the run's private folder and with it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    try {
        environment.insert(QStringLiteral("TMPDIR"), platform::runFolder());
        m_profile = platform::accountSubFolder(QStringLiteral("OfficeProfile"));
    } catch (const platform::Refusal& refusal) {
        failure = refusal.text();
        return false;
    } catch (const platform::FolderFileFailure& failed) {
        failure = failed.text();
        return false;
    }
    // One pipe name per helper: a LibreOffice of another program, or one this program left
    // dying, never answers in its place.
    static int helpers = 0;
    m_pipe = process::officePipeName(++helpers);
    const QString pipe = m_pipe;
    m_helper = new QProcess(this);
    m_helper->setProcessEnvironment(environment);
    m_helper->setProcessChannelMode(QProcess::SeparateChannels);
    // Stopping it stops LibreOffice with it; and it ends when this program ends.
    process::setUpOfficeChild(*m_helper);
    connect(m_helper, &QProcess::readyReadStandardOutput, this, &OfficeEngine::readAnswers);
    connect(m_helper, &QProcess::finished, this, &OfficeEngine::helperEnded);
    m_answer.clear();
    // -B: the module the helper imports is compiled in memory, never written into the program's folder.
    m_helper->start(python,
        { QStringLiteral("-u"), QStringLiteral("-B"), script, soffice, QUrl::fromLocalFile(m_profile).toString(),
            pipe });
    if (!m_helper->waitForStarted()) {
        failure = m_helper->errorString();
        m_helper->deleteLater();
        m_helper = nullptr;
        return false;
    }
    return true;
}

void OfficeEngine::readAnswers()
{
    if (!m_helper)
        return;
    m_answer += m_helper->readAllStandardOutput();
    qsizetype end;
    while ((end = m_answer.indexOf('\n')) >= 0) {
        const QByteArray line = m_answer.left(end);
        m_answer.remove(0, end + 1);
        const QJsonObject answer = QJsonDocument::fromJson(line).object();
        if (answer.isEmpty())
            continue;
        const qint64 office = answer.value(QStringLiteral("pid")).toInteger();
        const bool started = office > 0 && office != m_officePid;
        m_officePid = office;
        m_ready = m_officePid > 0;
        if (started)
            keepSockets();
        if (answer.value(QStringLiteral("ok")).toBool())
            finish(true, QString());
        else
            finish(false, answer.value(QStringLiteral("error")).toString(EndedMessage));
    }
}

void OfficeEngine::helperEnded()
{
    QProcess* helper = m_helper;
    if (!helper)
        return;
    QString output = QString::fromLocal8Bit(helper->readAllStandardError()).trimmed();
    // The last line of a Python failure says what it was (the bridge missing, for one).
    output = output.section(QLatin1Char('\n'), -1);
    if (output.contains(QLatin1String("No module named 'uno'")))
        output = NoBridgeMessage;
    m_helper = nullptr;
    m_officePid = 0;
    m_ready = false;
    helper->deleteLater();
    // The helper ends only once LibreOffice has, killing it when it does not end in time.
    removeSockets();
    process::removeOfficePipe(std::exchange(m_pipe, {}));
    finish(false, output.isEmpty() ? EndedMessage : output);
}

void OfficeEngine::stop(Stop how)
{
    m_timer.stop();
    QProcess* helper = std::exchange(m_helper, nullptr);
    m_officePid = 0;
    m_ready = false;
    if (!helper)
        return;
    helper->disconnect(this);
    if (how == Stop::Graceful && helper->state() != QProcess::NotRunning) {
        // The end of its requests: the helper asks LibreOffice to end and ends after it, killing
        // it when it does not end in time.
        helper->closeWriteChannel();
        helper->waitForFinished(int(GracefulEnd.count()));
    }
    process::killOfficeGroup(*helper);
    removeSockets();
    process::removeOfficePipe(std::exchange(m_pipe, {}));
    helper->deleteLater();
    finish(false, EndedMessage);
}

void OfficeEngine::keepSockets()
{
    m_sockets = process::OfficeSockets::boundBy(m_officePid);
    // Kept in the run's folder too, for the next start to remove should this run be killed. Its
    // failure costs no job: the sockets are still removed when LibreOffice ends with the program.
    try {
        platform::FolderFiles(platform::runFolder(), platform::Place::ShopFolder)
            .write(QLatin1String(process::OfficeSocketsListName), m_sockets.list());
    } catch (const platform::Refusal&) {
    } catch (const platform::FolderFileFailure&) {
    }
}

void OfficeEngine::removeSockets()
{
    const process::OfficeSockets sockets = std::exchange(m_sockets, {});
    // A socket still bound is left as another program's: wait (bounded) for the killed LibreOffice
    // to have let go of its own, which the system does a moment after its helper has ended.
    const QDeadlineTimer deadline(KilledEnd);
    const auto bound = [&sockets] {
        const QList<QString> now = process::boundUnixSockets().values();
        return std::any_of(
            sockets.paths().begin(), sockets.paths().end(), [&now](const QString& path) { return now.contains(path); });
    };
    while (bound() && !deadline.hasExpired())
        QThread::msleep(10);
    sockets.remove();
}

void OfficeEngine::finish(bool succeeded, const QString& failure)
{
    if (!m_running)
        return;
    m_running = false;
    m_timer.stop();
    Pending ended = std::move(m_queue.front());
    m_queue.pop_front();
    // The caller hears of the end on a later turn of the event loop, never inside the helper's
    // own signal.
    if (ended.context) {
        QTimer::singleShot(
            0, ended.context, [done = std::move(ended.done), succeeded, failure] { done(succeeded, failure); });
    }
    QTimer::singleShot(0, this, &OfficeEngine::next);
}

} // namespace ui
