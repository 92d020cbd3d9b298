#include "platform/office/SandboxedCalculation.h"

#include "platform/DataFolder.h"
#include "platform/Descriptor.h"
#include "platform/FileTree.h"
#include "platform/FolderFiles.h"
#include "platform/RunFolder.h"
#include "platform/office/CalculationProtocol.h"
#include "platform/office/Workbook.h"
#include "platform/process/ChildProcess.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <linux/magic.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <utility>

namespace office {

namespace {

    CalculationScript* g_script = nullptr;
    int g_linksCalculated = 0;
    std::atomic<qint64> g_resultBytes = SandboxedCalculationResultBytes;
    // How far ahead of the real clock the result's copy reads the time (ResultCopyClockForTest).
    std::atomic<std::chrono::milliseconds> g_copyClockAhead = std::chrono::milliseconds(0);

    static_assert(MostNamedCells == UncalculatedFormulas::MostNamed, "the script names what a refusal names");

    const QString NoSandboxMessage = QStringLiteral("没有找到隔离运行 LibreOffice 所需的 bubblewrap（bwrap），"
                                                    "为安全起见不进行计算。请安装软件包 bubblewrap");
    const QString SandboxFailedMessage
        = QStringLiteral("无法建立隔离运行 LibreOffice 的环境，为安全起见不进行计算。"
                         "请让系统允许普通用户建立用户命名空间（kernel.unprivileged_userns_clone=1），"
                         "在容器中运行时由容器允许");
    const QString NoOfficeMessage = QStringLiteral("没有找到 LibreOffice（soffice）");
    const QString NoBridgeMessage = QStringLiteral("没有找到 LibreOffice 的 Python 接口（python3-uno）");
    const QString DamagedInstallationMessage = QStringLiteral("本软件的安装不完整（缺少文件 %1），请重新安装本软件");
    const QString TimeoutMessage = QStringLiteral("计算超过%1秒仍未完成，已停止");
    const QString EndedMessage = QStringLiteral("LibreOffice 在计算中意外中止，文件可能过大，超出了允许使用的内存");
    const QString NoStartMessage = QStringLiteral("LibreOffice 没有启动");
    const QString CannotOpenMessage = QStringLiteral("LibreOffice 无法打开这个文件");
    const QString NotASpreadsheetMessage = QStringLiteral("LibreOffice 打开的不是电子表格");
    const QString NotCalculatedMessage = QStringLiteral("LibreOffice 无法计算这个文件");
    const QString LostEndMessage = QStringLiteral("LibreOffice 的计算没有正常结束");
    const QString SaidTooMuchMessage = QStringLiteral("LibreOffice 输出的内容超出了限度，已停止");
    const QString NoCopyMessage = QStringLiteral("LibreOffice 没有保存计算结果");
    const QString UnsafeResultMessage
        = QStringLiteral("LibreOffice 留下的计算结果不是一个普通文件，为安全起见没有读取");
    const QString LargeResultMessage = QStringLiteral("LibreOffice 保存的计算结果超过%1 MB，没有读取");
    const QString SparseResultMessage
        = QStringLiteral("LibreOffice 保存的计算结果中有大片没有写入的空白，为安全起见没有读取");
    const QString ResultCopyMessage = QStringLiteral("无法复制计算结果");
    const QString WorkFolderMessage = QStringLiteral("无法建立临时文件夹");

    // What the sandbox wrote, for the program's log alone: cut, and each control character (which
    // could forge a line of the log or drive a terminal reading it) shown as a "?".
    constexpr qsizetype MostLogged = 300;
    QString loggable(const QByteArray& said)
    {
        QString text = QString::fromUtf8(said.left(MostLogged * 4)).left(MostLogged);
        for (QChar& c : text) {
            if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
                c = QLatin1Char('?');
        }
        return text;
    }

    // Everything a calculation's sandbox writes, together: the result and whatever else LibreOffice
    // keeps meanwhile. Twice the largest result, so that the result fits beside LibreOffice's own.
    qint64 writtenBytes() { return 2 * g_resultBytes.load(); }
    // Its /dev/shm: LibreOffice keeps nothing there.
    qint64 sharedMemoryBytes() { return std::min<qint64>(g_resultBytes.load(), qint64(64) << 20); }

    // Where things are inside the sandbox.
    const QString Root = QStringLiteral("/calc");
    // The script and the start-up it shares with the kept LibreOffice's helper, read-only, apart from
    // the work folder LibreOffice writes in.
    const QString ScriptFolder = QStringLiteral("/script");
    const QStringList ScriptFiles { QStringLiteral("CalculateWorkbook.py"), QStringLiteral("OfficeStart.py"),
        QStringLiteral("CalculationProtocol.py") };
    // Where the scripts are read from: the installation's, or a test's (ScriptFolderForTest).
    std::mutex g_scriptFolderMutex;
    QString g_scriptFolder;
    QString scriptPath(const QString& file)
    {
        const std::lock_guard lock(g_scriptFolderMutex);
        return g_scriptFolder.isEmpty() ? platform::resourcePath(QStringLiteral("office/") + file)
                                        : QDir(g_scriptFolder).filePath(file);
    }

    // How often the waiting thread looks at the caller's cancel.
    constexpr int PollMilliseconds = 25;

    // Written to the disk before it is named: a power cut leaves the file whole or not in its place.
    bool syncFolder(const QString& folder)
    {
        const platform::Descriptor dir(
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        return dir.get() >= 0 && ::fsync(dir.get()) == 0;
    }

    enum class Durably { No, Yes };

    bool writeFile(const QString& path, const QByteArray& bytes, Durably durably)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size() && file.flush()
            && (durably == Durably::No || ::fsync(file.handle()) == 0);
    }

    // The kept profile: what LibreOffice's first start writes that spares every later start its
    // work (the registration of its bundled and shared extensions, under user/extensions), taken
    // from a run of the script that loaded no workbook, and nothing else. The settings are the
    // script's, written over at every start; Basic libraries, a user's extensions
    // (user/uno_packages) and the rest LibreOffice makes again as it needs them. A list of the files
    // with their size and SHA-256 is written last: a kept profile that does not match it (cut short
    // by a power cut, emptied) is made again.
    const QString KeptPart = QStringLiteral("user/extensions");
    const QString KeptList = QStringLiteral("kept-files");

    QByteArray sha256(const QByteArray& bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }

    bool keepAsTemplate(const QString& profile, const QString& templateFolder)
    {
        const QString partial = templateFolder + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128);
        const auto fail = [&partial] {
            platform::removeTree(partial);
            return false;
        };
        QByteArray list;
        QStringList folders { partial };
        QDirIterator it(
            QDir(profile).filePath(KeptPart), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            const QString relative = QDir(profile).relativeFilePath(entry.filePath());
            // LibreOffice's scratch files, and anything that is not a plain file, stay behind.
            if (!entry.isFile() || entry.isSymLink() || relative.startsWith(KeptPart + QStringLiteral("/tmp/")))
                continue;
            QFile from(entry.filePath());
            if (!from.open(QIODevice::ReadOnly))
                return fail();
            const QByteArray bytes = from.readAll();
            const QString target = QDir(partial).filePath(relative);
            const QString folder = QFileInfo(target).absolutePath();
            if (!QDir().mkpath(folder) || !writeFile(target, bytes, Durably::Yes))
                return fail();
            for (QString up = folder; up.startsWith(partial + QLatin1Char('/')) && !folders.contains(up);
                 up = QFileInfo(up).absolutePath())
                folders << up;
            list += QByteArray::number(bytes.size()) + ' ' + sha256(bytes) + ' ' + relative.toUtf8() + '\n';
        }
        if (list.isEmpty() || !writeFile(QDir(partial).filePath(KeptList), list, Durably::Yes))
            return fail();
        for (const QString& folder : folders) {
            if (!syncFolder(folder))
                return fail();
        }
        // A damaged one is moved aside first; of two programs making it at once, one renames its
        // own into place and the other's stays behind and goes. What stands there may be a link
        // planted to another folder: the link goes, never what it leads to.
        if (QFileInfo(templateFolder).exists() || QFileInfo(templateFolder).isSymLink()) {
            const QString damaged = partial + QStringLiteral(".old");
            if (QDir().rename(templateFolder, damaged))
                platform::removeTree(damaged);
        }
        if (!QDir().rename(partial, templateFolder))
            return fail();
        syncFolder(QFileInfo(templateFolder).absolutePath());
        return true;
    }

    // A file of the kept profile, read as any file of the data folder is: never through a link or
    // from a pipe someone sharing the folder put there; nothing for anything but a plain file.
    std::optional<QByteArray> readKept(const QString& path)
    {
        try {
            return platform::readFileAt(path);
        } catch (const platform::PlantedAtName&) {
            return std::nullopt;
        } catch (const platform::FolderFileFailure&) {
            return std::nullopt;
        }
    }

    // Copies the kept profile into `profile`, each file checked against the list; false, with
    // `profile` left empty, when the list or a file does not match (or there is none).
    bool copyTemplate(const QString& templateFolder, const QString& profile)
    {
        const std::optional<QByteArray> list = readKept(QDir(templateFolder).filePath(KeptList));
        if (!list)
            return false;
        const QList<QByteArray> lines = list->split('\n');
        bool sound = lines.size() > 1 && lines.back().isEmpty();
        for (qsizetype i = 0; sound && i + 1 < lines.size(); ++i) {
            // "size sha256 path", the path last: it may hold spaces.
            const QByteArray& line = lines[i];
            const qsizetype first = line.indexOf(' ');
            const qsizetype second = line.indexOf(' ', first + 1);
            const QString relative = QString::fromUtf8(line.mid(second + 1));
            sound = first > 0 && second > first && relative.startsWith(KeptPart + QLatin1Char('/'))
                && !relative.split(QLatin1Char('/')).contains(QStringLiteral(".."));
            if (!sound)
                break;
            const QByteArray bytes = readKept(QDir(templateFolder).filePath(relative)).value_or(QByteArray());
            const QString target = QDir(profile).filePath(relative);
            sound = QByteArray::number(bytes.size()) == line.left(first)
                && sha256(bytes) == line.mid(first + 1, second - first - 1)
                && QDir().mkpath(QFileInfo(target).absolutePath()) && writeFile(target, bytes, Durably::No);
        }
        if (!sound) {
            QDir(profile).removeRecursively();
            QDir().mkpath(profile);
        }
        return sound;
    }

    // The name the workbook is handed to LibreOffice under: the shop's own, so that CELL("filename")
    // gives the file the shop chose, as the shop's own spreadsheet does; one of the program's own
    // where the shop's cannot be handed over whole (".xlsx" alone, a line break or a space at an
    // end, which the line that names it to the script would lose). The ending stays, for LibreOffice
    // to tell the kinds of file apart.
    QString copyName(const QString& workbook)
    {
        const QString own = QFileInfo(workbook).fileName();
        const QString suffix = QFileInfo(workbook).suffix().toLower();
        static const QRegularExpression Ending(QStringLiteral("^[a-z0-9]{1,8}$"));
        const bool ending = Ending.match(suffix).hasMatch();
        const bool whole = ending && !own.startsWith(QLatin1Char('.')) && own == own.trimmed()
            && QFile::encodeName(own).size() <= 200
            && std::none_of(own.begin(), own.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
        if (whole)
            return own;
        return QStringLiteral("workbook") + (ending ? QLatin1Char('.') + suffix : QString());
    }

    // Copies the workbook LibreOffice is handed to `target`. A formula inside a table that names the
    // table's columns without its name ("SUBTOTAL(109,[金额])" in a totals row, as .NET libraries
    // write it) is the table's own to a spreadsheet program, but a link to another workbook to
    // LibreOffice, which the seal then refuses: the copy gives each its table's name. A file that
    // is no .xlsx, or none with such formulas, is copied as it is; LibreOffice judges it.
    bool copyForCalculation(const QString& workbook, const QString& target)
    {
        try {
            XlsxTemplateWriter copy(workbook);
            if (copy.nameTablesInFormulas()) {
                copy.save(target);
                return true;
            }
        } catch (const std::exception&) {
            // not an .xlsx the program can rewrite, or not written: LibreOffice reads it as it is
        }
        return QFile::copy(workbook, target);
    }

    QStringList sandboxArguments(const QString& work, const QString& office, bool calculation)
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
        // A LibreOffice installed outside /usr brings its own installation, and nothing beside it:
        // never the folder of a wrapper of the user's, which holds the user's own files.
        const QString installation = process::officeInstallation(office);
        if (!installation.startsWith(QLatin1String("/usr/")))
            arguments << QStringLiteral("--ro-bind") << installation << installation;
        // What LibreOffice and the fonts read from /etc, and nothing else of it.
        // The fonts' cache holds nothing of the user's, and without it each start builds it again.
        for (const char* path :
            { "/etc/fonts", "/etc/libreoffice", "/etc/ld.so.cache", "/etc/localtime", "/var/cache/fontconfig" })
            arguments << QStringLiteral("--ro-bind-try") << QLatin1String(path) << QLatin1String(path);
        // Its /dev/shm lives in the machine's memory, which the address-space ceiling does not count:
        // it holds a little, and the rest of /dev is read-only.
        arguments << QStringLiteral("--proc") << QStringLiteral("/proc") << QStringLiteral("--dev")
                  << QStringLiteral("/dev") << QStringLiteral("--size") << QString::number(sharedMemoryBytes())
                  << QStringLiteral("--tmpfs") << QStringLiteral("/dev/shm") << QStringLiteral("--remount-ro")
                  << QStringLiteral("/dev");
        if (calculation) {
            // Everything a calculation writes (its profile, home, /tmp and output) lands in one
            // filesystem of the sandbox's own, in memory, of a bounded size: nothing of it reaches
            // the disk, and what it all takes together is bounded, not only each file. The workbook's
            // copy and the kept profile come in read-only; the result goes out through the output
            // folder the program holds open while the sandbox runs.
            arguments << QStringLiteral("--size") << QString::number(writtenBytes()) << QStringLiteral("--tmpfs")
                      << Root;
            arguments << QStringLiteral("--ro-bind") << QDir(work).filePath(QStringLiteral("in"))
                      << Root + QStringLiteral("/in") << QStringLiteral("--ro-bind")
                      << QDir(work).filePath(QStringLiteral("profile")) << Root + QStringLiteral("/kept");
            for (const char* folder : { "/out", "/profile", "/home", "/tmp" })
                arguments << QStringLiteral("--dir") << Root + QLatin1String(folder);
            arguments << QStringLiteral("--symlink") << Root + QStringLiteral("/tmp") << QStringLiteral("/tmp");
        } else {
            // The run that makes the kept profile loads no workbook: its profile is kept from the
            // work folder.
            arguments << QStringLiteral("--size") << QString::number(g_resultBytes.load()) << QStringLiteral("--tmpfs")
                      << QStringLiteral("/tmp") << QStringLiteral("--bind") << work << Root;
        }
        for (const QString& file : ScriptFiles) {
            arguments << QStringLiteral("--ro-bind") << scriptPath(file) << ScriptFolder + QLatin1Char('/') + file;
        }
        arguments << QStringLiteral("--chdir") << Root;
        arguments << QStringLiteral("/usr/bin/python3") << QStringLiteral("-I")
                  << ScriptFolder + QLatin1Char('/') + ScriptFiles.front() << office
                  << Root + QStringLiteral("/profile");
        // Without the folders the script starts LibreOffice and ends it: the run the kept profile
        // is made from. With them it waits for the workbook's name on its standard input.
        if (calculation) {
            arguments << Root + QStringLiteral("/in/") << Root + QStringLiteral("/out");
            if (g_linksCalculated > 0)
                arguments << QStringLiteral("keep-links");
        }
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

    // The cells the script names in a refusal, one a line: the sheet's index, the row and the column,
    // from 0, apart by tabs; and the number of a sheet's cells where it has more ("sheet\tcount").
    // Lines of any other form are passed over.
    void readLinkedCells(const QByteArray& said, CalculationOutcome& outcome)
    {
        for (const QByteArray& line : said.split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            bool ok[3] = { false, false, true };
            const int sheet = fields.value(0).toInt(&ok[0]);
            const qsizetype second = fields.value(1).toLongLong(&ok[1]);
            if (fields.size() == 3) {
                const CalculationOutcome::LinkedCell cell { sheet, int(second) + 1, fields.value(2).toInt(&ok[2]) + 1 };
                if (ok[0] && ok[1] && ok[2] && cell.sheet >= 0 && cell.row >= 1 && cell.column >= 1)
                    outcome.linkedCells.push_back(cell);
            } else if (fields.size() == 2 && ok[0] && ok[1] && sheet >= 0 && second > 0) {
                outcome.linkedCounts.push_back({ sheet, second });
            }
        }
        std::sort(outcome.linkedCells.begin(), outcome.linkedCells.end());
        outcome.linkedCells.erase(
            std::unique(outcome.linkedCells.begin(), outcome.linkedCells.end()), outcome.linkedCells.end());
        std::sort(outcome.linkedCounts.begin(), outcome.linkedCounts.end());
    }

    // A workbook handed to a sandbox, with its caller's output folder, cancel and time limit.
    struct CalculationRequest {
        QString workbook;
        QString outFolder;
        const std::atomic_bool* cancelled = nullptr;
        std::chrono::milliseconds limit {};
    };

} // namespace

// Between the thread that runs a sandbox and the caller that hands it its workbook.
struct CalculationHandover {
    std::mutex mutex;
    std::condition_variable over;
    std::optional<CalculationRequest> request; // under the mutex
    // Set once the sandbox is over: its outcome, or none when it ended before a workbook was
    // handed in (it failed, stopped waiting, or was dropped).
    std::optional<CalculationOutcome> outcome;
    bool ended = false;
    std::atomic_bool dropped = false;
    std::atomic<qint64> processId = 0;
};

namespace {

    enum class SandboxEnd { Ended, NotStarted, Cancelled, TimedOut, NotHandedIn, SaidTooMuch };

    // A calculation's output folder, opened from outside through the root of the sandbox's first
    // process once the sandbox has made its own filesystem (until then that process sees the
    // machine's root, where no such folder is). Held open, the folder outlives the sandbox, and its
    // result is read from it then. None before, or where the sandbox makes none.
    platform::Descriptor openSandboxOut(qint64 sandboxProcess)
    {
        if (sandboxProcess <= 0)
            return {};
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(sandboxProcess));
        if (!children.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray& child : children.read(4096).split(' ')) {
            bool ok = false;
            const qint64 pid = child.trimmed().toLongLong(&ok);
            if (!ok || pid <= 0)
                continue;
            const QByteArray out = "/proc/" + QByteArray::number(pid) + "/root" + QFile::encodeName(Root) + "/out";
            platform::Descriptor folder(::open(out.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            struct statfs filesystem { };
            if (folder.isOpen() && ::fstatfs(folder.get(), &filesystem) == 0 && filesystem.f_type == TMPFS_MAGIC)
                return folder;
        }
        return {};
    }

    // The sandbox's standard output and error: pipes of the program's own, read as the sandbox runs
    // and never past MostSaidBySandbox each (QProcess would keep whatever came). What is read is
    // kept; one that passed the bound marks the run as having said too much.
    class SaidBySandbox {
    public:
        SaidBySandbox()
        {
            for (Stream& stream : m_streams) {
                int ends[2];
                if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
                    continue;
                stream.read = ends[0];
                stream.write = ends[1];
            }
        }
        ~SaidBySandbox()
        {
            for (Stream& stream : m_streams) {
                closeEnd(stream.read);
                closeEnd(stream.write);
            }
        }
        SaidBySandbox(const SaidBySandbox&) = delete;
        SaidBySandbox& operator=(const SaidBySandbox&) = delete;

        bool isValid() const { return m_streams[0].write >= 0 && m_streams[1].write >= 0; }
        // The sandbox's streams go to the pipes: QProcess opens each by its name in this process
        // before it starts the child, which gets that descriptor as its stream.
        void redirect(QProcess& process) const
        {
            process.setStandardOutputFile(QStringLiteral("/proc/self/fd/%1").arg(m_streams[0].write));
            process.setStandardErrorFile(QStringLiteral("/proc/self/fd/%1").arg(m_streams[1].write));
        }
        // Once the child holds them: only the sandbox's end of each pipe is left to write.
        void started()
        {
            for (Stream& stream : m_streams)
                closeEnd(stream.write);
        }
        // Reads what has come, waiting up to `milliseconds` for something when a stream is still
        // open. False once a stream passed the bound.
        bool read(int milliseconds)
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
                    const ssize_t got = ::read(stream.read, buffer, sizeof buffer);
                    if (got < 0 && errno == EINTR)
                        continue;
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
        bool open() const { return m_streams[0].read >= 0 || m_streams[1].read >= 0; }
        bool tooMuch() const { return m_tooMuch; }
        const QByteArray& out() const { return m_streams[0].said; }
        const QByteArray& err() const { return m_streams[1].said; }

    private:
        struct Stream {
            int read = -1;
            int write = -1;
            QByteArray said;
        };
        static void closeEnd(int& fd)
        {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
        Stream m_streams[2];
        bool m_tooMuch = false;
    };

    // The prefix of a work folder's name in the temporary folder, the owning program's process id
    // after it: what a killed program left is known by it at the next calculation.
    const QString WorkFolderPrefix = QStringLiteral("quorvella-calculation-");

    // Where a work folder is made: the run's private folder, which goes with the run, and at the
    // next start after a kill; the temporary folder itself where that folder cannot be made (the
    // next calculation then removes what a killed program left there).
    QString workFolderParent()
    {
        try {
            return platform::runFolder();
        } catch (const platform::Refusal&) {
            return QDir::tempPath();
        } catch (const platform::FolderFileFailure&) {
            return QDir::tempPath();
        }
    }

    // The folder a sandbox works in (its profile, the workbook's copy, its output), private to the
    // account, and removed whatever the sandbox left in it.
    class WorkFolder {
    public:
        WorkFolder()
            : m_dir(QDir(workFolderParent())
                        .filePath(WorkFolderPrefix + QString::number(::getpid()) + QStringLiteral("-XXXXXX")))
        {
            m_dir.setAutoRemove(false);
        }
        ~WorkFolder()
        {
            if (m_dir.isValid())
                platform::removeTree(m_dir.path());
        }
        WorkFolder(const WorkFolder&) = delete;
        WorkFolder& operator=(const WorkFolder&) = delete;

        bool isValid() const { return m_dir.isValid(); }
        QString path() const { return m_dir.path(); }
        QString filePath(const QString& name) const { return m_dir.filePath(name); }

    private:
        QTemporaryDir m_dir;
    };

    // Removes the work folders of this account's programs that ended without removing them (killed,
    // or the machine stopped): each holds a copy of a shop's workbook. A folder of a program still
    // running, or of another account, is left alone.
    void removeLeftWorkFolders()
    {
        const QDir temporary(QDir::tempPath());
        const QStringList names = temporary.entryList(
            { WorkFolderPrefix + QLatin1Char('*') }, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QString& name : names) {
            bool ok = false;
            const qint64 pid = name.mid(WorkFolderPrefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
            if (!ok || pid <= 0 || pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
                continue;
            struct stat status { };
            const QByteArray path = QFile::encodeName(temporary.filePath(name));
            if (::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid())
                platform::removeTree(temporary.filePath(name));
        }
    }

    // The serving thread's side of a handover: the wait for the workbook under its own bound, then
    // the workbook's request, its time limit counted from when it is taken, and its cancel.
    class Serving {
    public:
        Serving(CalculationHandover& handover, std::chrono::milliseconds wait)
            : m_handover(handover)
            , m_deadline(wait)
        {
        }

        // Takes the request when one has come; true once one is taken.
        bool take()
        {
            if (m_request)
                return true;
            const std::lock_guard lock(m_handover.mutex);
            if (!m_handover.request)
                return false;
            m_request = m_handover.request;
            m_deadline = QDeadlineTimer(m_request->limit);
            return true;
        }
        const std::optional<CalculationRequest>& request() const { return m_request; }
        const QDeadlineTimer& deadline() const { return m_deadline; }
        bool dropped() const { return m_handover.dropped; }
        bool cancelled() const { return m_handover.dropped || (m_request && *m_request->cancelled); }
        const std::atomic_bool& callersCancel() const { return *m_request->cancelled; }
        // The outcome where the sandbox cannot go on: the request's when one was taken, none (a
        // sandbox started afresh takes over) when none was.
        std::optional<CalculationOutcome> failed(CalculationOutcome outcome)
        {
            if (!take())
                return std::nullopt;
            return outcome;
        }
        QString timedOut() const
        {
            return TimeoutMessage.arg(std::chrono::duration_cast<std::chrono::seconds>(m_request->limit).count());
        }
        void started(qint64 processId) { m_handover.processId = processId; }

    private:
        CalculationHandover& m_handover;
        QDeadlineTimer m_deadline;
        std::optional<CalculationRequest> m_request;
    };

    // What the sandbox's first process is handed between the fork and the exec: set on the serving
    // thread before each start (the child is a copy of that thread), read there with system calls
    // alone.
    struct ChildBounds {
        std::array<int, 3> groups { -1, -1, -1 }; // each group's list of processes, open for writing
        rlim_t tasks = RLIM_INFINITY; // the account's own bound on its processes
        int seccomp = -1; // the filter bubblewrap loads, handed down open
    };
    thread_local ChildBounds t_child;

    // A control group of the sandbox's own, where the account may make one: below its own group, in
    // the unified hierarchy where the controllers are delegated to it, else in each of the older
    // hierarchies it may write (as root on a machine without systemd). Made before the sandbox
    // starts, its first process put in it as it starts; whatever is left in it is killed when it
    // goes, and the group removed.
    class SandboxGroup {
    public:
        SandboxGroup()
        {
            static std::atomic_int made = 0;
            m_name = WorkFolderPrefix + QString::number(::getpid()) + QLatin1Char('-') + QString::number(made++);
            if (makeUnified())
                return;
            // The older hierarchies: memory and processes at least, the processors where it can.
            const bool memory = makeOlder(QStringLiteral("memory"),
                { { QStringLiteral("memory.limit_in_bytes"), QByteArray::number(SandboxedCalculationWholeMemoryBytes) },
                    { QStringLiteral("memory.memsw.limit_in_bytes"),
                        QByteArray::number(SandboxedCalculationWholeMemoryBytes), false } });
            const bool tasks = memory
                && makeOlder(QStringLiteral("pids"),
                    { { QStringLiteral("pids.max"), QByteArray::number(SandboxedCalculationTasks) } });
            if (!tasks) {
                m_groups.clear();
                return;
            }
            makeOlder(QStringLiteral("cpu"),
                { { QStringLiteral("cpu.cfs_period_us"), "100000" },
                    { QStringLiteral("cpu.cfs_quota_us"),
                        QByteArray::number(SandboxedCalculationProcessorPercent * 1000) } });
        }
        ~SandboxGroup()
        {
            for (const Group& group : m_groups)
                remove(group.folder);
        }
        SandboxGroup(const SandboxGroup&) = delete;
        SandboxGroup& operator=(const SandboxGroup&) = delete;

        bool holds() const { return !m_groups.empty(); }
        void hand(ChildBounds& child) const
        {
            for (size_t i = 0; i < child.groups.size(); ++i)
                child.groups[i] = i < m_groups.size() ? m_groups[i].procs.get() : -1;
        }

    private:
        struct Group {
            QString folder;
            platform::Descriptor procs;
        };
        // A limit written into a group's file; a group whose required limit cannot be written is
        // none (its controller is not there).
        struct Limit {
            QString file;
            QByteArray value;
            bool required = true;
        };

        // The group of this process in the hierarchy of `controller` (empty: the unified one).
        static QString ownGroup(const QString& controller)
        {
            QFile file(QStringLiteral("/proc/self/cgroup"));
            if (!file.open(QIODevice::ReadOnly))
                return {};
            for (const QByteArray& line : file.readAll().split('\n')) {
                const QList<QByteArray> fields = line.split(':');
                if (fields.size() < 3)
                    continue;
                const QStringList controllers = QString::fromLatin1(fields[1]).split(QLatin1Char(','));
                if (controller.isEmpty() ? fields[0] == "0" && fields[1].isEmpty() : controllers.contains(controller))
                    return QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() + 2));
            }
            return {};
        }
        static bool writeControl(const QString& folder, const QString& name, const QByteArray& value)
        {
            const platform::Descriptor file(
                ::open(QFile::encodeName(QDir(folder).filePath(name)).constData(), O_WRONLY | O_CLOEXEC));
            return file.isOpen() && ::write(file.get(), value.constData(), size_t(value.size())) == value.size();
        }
        bool make(const QString& parent, const std::vector<Limit>& limits)
        {
            const QString folder = QDir(parent).filePath(m_name);
            if (!QFileInfo(parent).isDir() || ::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
                return false;
            for (const Limit& limit : limits) {
                if (!writeControl(folder, limit.file, limit.value) && limit.required) {
                    ::rmdir(QFile::encodeName(folder).constData());
                    return false;
                }
            }
            platform::Descriptor procs(
                ::open(QFile::encodeName(QDir(folder).filePath(QStringLiteral("cgroup.procs"))).constData(),
                    O_WRONLY | O_CLOEXEC));
            if (!procs.isOpen()) {
                ::rmdir(QFile::encodeName(folder).constData());
                return false;
            }
            m_groups.push_back({ folder, std::move(procs) });
            return true;
        }
        bool makeUnified()
        {
            const QString own = ownGroup(QString());
            if (own.isEmpty())
                return false;
            for (const char* mount : { "/sys/fs/cgroup", "/sys/fs/cgroup/unified" }) {
                const QString parent = QLatin1String(mount) + own;
                QFile control(parent + QStringLiteral("/cgroup.subtree_control"));
                if (!control.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray delegated = control.readAll();
                if (!delegated.contains("memory") || !delegated.contains("pids"))
                    continue;
                return make(parent,
                    { { QStringLiteral("memory.max"), QByteArray::number(SandboxedCalculationWholeMemoryBytes) },
                        { QStringLiteral("pids.max"), QByteArray::number(SandboxedCalculationTasks) },
                        { QStringLiteral("memory.swap.max"), "0", false },
                        { QStringLiteral("cpu.max"),
                            QByteArray::number(SandboxedCalculationProcessorPercent * 1000) + " 100000", false } });
            }
            return false;
        }
        bool makeOlder(const QString& controller, const std::vector<Limit>& limits)
        {
            const QString own = ownGroup(controller);
            return !own.isEmpty() && make(QStringLiteral("/sys/fs/cgroup/") + controller + own, limits);
        }
        static void remove(const QString& folder)
        {
            const QByteArray path = QFile::encodeName(folder);
            if (!writeControl(folder, QStringLiteral("cgroup.kill"), "1")) {
                QFile procs(QDir(folder).filePath(QStringLiteral("cgroup.procs")));
                if (procs.open(QIODevice::ReadOnly)) {
                    for (const QByteArray& line : procs.readAll().split('\n')) {
                        if (const pid_t pid = pid_t(line.toInt()); pid > 0)
                            ::kill(pid, SIGKILL);
                    }
                }
            }
            // The killed go within moments; a group that still holds one is tried a little longer.
            for (int tries = 0; tries < 100 && ::rmdir(path.constData()) != 0 && errno == EBUSY; ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }

        QString m_name;
        std::vector<Group> m_groups;
    };

    // The account's own processes and threads now, which its bound on processes counts.
    rlim_t accountTasks()
    {
        rlim_t tasks = 0;
        const uid_t self = ::getuid();
        for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            struct stat status { };
            if (name.isEmpty() || !name.at(0).isDigit()
                || ::stat(QFile::encodeName(QStringLiteral("/proc/") + name).constData(), &status) != 0
                || status.st_uid != self)
                continue;
            QFile file(QStringLiteral("/proc/") + name + QStringLiteral("/status"));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (line.startsWith("Threads:"))
                    tasks += rlim_t(line.mid(8).trimmed().toULongLong());
            }
        }
        return tasks;
    }

    // The system calls a spreadsheet's calculation never needs and a LibreOffice taken over could
    // use against the account or the kernel, refused as Flatpak refuses them: the kernel's keyrings
    // (the account's session keys), tracing and reading other processes, the kernel's profiling and
    // programs, new namespaces (user namespaces above all), mounts, loading kernels and modules, the
    // terminal's input. A memory file of the filter, handed to bubblewrap; none where it cannot be
    // made (the sandbox is then not started).
    platform::Descriptor seccompFilter()
    {
        scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ALLOW);
        if (!filter)
            return {};
        bool made = true;
        const auto refuse = [&](int call, unsigned count = 0, scmp_arg_cmp argument = {}) {
            const int refused = count == 0 ? ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), call, 0)
                                           : ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), call, 1, argument);
            made = made && (refused == 0 || call < 0);
        };
        for (const int call : { SCMP_SYS(add_key), SCMP_SYS(keyctl), SCMP_SYS(request_key), SCMP_SYS(ptrace),
                 SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev), SCMP_SYS(perf_event_open), SCMP_SYS(bpf),
                 SCMP_SYS(userfaultfd), SCMP_SYS(unshare), SCMP_SYS(setns), SCMP_SYS(mount), SCMP_SYS(umount2),
                 SCMP_SYS(pivot_root), SCMP_SYS(chroot), SCMP_SYS(fsopen), SCMP_SYS(fsconfig), SCMP_SYS(fsmount),
                 SCMP_SYS(fspick), SCMP_SYS(open_tree), SCMP_SYS(move_mount), SCMP_SYS(mount_setattr),
                 SCMP_SYS(kexec_load), SCMP_SYS(kexec_file_load), SCMP_SYS(init_module), SCMP_SYS(finit_module),
                 SCMP_SYS(delete_module), SCMP_SYS(syslog), SCMP_SYS(acct), SCMP_SYS(quotactl), SCMP_SYS(uselib),
                 SCMP_SYS(open_by_handle_at), SCMP_SYS(name_to_handle_at), SCMP_SYS(lookup_dcookie), SCMP_SYS(swapon),
                 SCMP_SYS(swapoff), SCMP_SYS(reboot), SCMP_SYS(vhangup) })
            refuse(call);
        // A new process with namespaces of its own: refused by its flags; clone3 hides them in
        // memory, so it says it is not there and the C library falls back on clone.
        for (const scmp_datum_t flag :
            { CLONE_NEWUSER, CLONE_NEWNS, CLONE_NEWPID, CLONE_NEWNET, CLONE_NEWIPC, CLONE_NEWUTS, CLONE_NEWCGROUP })
            refuse(SCMP_SYS(clone), 1, SCMP_A0(SCMP_CMP_MASKED_EQ, flag, flag));
        made = made && ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
        for (const scmp_datum_t request : { scmp_datum_t(TIOCSTI), scmp_datum_t(TIOCLINUX) })
            refuse(SCMP_SYS(ioctl), 1, SCMP_A1(SCMP_CMP_MASKED_EQ, 0xFFFFFFFFu, request));
        platform::Descriptor file(::memfd_create("calculation-seccomp", MFD_CLOEXEC));
        made = made && file.isOpen() && ::seccomp_export_bpf(filter, file.get()) == 0
            && ::lseek(file.get(), 0, SEEK_SET) == 0;
        ::seccomp_release(filter);
        return made ? std::move(file) : platform::Descriptor();
    }

    // The user's systemd manager, where one answers (asked once a run of the program): a scope of
    // its own bounds the sandbox as a group would.
    const QStringList ManagerVariables { QStringLiteral("XDG_RUNTIME_DIR"),
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS") };
    QString userManagerScope()
    {
        static const QString scope = [] {
            const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
            const QString program = QStandardPaths::findExecutable(QStringLiteral("systemd-run"));
            if (runtime.isEmpty() || program.isEmpty()
                || !QFileInfo::exists(runtime + QStringLiteral("/systemd/private")))
                return QString();
            QProcess probe;
            probe.start(program,
                { QStringLiteral("--user"), QStringLiteral("--scope"), QStringLiteral("--quiet"),
                    QStringLiteral("--collect"), QStringLiteral("/bin/true") });
            const bool answers
                = probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
            if (!answers)
                probe.kill();
            return answers ? program : QString();
        }();
        return scope;
    }

    QStringList scopeArguments()
    {
        return { QStringLiteral("--user"), QStringLiteral("--scope"), QStringLiteral("--quiet"),
            QStringLiteral("--collect"), QStringLiteral("-p"),
            QStringLiteral("MemoryMax=%1").arg(SandboxedCalculationWholeMemoryBytes), QStringLiteral("-p"),
            QStringLiteral("MemorySwapMax=0"), QStringLiteral("-p"),
            QStringLiteral("TasksMax=%1").arg(SandboxedCalculationTasks), QStringLiteral("-p"),
            QStringLiteral("CPUQuota=%1%").arg(SandboxedCalculationProcessorPercent), QStringLiteral("--") };
    }

    // Whether this bubblewrap can keep the sandbox from making user namespaces (0.8 and later), as
    // its help tells; known once for each bubblewrap. It is asked as the sandbox is run: in a group of
    // processes of its own, under the serving cancel and deadline, and ended with all it started
    // when they come or it does not answer. None when the cancel or the deadline came first.
    std::optional<bool> disablesUserNamespaces(const QString& bwrap, Serving& serving)
    {
        static std::mutex knownMutex;
        static QHash<QString, bool> known;
        {
            const std::lock_guard lock(knownMutex);
            if (const auto found = known.constFind(bwrap); found != known.cend())
                return *found;
        }
        QProcess help;
        help.setStandardInputFile(QProcess::nullDevice());
        help.setStandardErrorFile(QProcess::nullDevice());
        process::setUpOfficeChild(help);
        help.start(bwrap, { QStringLiteral("--help") });
        const QDeadlineTimer answer(5000);
        while (help.state() != QProcess::NotRunning && !help.waitForFinished(PollMilliseconds)) {
            serving.take();
            if (serving.cancelled() || serving.deadline().hasExpired()) {
                process::killOfficeGroup(help);
                return std::nullopt;
            }
            if (answer.hasExpired()) {
                process::killOfficeGroup(help);
                break;
            }
        }
        const bool disables
            = help.exitStatus() == QProcess::NormalExit && help.readAllStandardOutput().contains("--disable-userns");
        const std::lock_guard lock(knownMutex);
        known.insert(bwrap, disables);
        return disables;
    }

    // One run of the script in a sandbox over the work folder `work`, under the serving deadline
    // and cancel; nothing of it outlives the run. A calculation's run is handed its workbook as
    // soon as it has one: copied into in/ under `copyName(workbook)`, that name then written to
    // the script.
    struct Sandbox {
        QString bwrap;
        QString office;
        Serving& serving;

        // A calculation's output folder is held in `heldOut` once the sandbox has made it.
        SandboxEnd run(QProcess& process, SaidBySandbox& said, const QString& work, bool calculation,
            platform::Descriptor* heldOut = nullptr) const
        {
            QProcessEnvironment environment = sandboxEnvironment();
            if (!calculation)
                process.setStandardInputFile(QProcess::nullDevice());
            if (!said.isValid())
                return SandboxEnd::NotStarted;
            said.redirect(process);
            // The sandbox as a whole: a scope of the user's manager, else a group of its own, else
            // the account's bound on its processes; and the system calls it never needs refused.
            const platform::Descriptor filter = seccompFilter();
            if (!filter.isOpen()) {
                qWarning("the calculation's system call filter was not made");
                return SandboxEnd::NotStarted;
            }
            const std::optional<bool> disablesNamespaces = disablesUserNamespaces(bwrap, serving);
            if (!disablesNamespaces)
                return serving.cancelled() ? SandboxEnd::Cancelled : SandboxEnd::TimedOut;
            const QString scope = userManagerScope();
            std::optional<SandboxGroup> group;
            if (scope.isEmpty())
                group.emplace();
            t_child = ChildBounds {};
            t_child.seccomp = filter.get();
            if (group)
                group->hand(t_child);
            if (scope.isEmpty() && !group->holds())
                t_child.tasks = accountTasks() + SandboxedCalculationTasks;
            QStringList arguments { QStringLiteral("--seccomp"), QString::number(filter.get()) };
            if (*disablesNamespaces)
                arguments << QStringLiteral("--unshare-user") << QStringLiteral("--disable-userns");
            QString program = bwrap;
            if (!scope.isEmpty()) {
                // The manager is reached through the account's session, which stays outside.
                for (const QString& variable : ManagerVariables) {
                    if (qEnvironmentVariableIsSet(qPrintable(variable)))
                        environment.insert(variable, qEnvironmentVariable(qPrintable(variable)));
                    arguments << QStringLiteral("--unsetenv") << variable;
                }
                arguments = scopeArguments() + QStringList { bwrap } + arguments;
                program = scope;
            }
            process.setProcessEnvironment(environment);
            // The ceilings hold for every process started inside: its memory, each file it writes
            // (the result included) no larger than the result may be, its processor time, and its
            // priority below the shop's own programs.
            process::setUpOfficeChild(process, [] {
                const rlimit ceiling { rlim_t(SandboxedCalculationMemoryBytes),
                    rlim_t(SandboxedCalculationMemoryBytes) };
                ::setrlimit(RLIMIT_AS, &ceiling);
                const rlimit noCore { 0, 0 };
                ::setrlimit(RLIMIT_CORE, &noCore);
                const rlimit fileSize { rlim_t(g_resultBytes.load()), rlim_t(g_resultBytes.load()) };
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
                if (t_child.seccomp >= 0)
                    ::fcntl(t_child.seccomp, F_SETFD, 0);
            });
            process.start(program, arguments + sandboxArguments(work, office, calculation));
            const bool started = process.waitForStarted();
            said.started();
            if (!started) {
                qWarning("the calculation's sandbox did not start: %s", qUtf8Printable(process.errorString()));
                return SandboxEnd::NotStarted;
            }
            serving.started(process.processId());
            const SandboxEnd end = wait(process, said, work, calculation, heldOut);
            serving.started(0);
            return end;
        }

    private:
        SandboxEnd wait(QProcess& process, SaidBySandbox& said, const QString& work, bool calculation,
            platform::Descriptor* heldOut) const
        {
            bool handedIn = !calculation;
            for (;;) {
                if (heldOut && !heldOut->isOpen())
                    *heldOut = openSandboxOut(process.processId());
                // Taken in any run, for its cancel and time limit to hold at once.
                const bool taken = serving.take();
                if (!handedIn && taken) {
                    if (!handIn(process, work)) {
                        process::killOfficeGroup(process);
                        return SandboxEnd::NotHandedIn;
                    }
                    handedIn = true;
                }
                // Past its bound the sandbox is ended at once: a flood is never waited out.
                if (!said.read(PollMilliseconds)) {
                    process::killOfficeGroup(process);
                    return SandboxEnd::SaidTooMuch;
                }
                if (process.waitForFinished(said.open() ? 1 : PollMilliseconds))
                    break;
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

        bool handIn(QProcess& process, const QString& work) const
        {
            const QString name = copyName(serving.request()->workbook);
            if (!copyForCalculation(serving.request()->workbook, QDir(work).filePath(QStringLiteral("in/") + name)))
                return false;
            process.write(QFile::encodeName(name) + '\n');
            process.closeWriteChannel();
            return true;
        }
    };

    // Makes the kept profile from a run that loads no workbook: whatever LibreOffice writes there is
    // its own doing, never a file's. A run that fails keeps nothing.
    SandboxEnd makeTemplate(const Sandbox& sandbox, const QString& templateFolder)
    {
        const WorkFolder work;
        if (!work.isValid() || !QDir(work.path()).mkdir(QStringLiteral("profile"))
            || !QDir(work.path()).mkdir(QStringLiteral("home")))
            return SandboxEnd::NotStarted;
        QProcess process;
        SaidBySandbox said;
        const SandboxEnd end = sandbox.run(process, said, work.path(), false);
        if (end == SandboxEnd::Ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            keepAsTemplate(work.filePath(QStringLiteral("profile")), templateFolder);
        return end;
    }

    // A calculation's output folder held open. The sandbox's filesystem goes when the last hold on
    // it does, and the kernel then frees whatever the sandbox left there (hundreds of thousands of
    // files, from one that made them) on the thread that lets go: so the program lets go on a
    // thread of its own, off the shop's way. What is freed is bounded by the filesystem's size and
    // the sandbox's memory.
    struct HeldOut {
        HeldOut() = default;
        ~HeldOut()
        {
            if (folder.isOpen())
                std::thread([held = std::move(folder)]() mutable { held.close(); }).detach();
        }
        HeldOut(const HeldOut&) = delete;
        HeldOut& operator=(const HeldOut&) = delete;

        platform::Descriptor folder;
    };

    enum class Taken { Copied, Missing, Unsafe, TooLarge, Sparse, Cancelled, TimedOut, Failed };

    // Whether the result's copy, by its clock, has passed `deadline`.
    bool copyPassed(const QDeadlineTimer& deadline)
    {
        return deadline.remainingTimeAsDuration() <= g_copyClockAhead.load();
    }

    // A file whose size passes the room it takes on the disk by more than this has holes: bytes
    // that were never written, which reading would make into real zeros.
    constexpr qint64 HoleSlackBytes = 64 << 10;

    // Copies the result `name` out of the work folder's out/ into `target`. What the sandbox left
    // there is the doing of a LibreOffice that may have been taken over: out/ and the result are
    // opened without following links (a link would hand over another of the user's files), only a
    // regular file is read (a FIFO would hold the reader forever: opened without waiting, it is
    // refused), no larger than the result's bound and no larger than the room it takes on the disk
    // (a sparse file costs the sandbox nothing and its copy would cost the disk all of it), never
    // more than the size it had when looked at, and the copy stops at the deadline and the cancel.
    // The sandbox's out/ is the one held open while it ran (`heldOut`), in its own memory; a work
    // folder's out/ where none was held (a sandbox that never made its own).
    Taken takeResult(const QString& work, const platform::Descriptor& heldOut, const QString& name,
        const QString& target, const QDeadlineTimer& deadline, const std::atomic_bool& cancelled, QString& failure)
    {
        const platform::Descriptor folder(
            ::open(QFile::encodeName(work).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.get() < 0) {
            failure = QString::fromLocal8Bit(::strerror(errno));
            return Taken::Failed;
        }
        const platform::Descriptor out(heldOut.isOpen()
                ? ::fcntl(heldOut.get(), F_DUPFD_CLOEXEC, 0)
                : ::openat(folder.get(), "out", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (out.get() < 0)
            return errno == ENOENT ? Taken::Missing : Taken::Unsafe;
        const platform::Descriptor file(::openat(
            out.get(), QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (file.get() < 0)
            return errno == ENOENT ? Taken::Missing : Taken::Unsafe;
        struct stat status { };
        if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
            return Taken::Unsafe;
        const qint64 size = status.st_size;
        if (size > g_resultBytes)
            return Taken::TooLarge;
        if (size > qint64(status.st_blocks) * 512 + HoleSlackBytes)
            return Taken::Sparse;
        QFile copy(target);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            failure = copy.errorString();
            return Taken::Failed;
        }
        const auto drop = [&copy](Taken why) {
            copy.remove();
            return why;
        };
        std::vector<char> buffer(1 << 20);
        for (qint64 total = 0; total < size;) {
            if (cancelled)
                return drop(Taken::Cancelled);
            if (copyPassed(deadline))
                return drop(Taken::TimedOut);
            const ssize_t got
                = ::read(file.get(), buffer.data(), size_t(std::min<qint64>(qint64(buffer.size()), size - total)));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                failure = QString::fromLocal8Bit(::strerror(errno));
                return drop(Taken::Failed);
            }
            if (got == 0)
                break;
            total += got;
            if (copy.write(buffer.data(), got) != got) {
                failure = copy.errorString();
                return drop(Taken::Failed);
            }
        }
        return Taken::Copied;
    }

    // Runs one sandbox to its end: prepared and started at once, handed its workbook when the
    // handover has one (at once for calculateInSandbox, when the shop has chosen for a sandbox
    // started ahead, which waits for it no longer than `wait`). The outcome of the workbook's
    // calculation; none when the sandbox ended before a workbook was handed in.
    std::optional<CalculationOutcome> serve(CalculationHandover& handover, std::chrono::milliseconds wait)
    {
        using End = CalculationOutcome::End;
        using Reason = CalculationOutcome::Reason;
        Serving serving(handover, wait);
        serving.take();
        const QString bwrap = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
        if (bwrap.isEmpty())
            return serving.failed({ End::Failed, NoSandboxMessage, Reason::NoSandbox });
        const QString office = process::officeBinary();
        if (office.isEmpty())
            return serving.failed({ End::Failed, NoOfficeMessage });
        if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
            return serving.failed({ End::Failed, NoBridgeMessage });
        // A script of the program's own that is missing is a damaged installation, not a part of the
        // machine's to install.
        for (const QString& file : ScriptFiles) {
            if (!QFileInfo::exists(scriptPath(file)))
                return serving.failed({ End::Failed, DamagedInstallationMessage.arg(file) });
        }
        const Sandbox sandbox { bwrap, office, serving };

        // What a killed program left goes before this one makes its own.
        removeLeftWorkFolders();
        const WorkFolder work;
        if (!work.isValid())
            return serving.failed({ End::Failed, WorkFolderMessage });
        for (const char* folder : { "in", "out", "profile", "home" }) {
            if (!QDir(work.path()).mkdir(QLatin1String(folder)))
                return serving.failed({ End::Failed, WorkFolderMessage });
        }
        // The kept profile, made first when there is none or it is damaged. Where none can be made
        // the calculation starts in a fresh profile.
        // It is the account's own (RunFolder.h), never in the shared data folder; where the account
        // folder is refused, one made in the work folder serves this calculation alone.
        QString templateFolder;
        try {
            templateFolder = platform::accountPath(QStringLiteral("CalculationProfile"));
        } catch (const platform::Refusal&) {
            templateFolder = work.filePath(QStringLiteral("kept"));
        } catch (const platform::FolderFileFailure&) {
            templateFolder = work.filePath(QStringLiteral("kept"));
        }
        const QString profile = work.filePath(QStringLiteral("profile"));
        if (!copyTemplate(templateFolder, profile)) {
            const SandboxEnd made = makeTemplate(sandbox, templateFolder);
            if (made == SandboxEnd::Cancelled)
                return serving.dropped() ? std::nullopt : serving.failed({ End::Cancelled, {} });
            if (made == SandboxEnd::TimedOut) {
                if (!serving.request())
                    return std::nullopt;
                return CalculationOutcome { End::Failed, serving.timedOut(), Reason::TimeLimit };
            }
            copyTemplate(templateFolder, profile);
        }

        QProcess process;
        SaidBySandbox said;
        HeldOut heldOut;
        switch (sandbox.run(process, said, work.path(), true, &heldOut.folder)) {
        case SandboxEnd::Cancelled:
            return serving.dropped() ? std::nullopt : serving.failed({ End::Cancelled, {} });
        case SandboxEnd::TimedOut:
            if (!serving.request())
                return std::nullopt;
            return CalculationOutcome { End::Failed, serving.timedOut(), Reason::TimeLimit };
        case SandboxEnd::NotStarted:
            return serving.failed({ End::Failed, SandboxFailedMessage, Reason::NoSandbox });
        case SandboxEnd::NotHandedIn:
            // Ended before a workbook came, or the workbook could not be copied in.
            if (!serving.request())
                return std::nullopt;
            return CalculationOutcome { End::Failed, QStringLiteral("无法复制文件") };
        case SandboxEnd::SaidTooMuch:
            qWarning("the calculation's sandbox wrote past %lld bytes and was ended", qlonglong(MostSaidBySandbox));
            return serving.failed({ End::Failed, SaidTooMuchMessage, Reason::SaidTooMuch });
        case SandboxEnd::Ended:
            break;
        }
        const bool normal = process.exitStatus() == QProcess::NormalExit;
        const int code = process.exitCode();
        if (!normal || code != int(ScriptExit::Saved)) {
            if (!said.err().isEmpty())
                qWarning("the calculation's sandbox ended with %d: %s", normal ? code : -1,
                    qUtf8Printable(loggable(said.err())));
        }
        if (!normal)
            return CalculationOutcome { End::Failed, EndedMessage, Reason::Memory };
        switch (ScriptExit(code)) {
        case ScriptExit::Saved:
            break;
        case ScriptExit::Ended:
            return CalculationOutcome { End::Failed, EndedMessage, Reason::Memory };
        case ScriptExit::Links:
        case ScriptExit::ReachingFunctions: {
            CalculationOutcome outcome { End::Failed, {},
                ScriptExit(code) == ScriptExit::Links ? Reason::Links : Reason::ReachingFunctions };
            readLinkedCells(said.out(), outcome);
            return outcome;
        }
        case ScriptExit::CannotOpen:
            return CalculationOutcome { End::Failed, CannotOpenMessage, Reason::CannotOpen };
        case ScriptExit::NotASpreadsheet:
            return CalculationOutcome { End::Failed, NotASpreadsheetMessage, Reason::CannotOpen };
        case ScriptExit::NoStart:
            return CalculationOutcome { End::Failed, NoStartMessage };
        case ScriptExit::NoBridge:
            return CalculationOutcome { End::Failed, NoBridgeMessage };
        case ScriptExit::NotCalculated:
            return CalculationOutcome { End::Failed, NotCalculatedMessage, Reason::NotCalculated };
        default:
            // bwrap's own refusal (no user namespaces, for one) comes before the script says anything.
            if (said.out().isEmpty() && said.err().startsWith("bwrap:"))
                return CalculationOutcome { End::Failed, SandboxFailedMessage, Reason::NoSandbox };
            // Past 128 the script was killed by a signal (the memory's end, a file's size limit).
            if (code > 128)
                return CalculationOutcome { End::Failed, EndedMessage, Reason::Memory };
            return CalculationOutcome { End::Failed, LostEndMessage, Reason::NotCalculated };
        }
        const QString saved
            = QFileInfo(copyName(serving.request()->workbook)).completeBaseName() + QStringLiteral(".xlsx");
        const QString target = QDir(serving.request()->outFolder).filePath(CalculatedWorkbookFile);
        QFile::remove(target);
        QString failure;
        switch (takeResult(
            work.path(), heldOut.folder, saved, target, serving.deadline(), serving.callersCancel(), failure)) {
        case Taken::Copied:
            return CalculationOutcome { End::Saved, {} };
        case Taken::Cancelled:
            return CalculationOutcome { End::Cancelled, {} };
        case Taken::TimedOut:
            return CalculationOutcome { End::Failed, serving.timedOut(), Reason::TimeLimit };
        case Taken::Missing:
            return CalculationOutcome { End::Failed, NoCopyMessage, Reason::UnsafeResult };
        case Taken::Unsafe:
            return CalculationOutcome { End::Failed, UnsafeResultMessage, Reason::UnsafeResult };
        case Taken::TooLarge:
            return CalculationOutcome { End::Failed, LargeResultMessage.arg(std::max<qint64>(g_resultBytes >> 20, 1)),
                Reason::UnsafeResult };
        case Taken::Sparse:
            return CalculationOutcome { End::Failed, SparseResultMessage, Reason::UnsafeResult };
        case Taken::Failed:
            break;
        }
        qWarning("the calculated copy was not copied: %s", qUtf8Printable(failure));
        return CalculationOutcome { End::Failed, ResultCopyMessage };
    }

    CalculationOutcome scripted(
        const QString& workbook, const QString& outFolder, const std::atomic_bool& cancelled, bool startedAhead)
    {
        // The copy a sandbox would be handed, in a folder of the output's own; none where it could
        // not be made.
        QString handedIn = QDir(outFolder).filePath(QStringLiteral("in/") + copyName(workbook));
        if (!QDir(outFolder).mkpath(QStringLiteral("in")) || !copyForCalculation(workbook, handedIn))
            handedIn.clear();
        g_script->requests.push_back({ workbook, outFolder, startedAhead, handedIn });
        if (g_script->answer)
            return g_script->answer(g_script->requests.back(), cancelled);
        return { CalculationOutcome::End::Failed, CalculationScript::ScriptedFailure };
    }

} // namespace

CalculationScript::CalculationScript() { g_script = this; }

CalculationScript::~CalculationScript() { g_script = nullptr; }

ResultBoundForTest::ResultBoundForTest(qint64 bytes) { g_resultBytes = bytes; }

ResultBoundForTest::~ResultBoundForTest() { g_resultBytes = SandboxedCalculationResultBytes; }

ResultCopyClockForTest::ResultCopyClockForTest(std::chrono::milliseconds ahead) { g_copyClockAhead = ahead; }

ResultCopyClockForTest::~ResultCopyClockForTest() { g_copyClockAhead = std::chrono::milliseconds(0); }

ScriptFolderForTest::ScriptFolderForTest(const QString& folder)
{
    const std::lock_guard lock(g_scriptFolderMutex);
    g_scriptFolder = folder;
}

ScriptFolderForTest::~ScriptFolderForTest()
{
    const std::lock_guard lock(g_scriptFolderMutex);
    g_scriptFolder.clear();
}

LinksCalculatedForTest::LinksCalculatedForTest() { ++g_linksCalculated; }

LinksCalculatedForTest::~LinksCalculatedForTest() { --g_linksCalculated; }

CalculationOutcome calculateInSandbox(const QString& workbook, const QString& outFolder,
    const std::atomic_bool& cancelled, std::chrono::milliseconds limit)
{
    if (g_script)
        return scripted(workbook, outFolder, cancelled, false);
    // A sandbox handed its workbook as it starts: a request taken always has its outcome.
    CalculationHandover handover;
    handover.request = CalculationRequest { workbook, outFolder, &cancelled, limit };
    return *serve(handover, limit);
}

StartedCalculation::StartedCalculation()
    : m_handover(std::make_shared<CalculationHandover>())
{
    if (g_script) {
        ++g_script->startedAhead;
        m_scripted = true;
        return;
    }
    m_thread = std::thread([handover = m_handover] {
        std::optional<CalculationOutcome> outcome = serve(*handover, StartedCalculationWait);
        const std::lock_guard lock(handover->mutex);
        handover->outcome = std::move(outcome);
        handover->ended = true;
        handover->over.notify_all();
    });
}

StartedCalculation::~StartedCalculation()
{
    if (m_scripted && g_script)
        ++g_script->endedAhead;
    m_handover->dropped = true;
    if (m_thread.joinable())
        m_thread.join();
}

CalculationOutcome StartedCalculation::calculate(const QString& workbook, const QString& outFolder,
    const std::atomic_bool& cancelled, std::chrono::milliseconds limit)
{
    const bool first = !std::exchange(m_used, true);
    if (g_script)
        return scripted(workbook, outFolder, cancelled, first && m_scripted);
    // Never a second workbook to the same LibreOffice.
    if (!first || !m_thread.joinable())
        return calculateInSandbox(workbook, outFolder, cancelled, limit);
    {
        std::unique_lock lock(m_handover->mutex);
        m_handover->request = CalculationRequest { workbook, outFolder, &cancelled, limit };
        m_handover->over.wait(lock, [this] { return m_handover->ended; });
    }
    m_thread.join();
    if (m_handover->outcome)
        return *m_handover->outcome;
    // The sandbox started ahead ended before it had the workbook: one started now takes it.
    return calculateInSandbox(workbook, outFolder, cancelled, limit);
}

qint64 StartedCalculation::processId() const { return m_handover->processId; }

} // namespace office
