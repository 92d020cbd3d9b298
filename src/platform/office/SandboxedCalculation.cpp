#include "platform/office/SandboxedCalculation.h"

#include "platform/DataFolder.h"
#include "platform/ui/OfficeJob.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace office {

namespace {

    CalculationScript* g_script = nullptr;
    int g_linksCalculated = 0;

    const QString NoSandboxMessage = QStringLiteral("没有找到隔离运行 LibreOffice 所需的 bubblewrap（bwrap），"
                                                    "为安全起见不进行计算。请安装软件包 bubblewrap");
    const QString SandboxFailedMessage
        = QStringLiteral("无法建立隔离运行 LibreOffice 的环境，为安全起见不进行计算。"
                         "请让系统允许普通用户建立用户命名空间（kernel.unprivileged_userns_clone=1），"
                         "在容器中运行时由容器允许（%1）");
    const QString NoOfficeMessage = QStringLiteral("没有找到 LibreOffice（soffice）");
    const QString NoBridgeMessage = QStringLiteral("没有找到 LibreOffice 的 Python 接口（python3-uno）");
    const QString TimeoutMessage = QStringLiteral("计算超过%1秒仍未完成，已停止");
    const QString EndedMessage = QStringLiteral("LibreOffice 在计算中意外中止，文件可能过大，超出了允许使用的内存");
    // The most of bubblewrap's own words the shop is shown.
    constexpr qsizetype MostSaidByBwrap = 200;
    const QString NoCopyMessage = QStringLiteral("LibreOffice 没有保存计算结果");

    // Where things are inside the sandbox.
    const QString Root = QStringLiteral("/calc");
    const QString Script = QStringLiteral("/calc/CalculateWorkbook.py");

    // How often the waiting thread looks at the caller's cancel.
    constexpr int PollMilliseconds = 25;

    // The office program itself beside the "soffice" launcher: the launcher is a shell script that
    // would stay between the helper and LibreOffice.
    QString officeBinary(const QString& soffice)
    {
        const QString beside
            = QFileInfo(QFileInfo(soffice).canonicalFilePath()).absolutePath() + QStringLiteral("/soffice.bin");
        return QFileInfo(beside).isExecutable() ? beside : QFileInfo(soffice).canonicalFilePath();
    }

    bool copyTree(const QString& from, const QString& to)
    {
        if (!QDir().mkpath(to))
            return false;
        QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(entry.filePath());
            if (entry.isSymLink())
                continue; // LibreOffice makes none in a profile; one there points out of it
            if (entry.isDir() ? !QDir().mkpath(target) : !QFile::copy(entry.filePath(), target))
                return false;
        }
        return true;
    }

    // The template profile, made from the profile of a calculation that succeeded; written beside
    // and renamed, so two programs making it at once each leave a whole one or none.
    void keepAsTemplate(const QString& profile, const QString& templateFolder)
    {
        const QString partial = templateFolder + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128);
        if (copyTree(profile, partial) && QDir().rename(partial, templateFolder))
            return;
        QDir(partial).removeRecursively();
    }

    QStringList sandboxArguments(const QString& work, const QString& office, const QString& copyName)
    {
        QStringList arguments {
            // Namespaces of every kind: a network of its own holding only its loopback, its own
            // processes, no other program's IPC; and it is killed when the program's thread goes.
            QStringLiteral("--unshare-all"),
            QStringLiteral("--die-with-parent"),
            QStringLiteral("--new-session"),
            QStringLiteral("--ro-bind"),
            QStringLiteral("/usr"),
            QStringLiteral("/usr"),
        };
        // Debian's merged /usr: the usual names point into it.
        for (const char* link : { "lib", "lib64", "bin", "sbin" }) {
            const QString name = QLatin1String(link);
            if (QFileInfo(QLatin1Char('/') + name).isSymLink())
                arguments << QStringLiteral("--symlink") << QStringLiteral("usr/") + name << QLatin1Char('/') + name;
            else if (QFileInfo::exists(QLatin1Char('/') + name))
                arguments << QStringLiteral("--ro-bind") << QLatin1Char('/') + name << QLatin1Char('/') + name;
        }
        // A LibreOffice installed outside /usr brings its own folder.
        const QString installation = QFileInfo(QFileInfo(office).absolutePath()).absolutePath();
        if (!installation.startsWith(QLatin1String("/usr/")))
            arguments << QStringLiteral("--ro-bind") << installation << installation;
        // What LibreOffice and the fonts read from /etc, and nothing else of it.
        for (const char* path : { "/etc/fonts", "/etc/libreoffice", "/etc/ld.so.cache", "/etc/localtime" })
            arguments << QStringLiteral("--ro-bind-try") << QLatin1String(path) << QLatin1String(path);
        arguments << QStringLiteral("--proc") << QStringLiteral("/proc") << QStringLiteral("--dev")
                  << QStringLiteral("/dev") << QStringLiteral("--tmpfs") << QStringLiteral("/tmp");
        arguments << QStringLiteral("--bind") << work << Root;
        arguments << QStringLiteral("--ro-bind")
                  << platform::resourcePath(QStringLiteral("office/CalculateWorkbook.py")) << Script;
        arguments << QStringLiteral("--chdir") << Root;
        arguments << QStringLiteral("/usr/bin/python3") << QStringLiteral("-I") << Script << office
                  << Root + QStringLiteral("/profile") << Root + QStringLiteral("/in/") + copyName
                  << Root + QStringLiteral("/out");
        if (g_linksCalculated > 0)
            arguments << QStringLiteral("keep-links");
        return arguments;
    }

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

    // The cells the script names as reaching outside, one a line: the sheet's index, the row and the
    // column, from 0, apart by tabs. Lines of any other form are passed over.
    std::vector<CalculationOutcome::LinkedCell> linkedCells(const QString& said)
    {
        std::vector<CalculationOutcome::LinkedCell> cells;
        for (const QString& line : said.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            bool ok[3] = {};
            const CalculationOutcome::LinkedCell cell { fields.value(0).toInt(&ok[0]),
                fields.value(1).toInt(&ok[1]) + 1, fields.value(2).toInt(&ok[2]) + 1 };
            if (fields.size() == 3 && ok[0] && ok[1] && ok[2] && cell.sheet >= 0 && cell.row >= 1 && cell.column >= 1)
                cells.push_back(cell);
        }
        std::sort(cells.begin(), cells.end());
        cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
        return cells;
    }

    void killSandbox(QProcess& process)
    {
        // bwrap's own child (its processes' first) dies with it, and the kernel takes every
        // process of the sandbox with that one; the group is killed too.
        if (process.processId() > 0)
            ::kill(-pid_t(process.processId()), SIGKILL);
        process.kill();
        process.waitForFinished(-1);
    }

} // namespace

CalculationScript::CalculationScript() { g_script = this; }

CalculationScript::~CalculationScript() { g_script = nullptr; }

LinksCalculatedForTest::LinksCalculatedForTest() { ++g_linksCalculated; }

LinksCalculatedForTest::~LinksCalculatedForTest() { --g_linksCalculated; }

CalculationOutcome calculateInSandbox(const QString& workbook, const QString& outFolder,
    const std::atomic_bool& cancelled, std::chrono::milliseconds limit)
{
    using End = CalculationOutcome::End;
    using Reason = CalculationOutcome::Reason;
    if (g_script) {
        g_script->requests.push_back({ workbook, outFolder });
        if (g_script->answer)
            return g_script->answer(g_script->requests.back(), cancelled);
        return { End::Failed, CalculationScript::ScriptedFailure };
    }
    const QDeadlineTimer deadline(limit);
    const QString bwrap = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
    if (bwrap.isEmpty())
        return { End::Failed, NoSandboxMessage, Reason::NoSandbox };
    const QString soffice = ui::officeProgram();
    if (soffice.isEmpty())
        return { End::Failed, NoOfficeMessage };
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
        || !QFileInfo::exists(platform::resourcePath(QStringLiteral("office/CalculateWorkbook.py"))))
        return { End::Failed, NoBridgeMessage };

    QTemporaryDir work;
    if (!work.isValid())
        return { End::Failed, work.errorString() };
    for (const char* folder : { "in", "out", "profile", "home" }) {
        if (!QDir(work.path()).mkdir(QLatin1String(folder)))
            return { End::Failed, QStringLiteral("无法建立临时文件夹") };
    }
    // A name of the program's own: the user's may be anything, ".xlsx" alone for one. The ending
    // stays, for LibreOffice to tell the kinds of file apart.
    const QString suffix = QFileInfo(workbook).suffix().toLower();
    static const QRegularExpression Ending(QStringLiteral("^[a-z0-9]{1,8}$"));
    const QString copyName
        = QStringLiteral("workbook") + (Ending.match(suffix).hasMatch() ? QLatin1Char('.') + suffix : QString());
    if (!QFile::copy(workbook, work.filePath(QStringLiteral("in/") + copyName)))
        return { End::Failed, QStringLiteral("无法复制文件") };
    const QString templateFolder = platform::dataPath(QStringLiteral("CalculationProfile"));
    const bool fromTemplate = QFileInfo(templateFolder).isDir();
    if (fromTemplate)
        copyTree(templateFolder, work.filePath(QStringLiteral("profile")));

    QProcess process;
    process.setProcessEnvironment(sandboxEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] {
        // A group of its own to kill; killed when the thread that waits for it goes. The ceiling
        // holds for every process started inside.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const rlimit ceiling { rlim_t(SandboxedCalculationMemoryBytes), rlim_t(SandboxedCalculationMemoryBytes) };
        ::setrlimit(RLIMIT_AS, &ceiling);
        const rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
    });
    process.start(bwrap, sandboxArguments(work.path(), officeBinary(soffice), copyName));
    if (!process.waitForStarted())
        return { End::Failed, SandboxFailedMessage.arg(process.errorString()), Reason::NoSandbox };
    while (!process.waitForFinished(PollMilliseconds)) {
        if (cancelled) {
            killSandbox(process);
            return { End::Cancelled, {} };
        }
        if (deadline.hasExpired()) {
            killSandbox(process);
            return { End::Failed, TimeoutMessage.arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count()),
                Reason::TimeLimit };
        }
    }
    if (cancelled)
        return { End::Cancelled, {} };
    const QString said = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    const QString saidByBwrap = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() == 2)
        return { End::Failed, EndedMessage, Reason::Memory };
    if (process.exitCode() == 3)
        return { End::Failed, {}, Reason::Links, linkedCells(said) };
    if (process.exitCode() != 0) {
        // bwrap's own refusal (no user namespaces, for one) comes before the script says anything.
        if (said.isEmpty() && saidByBwrap.startsWith(QLatin1String("bwrap:")))
            return { End::Failed,
                SandboxFailedMessage.arg(saidByBwrap.section(QLatin1Char('\n'), 0, 0).left(MostSaidByBwrap)),
                Reason::NoSandbox };
        if (said.isEmpty())
            return { End::Failed, EndedMessage, Reason::Memory };
        return { End::Failed, said.section(QLatin1Char('\n'), -1) };
    }
    const QString saved = QFileInfo(copyName).completeBaseName() + QStringLiteral(".xlsx");
    const QString target = QDir(outFolder).filePath(CalculatedWorkbookFile);
    QFile::remove(target);
    if (!QFile::copy(work.filePath(QStringLiteral("out/") + saved), target))
        return { End::Failed, NoCopyMessage };
    if (!fromTemplate)
        keepAsTemplate(work.filePath(QStringLiteral("profile")), templateFolder);
    return { End::Saved, {} };
}

} // namespace office
