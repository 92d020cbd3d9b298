#include "platform/libreoffice/SandboxRun.h"

#include "platform/DataFolder.h"
#include "platform/libreoffice/Bubblewrap.h"
#include "platform/libreoffice/BubblewrapProbe.h"
#include "platform/libreoffice/CalculationProtocol.h"
#include "platform/libreoffice/ResultCopy.h"
#include "platform/libreoffice/SandboxArguments.h"
#include "platform/libreoffice/SandboxBounds.h"
#include "platform/libreoffice/SandboxGroup.h"
#include "platform/process/ChildProcess.h"
#include "platform/process/Interrupted.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QUrl>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace office::sandbox {

namespace {

    // How often the waiting thread looks at the caller's cancel.
    constexpr int PollMilliseconds = 25;

    // Where the scripts are read from: the installation's, or a test's (useScriptFolder).
    std::mutex g_scriptFolderMutex;
    QString g_scriptFolder;
    std::atomic_int g_linksCalculated = 0;

    // The locale LibreOffice calculates in, which gives its text, date and currency functions
    // their words and forms (TEXT(…,"mmmm") 一月, DOLLAR ￥): the program runs in Chinese whatever
    // the machine's language, so zh_CN unless the user's environment names another Chinese one.
    QString calculationLocale()
    {
        for (const char* variable : { "LC_ALL", "LC_CTYPE", "LANG" }) {
            const QString set = qEnvironmentVariable(variable);
            if (set.isEmpty())
                continue;
            const QString territory = set.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
            if (territory.size() == 5 && territory.startsWith(QLatin1String("zh_")) && territory.at(3).isUpper()
                && territory.at(4).isUpper())
                return territory + QStringLiteral(".UTF-8");
            break;
        }
        return QStringLiteral("zh_CN.UTF-8");
    }

    QProcessEnvironment sandboxEnvironment()
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        environment.insert(QStringLiteral("HOME"), Root + QStringLiteral("/home"));
        environment.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
        environment.insert(QStringLiteral("LANG"), calculationLocale());
        environment.insert(QStringLiteral("LC_ALL"), calculationLocale());
        environment.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("svp"));
        return environment;
    }

    // What the sandbox's first process is handed between the fork and the exec: set on the serving
    // thread before each start (the child is a copy of that thread), read there with system calls
    // alone.
    struct ChildBounds {
        std::array<int, 3> groups { -1, -1, -1 }; // each group's list of processes, open for writing
        rlim_t tasks = RLIM_INFINITY; // the account's own bound on its processes
        // Handed down open: the filter bubblewrap loads, the program's scripts and the kept
        // profile's files. Made before the start: the child only reads it.
        std::vector<int> handed;
    };
    thread_local ChildBounds t_child;

    // The layout of a run on this machine.
    SandboxLayout layout(const QString& office, bool calculation, const std::vector<int>& scripts,
        std::vector<SandboxLayout::HandedFile> profile)
    {
        return { calculation ? SandboxLayout::Run::Calculation : SandboxLayout::Run::KeptProfile, std::move(profile),
            office, process::officeInstallation(office), scripts, machineRootNames(), writtenBytes(),
            sharedMemoryBytes(), g_linksCalculated > 0 };
    }

    // The files of the profile the program prepared in the work folder (the kept profile's copy),
    // each opened to be handed down; none where one cannot be opened (the run then starts on a fresh
    // profile).
    std::vector<platform::Descriptor> profileFiles(const QString& work, std::vector<SandboxLayout::HandedFile>& handed)
    {
        std::vector<platform::Descriptor> opened;
        const QDir profile(QDir(work).filePath(QStringLiteral("profile")));
        QDirIterator it(profile.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            opened.emplace_back(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            if (!opened.back().isOpen()) {
                handed.clear();
                return {};
            }
            handed.push_back({ opened.back().get(), profile.relativeFilePath(path) });
        }
        return opened;
    }

    // How much of the workbook's copy waits to go into the sandbox's standard input at most.
    constexpr qint64 HandInPiece = qint64(4) << 20;

    // How much of what the sandbox said goes into the log.
    constexpr qsizetype MostLogged = 300;

    // bubblewrap's word that the sandbox began: once it has made the sandbox's first process, and
    // before anything runs in it, it writes what it made on the descriptor --info-fd names. Nothing
    // else writes there: systemd-run does not know it, and bubblewrap keeps it from the sandbox.
    class SandboxBegins {
    public:
        SandboxBegins()
        {
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0)
                return;
            m_read = platform::Descriptor(ends[0]);
            m_write = platform::Descriptor(ends[1]);
            ::fcntl(m_read.get(), F_SETFL, O_NONBLOCK);
        }
        bool isValid() const { return m_read.isOpen() && m_write.isOpen(); }
        // The end bubblewrap is handed.
        int handed() const { return m_write.get(); }
        // Once the child holds it: only bubblewrap's end is left to write.
        void started() { m_write.close(); }
        // Asked once the run is over: what bubblewrap wrote stays in the pipe.
        bool began() const
        {
            char byte = 0;
            return process::retryInterrupted([&] { return ::read(m_read.get(), &byte, 1); }) > 0;
        }

    private:
        platform::Descriptor m_read;
        platform::Descriptor m_write;
    };

} // namespace

QString scriptPath(const QString& file)
{
    const std::lock_guard lock(g_scriptFolderMutex);
    return g_scriptFolder.isEmpty() ? platform::resourcePath(QStringLiteral("office/") + file)
                                    : QDir(g_scriptFolder).filePath(file);
}

void useScriptFolder(const QString& folder)
{
    const std::lock_guard lock(g_scriptFolderMutex);
    g_scriptFolder = folder;
}

void calculateLinks(bool links) { g_linksCalculated += links ? 1 : -1; }

QString loggable(const QByteArray& said)
{
    QString text = QString::fromUtf8(said.left(MostLogged * 4)).left(MostLogged);
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = QLatin1Char('?');
    }
    return text;
}

SaidBySandbox::SaidBySandbox() { openStreams(); }

SaidBySandbox::~SaidBySandbox()
{
    for (Stream& stream : m_streams) {
        closeEnd(stream.read);
        closeEnd(stream.write);
    }
}

void SaidBySandbox::again()
{
    for (Stream& stream : m_streams) {
        closeEnd(stream.read);
        closeEnd(stream.write);
        stream.said.clear();
    }
    m_tooMuch = false;
    openStreams();
}

void SaidBySandbox::openStreams()
{
    for (Stream& stream : m_streams) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            continue;
        stream.read = ends[0];
        stream.write = ends[1];
    }
}

void SaidBySandbox::redirect(QProcess& process) const
{
    process.setStandardOutputFile(QStringLiteral("/proc/self/fd/%1").arg(m_streams[0].write));
    process.setStandardErrorFile(QStringLiteral("/proc/self/fd/%1").arg(m_streams[1].write));
}

void SaidBySandbox::started()
{
    for (Stream& stream : m_streams)
        closeEnd(stream.write);
}

bool SaidBySandbox::read(int milliseconds)
{
    pollfd waiting[2];
    nfds_t count = 0;
    for (const Stream& stream : m_streams) {
        if (stream.read >= 0)
            waiting[count++] = { stream.read, POLLIN, 0 };
    }
    if (count > 0 && milliseconds > 0)
        ::poll(waiting, count, milliseconds);
    for (Stream& stream : m_streams) {
        while (stream.read >= 0 && !m_tooMuch) {
            char buffer[4096];
            const ssize_t got = process::retryInterrupted([&] { return ::read(stream.read, buffer, sizeof buffer); });
            if (got < 0 && errno == EAGAIN)
                break;
            if (got <= 0) {
                closeEnd(stream.read);
                break;
            }
            stream.said.append(buffer, got);
            m_tooMuch = stream.said.size() > MostSaidBySandbox;
        }
    }
    return !m_tooMuch;
}

void SaidBySandbox::closeEnd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

SandboxEnd Sandbox::run(
    QProcess& process, SaidBySandbox& said, const QString& work, bool calculation, platform::Descriptor* heldOut) const
{
    const QString scope = userManagerScope();
    bool refused = false;
    const SandboxEnd end = start(process, said, work, calculation, heldOut, scope, refused);
    if (!refused)
        return end;
    // systemd-run ended before bubblewrap made the sandbox: the manager that answered the probe
    // refused the scope at this start (it went away, a limit on its units, its bus failed). Nothing
    // of the run began, so it is started once more, held by a group of its own or the account's
    // bound, within what is left of the same deadline; later runs of the session take no scope.
    qWarning("the user's manager did not start the calculation's scope, which runs without it: %s",
        qUtf8Printable(loggable(said.err().trimmed())));
    scopeRefused(scope);
    if (serving.cancelled())
        return SandboxEnd::Cancelled;
    if (serving.deadline().hasExpired())
        return SandboxEnd::TimedOut;
    process.close();
    said.again();
    if (heldOut)
        heldOut->close();
    return start(process, said, work, calculation, heldOut, QString(), refused);
}

SandboxEnd Sandbox::start(QProcess& process, SaidBySandbox& said, const QString& work, bool calculation,
    platform::Descriptor* heldOut, const QString& scope, bool& refused) const
{
    refused = false;
    QProcessEnvironment environment = sandboxEnvironment();
    if (!calculation)
        process.setStandardInputFile(QProcess::nullDevice());
    SandboxBegins begins;
    if (!said.isValid() || !begins.isValid())
        return SandboxEnd::NotStarted;
    said.redirect(process);
    // The sandbox as a whole: a scope of the user's manager, else a group of its own, else
    // the account's bound on its processes; and the system calls it never needs refused.
    const platform::Descriptor filter = platform::bubblewrapSeccompFilter();
    if (!filter.isOpen()) {
        qWarning("the calculation's system call filter was not made");
        return SandboxEnd::NotStarted;
    }
    const std::optional<bool> disablesNamespaces = platform::bubblewrapDisablesUserNamespaces(bwrap, [this] {
        serving.take();
        return serving.cancelled() || serving.deadline().hasExpired();
    });
    if (!disablesNamespaces)
        return serving.cancelled() ? SandboxEnd::Cancelled : SandboxEnd::TimedOut;
    std::optional<SandboxGroup> group;
    if (scope.isEmpty())
        group.emplace();
    // The program's scripts go in as copies of what they hold, under names of the sandbox's own:
    // nothing inside names the folder the program is installed in.
    std::vector<platform::Descriptor> scripts;
    std::vector<int> scriptFiles;
    for (const QString& file : ScriptFiles) {
        scripts.emplace_back(::open(QFile::encodeName(scriptPath(file)).constData(), O_RDONLY | O_CLOEXEC));
        if (!scripts.back().isOpen()) {
            qWarning("the calculation's script %s was not opened", qUtf8Printable(file));
            return SandboxEnd::NotStarted;
        }
        scriptFiles.push_back(scripts.back().get());
    }
    std::vector<SandboxLayout::HandedFile> profile;
    const std::vector<platform::Descriptor> profileHeld = profileFiles(work, profile);
    t_child = ChildBounds {};
    t_child.handed.push_back(filter.get());
    t_child.handed.push_back(begins.handed());
    t_child.handed.insert(t_child.handed.end(), scriptFiles.begin(), scriptFiles.end());
    for (const SandboxLayout::HandedFile& file : profile)
        t_child.handed.push_back(file.descriptor);
    if (group)
        t_child.groups = group->processLists();
    if (scope.isEmpty() && !group->holds())
        t_child.tasks = accountTasks() + SandboxedCalculationTasks;
    QString program = bwrap;
    QStringList arguments = boundingArguments(
        filter.get(), begins.handed(), *disablesNamespaces, scope.isEmpty() ? QStringList() : ManagerVariables);
    if (!scope.isEmpty()) {
        // The manager is reached through the account's session, which stays outside.
        for (const QString& variable : ManagerVariables) {
            if (qEnvironmentVariableIsSet(qPrintable(variable)))
                environment.insert(variable, qEnvironmentVariable(qPrintable(variable)));
        }
        arguments = scopeArguments() + QStringList { bwrap } + arguments;
        program = scope;
    }
    process.setProcessEnvironment(environment);
    // The ceilings hold for every process started inside: its memory, each file it writes
    // (the result included) no larger than the result may be, its processor time, and its
    // priority below the shop's own programs.
    process::setUpOfficeChild(process, [] {
        const rlimit ceiling { rlim_t(SandboxedCalculationMemoryBytes), rlim_t(SandboxedCalculationMemoryBytes) };
        ::setrlimit(RLIMIT_AS, &ceiling);
        const rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlimit fileSize { rlim_t(resultBound()), rlim_t(resultBound()) };
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        for (const int procs : t_child.groups) {
            if (procs >= 0) [[maybe_unused]]
                const ssize_t moved = ::write(procs, "0", 1);
        }
        ::setpriority(PRIO_PROCESS, 0, SandboxedCalculationNice);
        const auto seconds
            = rlim_t(std::chrono::duration_cast<std::chrono::seconds>(SandboxedCalculationLimit).count());
        const rlimit processor { seconds, seconds + 5 };
        ::setrlimit(RLIMIT_CPU, &processor);
        if (t_child.tasks != RLIM_INFINITY) {
            const rlimit tasks { t_child.tasks, t_child.tasks };
            ::setrlimit(RLIMIT_NPROC, &tasks);
        }
        for (const int handed : t_child.handed) {
            if (handed >= 0)
                ::fcntl(handed, F_SETFD, 0);
        }
    });
    process.start(program, arguments + sandboxArguments(layout(office, calculation, scriptFiles, std::move(profile))));
    const bool started = process.waitForStarted();
    said.started();
    begins.started();
    if (!started) {
        qWarning("the calculation's sandbox did not start: %s", qUtf8Printable(process.errorString()));
        return SandboxEnd::NotStarted;
    }
    serving.started(process.processId());
    bool itself = false;
    const SandboxEnd end = wait(process, said, work, calculation, heldOut, itself);
    serving.started(0);
    // Told apart by bubblewrap's word alone, which nothing the sandbox runs can give or keep back:
    // a sandbox that began and failed, whatever it said and however it ended, never runs twice.
    // bubblewrap's own refusal, before it made the sandbox, is not the manager's.
    refused = !scope.isEmpty() && itself && (end == SandboxEnd::Ended || end == SandboxEnd::NotHandedIn)
        && !begins.began() && !said.err().startsWith("bwrap:");
    return end;
}

SandboxEnd Sandbox::wait(QProcess& process, SaidBySandbox& said, const QString& work, bool calculation,
    platform::Descriptor* heldOut, bool& itself) const
{
    itself = false;
    bool handedIn = !calculation;
    // The workbook's copy while it goes into the sandbox's standard input.
    std::optional<QFile> handing;
    for (;;) {
        if (heldOut && !heldOut->isOpen())
            *heldOut = openSandboxFolder(process.processId(), calculation ? "out" : "profile");
        // Taken in any run, for its cancel and time limit to hold at once.
        const bool taken = serving.take();
        if (!handedIn && taken) {
            handing.emplace(QDir(work).filePath(QStringLiteral("in/") + copyName(serving.request()->workbook)));
            if (!handIn(process, *handing)) {
                process::killOfficeGroup(process);
                return SandboxEnd::NotHandedIn;
            }
            handedIn = true;
        }
        if (handing) {
            if (!handOn(process, *handing)) {
                process::killOfficeGroup(process);
                return SandboxEnd::NotHandedIn;
            }
            if (handing->atEnd() && process.bytesToWrite() == 0) {
                process.closeWriteChannel();
                handing.reset();
            }
        }
        // Past its bound the sandbox is ended at once: a flood is never waited out.
        if (!said.read(handing ? 0 : PollMilliseconds)) {
            process::killOfficeGroup(process);
            return SandboxEnd::SaidTooMuch;
        }
        if (handing)
            process.waitForBytesWritten(PollMilliseconds);
        if (process.waitForFinished(said.open() || handing ? 1 : PollMilliseconds)) {
            itself = true;
            break;
        }
        // bwrap's own child (its processes' first) dies with it, and the kernel takes every
        // process of the sandbox with that one; the group is killed too.
        if (serving.cancelled()) {
            process::killOfficeGroup(process);
            return SandboxEnd::Cancelled;
        }
        if (serving.deadline().hasExpired()) {
            process::killOfficeGroup(process);
            return SandboxEnd::TimedOut;
        }
    }
    if (serving.cancelled())
        return SandboxEnd::Cancelled;
    // What it wrote as it ended; what its processes wrote after is dropped with them.
    if (!said.read(0))
        return SandboxEnd::SaidTooMuch;
    // A calculation's run that ended before it had a workbook failed to start or wait.
    return handedIn ? SandboxEnd::Ended : SandboxEnd::NotHandedIn;
}

bool Sandbox::handIn(QProcess& process, QFile& copy) const
{
    if (!copyForCalculation(serving.request()->workbook, copy.fileName()) || !copy.open(QIODevice::ReadOnly))
        return false;
    // The copy's name, then the shop's file as an address, escaped to ASCII, that the document
    // stands at (CELL("filename") gives the shop's folder and name, though the sandbox never sees
    // the folder), then the copy's size and its bytes: the script writes it into the sandbox's own
    // filesystem, so that no folder of the host is bound in.
    const CalculationRequest& request = *serving.request();
    const QString shops
        = QFileInfo(request.shopsFile.isEmpty() ? request.workbook : request.shopsFile).absoluteFilePath();
    process.write(QFile::encodeName(QFileInfo(copy.fileName()).fileName()) + '\n'
        + QUrl::fromLocalFile(shops).toEncoded() + '\n' + QByteArray::number(copy.size()) + '\n');
    return true;
}

bool Sandbox::handOn(QProcess& process, QFile& copy)
{
    while (process.bytesToWrite() < HandInPiece && !copy.atEnd()) {
        const QByteArray piece = copy.read(HandInPiece);
        if (piece.isEmpty())
            return false;
        process.write(piece);
    }
    return true;
}

} // namespace office::sandbox
