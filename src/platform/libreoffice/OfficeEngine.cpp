#include "platform/libreoffice/OfficeEngine.h"

#include "platform/DataFolder.h"
#include "platform/Refusal.h"
#include "platform/RunFolder.h"
#include "platform/libreoffice/Bubblewrap.h"
#include "platform/libreoffice/OfficePipe.h"
#include "platform/process/ChildProcess.h"
#include "platform/process/ProcessStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace ui {

namespace {

    const QString NoOfficeMessage = QStringLiteral("没有找到 LibreOffice（soffice）");
    const QString NoBridgeMessage = QStringLiteral("没有找到 LibreOffice 的 Python 接口（python3-uno）");
    const QString TimeoutMessage = QStringLiteral("LibreOffice 没有在规定时间内结束");
    const QString EndedMessage = QStringLiteral("LibreOffice 意外中止");
    const QString NoSandboxMessage = QStringLiteral("没有找到隔离运行 LibreOffice 所需的 bubblewrap（bwrap），"
                                                    "为安全起见不启动 LibreOffice。请安装软件包 bubblewrap");
    const QString SandboxFailedMessage
        = QStringLiteral("无法建立隔离运行 LibreOffice 的环境，为安全起见不启动 LibreOffice。"
                         "请让系统允许普通用户建立用户命名空间（kernel.unprivileged_userns_clone=1），"
                         "在容器中运行时由容器允许");

    // A start without a job is given as long as the helper gives LibreOffice to start.
    constexpr std::chrono::milliseconds StartTimeout = std::chrono::seconds(150);
    // The helper gives LibreOffice 5 s to end by itself before killing it.
    constexpr std::chrono::milliseconds GracefulEnd = std::chrono::seconds(8);

    // The filter bubblewrap is handed, open in the child that starts it.
    thread_local int t_seccomp = -1;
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

    bool isWithin(const QString& path, const QString& folder)
    {
        return path == folder
            || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
    }

    // What a print reads of the system besides what every LibreOffice run reads (Bubblewrap.h): the
    // accounts' table, where LibreOffice finds the account it names its pipes by (without it the
    // names go nameless); how to reach the printing system, its options and the paper size; each
    // where the machine has it.
    const char* const PrintFiles[] = { "/etc/passwd", "/etc/nsswitch.conf", "/etc/cups/client.conf",
        "/etc/cups/lpoptions", "/etc/papersize", "/run/cups/cups.sock" };

    // The account's own fonts and font settings where fontconfig looks for them by default (and the
    // setting it is told to read instead), with their cache, read-only: LibreOffice sees the fonts
    // the account's other programs see.
    std::vector<OfficeEngineView::Bind> accountFonts()
    {
        const QString home = QDir::homePath();
        const auto base = [](const char* variable, const QString& fallback) {
            const QString set = qEnvironmentVariable(variable);
            return set.startsWith(QLatin1Char('/')) ? set : fallback;
        };
        QStringList paths { base("XDG_CONFIG_HOME", home + QStringLiteral("/.config")) + QStringLiteral("/fontconfig"),
            base("XDG_DATA_HOME", home + QStringLiteral("/.local/share")) + QStringLiteral("/fonts"),
            base("XDG_CACHE_HOME", home + QStringLiteral("/.cache")) + QStringLiteral("/fontconfig"),
            home + QStringLiteral("/.fonts"), home + QStringLiteral("/.fonts.conf"),
            home + QStringLiteral("/.fonts.conf.d") };
        const QString setting = qEnvironmentVariable("FONTCONFIG_FILE");
        if (setting.startsWith(QLatin1Char('/')))
            paths.append(setting);
        std::vector<OfficeEngineView::Bind> fonts;
        for (const QString& path : paths)
            fonts.push_back({ path, false });
        return fonts;
    }

    // The process numbered `inside` in the sandbox's own namespace of processes, as this program's
    // namespace numbers it: the one below the sandbox's bubblewrap `sandbox` whose innermost number
    // it is; 0 when there is none.
    qint64 outsideProcessId(qint64 sandbox, qint64 inside)
    {
        if (sandbox <= 0 || inside <= 0)
            return 0;
        const QStringList all = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& name : all) {
            const qint64 pid = name.toLongLong();
            const QList<QByteArray> ids = process::statusField(pid, "NSpid");
            if (ids.size() < 2 || ids.back().toLongLong() != inside)
                continue;
            // Below the sandbox: its parents lead to it within a few steps.
            qint64 step = pid;
            for (int depth = 0; depth < 8 && step > 1; ++depth) {
                step = process::statusField(step, "PPid").value(0).toLongLong();
                if (step == sandbox)
                    return pid;
            }
        }
        return 0;
    }

} // namespace

QStringList officeEngineSandboxArguments(const OfficeEngineView& view)
{
    // The system's programs, libraries and fonts and what printing reads, read-only, and nothing
    // else of the machine's: no home, no data folder, no /var, /srv or /root.
    QStringList arguments = platform::bubblewrapSystemArguments(view.rootNames);
    for (const char* path : PrintFiles)
        arguments << QStringLiteral("--ro-bind-try") << QLatin1String(path) << QLatin1String(path);
    // Its own processes (it can neither see nor signal the account's other programs, nor reach the
    // machine's files through their /proc/<pid>/root), its own devices, and a /tmp of its own (with the session's
    // folder emptied): LibreOffice's sockets, its scratch and its shared memory are made where no other account can
    // make, take or squat a name, and go with it.
    arguments << QStringLiteral("--unshare-pid") << QStringLiteral("--proc") << QStringLiteral("/proc")
              << QStringLiteral("--dev") << QStringLiteral("/dev") << QStringLiteral("--tmpfs")
              << QStringLiteral("/tmp");
    if (view.session.startsWith(QLatin1Char('/')))
        arguments << QStringLiteral("--tmpfs") << view.session;
    // What the print needs of the rest, each where it is: the installation and the helper
    // (read-only), the documents' folders, the account's profile and run folder and the folders
    // results go to. A folder before what lies in it, so that a bind above never covers one below.
    std::vector<OfficeEngineView::Bind> binds = view.binds;
    std::stable_sort(binds.begin(), binds.end(),
        [](const OfficeEngineView::Bind& a, const OfficeEngineView::Bind& b) { return a.path < b.path; });
    for (const OfficeEngineView::Bind& bind : binds) {
        arguments << (bind.writable ? QStringLiteral("--bind-try") : QStringLiteral("--ro-bind-try")) << bind.path
                  << bind.path;
    }
    // Ended with the program; and no namespace of its own, no keyring, no tracing (the filter).
    arguments << QStringLiteral("--die-with-parent");
    if (view.disablesUserNamespaces)
        arguments << QStringLiteral("--unshare-user") << QStringLiteral("--disable-userns");
    if (view.seccomp >= 0)
        arguments << QStringLiteral("--seccomp") << QString::number(view.seccomp);
    arguments << QStringLiteral("--");
    return arguments;
}

bool OfficeEngineView::sees(const QString& path, bool writable) const
{
    return std::any_of(binds.begin(), binds.end(),
        [&](const Bind& bind) { return (bind.writable || !writable) && isWithin(path, bind.path); });
}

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
    // A job whose document or result the helper cannot see (in a folder below /tmp) is given a
    // helper that does, and the folders the last one saw besides.
    const std::vector<OfficeEngineView::Bind> folders = jobFolders(m_queue.front());
    if (m_helper && !std::all_of(folders.begin(), folders.end(), [this](const OfficeEngineView::Bind& bind) {
            return m_view.sees(bind.path, bind.writable);
        }))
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

std::vector<OfficeEngineView::Bind> OfficeEngine::jobFolders(const Pending& pending)
{
    std::vector<OfficeEngineView::Bind> folders;
    if (!pending.job.document.isEmpty())
        folders.push_back({ QFileInfo(pending.job.document).absolutePath(), false });
    if (!pending.job.pdfFolder.isEmpty())
        folders.push_back({ QFileInfo(pending.job.pdfFolder).absoluteFilePath(), true });
    return folders;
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
    // Named where it really is, as it is bound: a build folder's resources are a link into the sources.
    const QString script
        = QFileInfo(platform::resourcePath(QStringLiteral("office/OfficeEngine.py"))).canonicalFilePath();
    if (python.isEmpty() || script.isEmpty()) {
        failure = NoBridgeMessage;
        return false;
    }
    const QString bwrap = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
    if (bwrap.isEmpty()) {
        failure = NoSandboxMessage;
        return false;
    }
    // LibreOffice's scratch folders (lu*.tmp), which it leaves behind when it is killed and often
    // when it ends, go in the run's private folder and with it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString run;
    try {
        run = platform::runFolder();
        m_profile = platform::accountSubFolder(QStringLiteral("OfficeProfile"));
    } catch (const platform::Refusal& refusal) {
        failure = refusal.text();
        return false;
    } catch (const platform::FolderFileFailure& failed) {
        failure = failed.text();
        return false;
    }
    environment.insert(QStringLiteral("TMPDIR"), run);
    const platform::Descriptor filter = platform::bubblewrapSeccompFilter();
    const std::optional<bool> disables = platform::bubblewrapDisablesUserNamespaces(bwrap, {});
    if (!filter.isOpen() || !disables) {
        failure = SandboxFailedMessage;
        return false;
    }
    // What the print needs: the installation and the helper, the profile and the run's folder,
    // the documents' and results' folders of the jobs so far, and the private CUPS server's socket
    // where one is named.
    std::vector<OfficeEngineView::Bind> wanted { { process::officeInstallation(soffice), false },
        { QFileInfo(script).absolutePath(), false }, { QFileInfo(python).absolutePath(), false }, { m_profile, true },
        { run, true } };
    const QString cups = qEnvironmentVariable("CUPS_SERVER");
    if (cups.startsWith(QLatin1Char('/')))
        wanted.push_back({ cups, false });
    const std::vector<OfficeEngineView::Bind> fonts = accountFonts();
    wanted.insert(wanted.end(), fonts.begin(), fonts.end());
    for (const OfficeEngineView::Bind& bind : jobFolders(m_queue.front())) {
        if (std::find(m_jobFolders.begin(), m_jobFolders.end(), bind) == m_jobFolders.end())
            m_jobFolders.push_back(bind);
    }
    wanted.insert(wanted.end(), m_jobFolders.begin(), m_jobFolders.end());
    // Each where it really is (bubblewrap makes no place through a link), and only where the view
    // of the system does not show it already.
    m_view.binds.clear();
    for (OfficeEngineView::Bind bind : wanted) {
        bind.path = QFileInfo(bind.path).canonicalFilePath();
        if (!bind.path.isEmpty() && !m_view.sees(bind.path, bind.writable))
            m_view.binds.push_back(bind);
    }
    m_view.rootNames = platform::machineRootNames();
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    m_view.session = session.startsWith(QLatin1Char('/')) ? QDir::cleanPath(session) : QString();
    m_view.disablesUserNamespaces = *disables;
    m_view.seccomp = filter.get();
    // One pipe name per helper: a LibreOffice of another program, or one this program left
    // dying, never answers in its place.
    static int helpers = 0;
    m_pipe = process::officePipeName(++helpers);
    m_helper = new QProcess(this);
    m_helper->setProcessEnvironment(environment);
    m_helper->setProcessChannelMode(QProcess::SeparateChannels);
    // Stopping it stops LibreOffice with it; and it ends when this program ends. bubblewrap is
    // handed the filter open.
    t_seccomp = filter.get();
    process::setUpOfficeChild(*m_helper, [] { ::fcntl(t_seccomp, F_SETFD, 0); });
    connect(m_helper, &QProcess::readyReadStandardOutput, this, &OfficeEngine::readAnswers);
    connect(m_helper, &QProcess::finished, this, &OfficeEngine::helperEnded);
    m_answer.clear();
    // -B: the module the helper imports is compiled in memory, never written into the program's folder.
    m_helper->start(bwrap,
        officeEngineSandboxArguments(m_view)
            + QStringList { python, QStringLiteral("-u"), QStringLiteral("-B"), script, soffice,
                QUrl::fromLocalFile(m_profile).toString(), m_pipe });
    m_view.seccomp = -1;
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
        // The helper numbers LibreOffice in the sandbox's own namespace.
        const qint64 inside = answer.value(QStringLiteral("pid")).toInteger();
        if (inside != m_officeInside) {
            m_officeInside = inside;
            m_officePid = outsideProcessId(m_helper->processId(), inside);
        }
        m_ready = inside > 0;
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
    const QString said = QString::fromLocal8Bit(helper->readAllStandardError()).trimmed();
    // The last line of a Python failure says what it was (the bridge missing, for one).
    QString output = said.section(QLatin1Char('\n'), -1);
    if (output.contains(QLatin1String("No module named 'uno'")))
        output = NoBridgeMessage;
    // bubblewrap's own refusal (no user namespaces, for one) comes before the helper says anything.
    if (said.startsWith(QLatin1String("bwrap:"))) {
        qWarning("the kept LibreOffice's sandbox was not made: %s", qUtf8Printable(said.left(300)));
        output = SandboxFailedMessage;
    }
    m_helper = nullptr;
    m_officePid = 0;
    m_officeInside = 0;
    m_ready = false;
    helper->deleteLater();
    // Its sockets were in its own /tmp, which went with it.
    m_pipe.clear();
    finish(false, output.isEmpty() ? EndedMessage : output);
}

void OfficeEngine::stop(Stop how)
{
    m_timer.stop();
    QProcess* helper = std::exchange(m_helper, nullptr);
    m_officePid = 0;
    m_officeInside = 0;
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
    m_pipe.clear();
    helper->deleteLater();
    finish(false, EndedMessage);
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
