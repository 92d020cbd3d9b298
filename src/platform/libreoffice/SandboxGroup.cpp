#include "platform/libreoffice/SandboxGroup.h"

#include "platform/libreoffice/SandboxBounds.h"
#include "platform/libreoffice/SandboxWorkFolder.h"
#include "platform/process/ProcessStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace office::sandbox {

SandboxGroup::SandboxGroup()
{
    static std::atomic_int made = 0;
    m_name = WorkFolderPrefix + QString::number(::getpid()) + QLatin1Char('-') + QString::number(made++);
    if (makeUnified())
        return;
    // The older hierarchies: memory and processes at least, the processors where it can.
    const bool memory = makeOlder(QStringLiteral("memory"),
        { { QStringLiteral("memory.limit_in_bytes"), QByteArray::number(SandboxedCalculationWholeMemoryBytes) },
            { QStringLiteral("memory.memsw.limit_in_bytes"), QByteArray::number(SandboxedCalculationWholeMemoryBytes),
                false } });
    const bool tasks = memory
        && makeOlder(
            QStringLiteral("pids"), { { QStringLiteral("pids.max"), QByteArray::number(SandboxedCalculationTasks) } });
    if (!tasks) {
        m_groups.clear();
        return;
    }
    makeOlder(QStringLiteral("cpu"),
        { { QStringLiteral("cpu.cfs_period_us"), "100000" },
            { QStringLiteral("cpu.cfs_quota_us"), QByteArray::number(SandboxedCalculationProcessorPercent * 1000) } });
}

SandboxGroup::~SandboxGroup()
{
    for (const Group& group : m_groups)
        remove(group.folder);
}

std::array<int, 3> SandboxGroup::processLists() const
{
    std::array<int, 3> lists { -1, -1, -1 };
    for (size_t i = 0; i < lists.size() && i < m_groups.size(); ++i)
        lists[i] = m_groups[i].procs.get();
    return lists;
}

// The group of this process in the hierarchy of `controller` (empty: the unified one).
QString SandboxGroup::ownGroup(const QString& controller)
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
bool SandboxGroup::writeControl(const QString& folder, const QString& name, const QByteArray& value)
{
    const platform::Descriptor file(
        ::open(QFile::encodeName(QDir(folder).filePath(name)).constData(), O_WRONLY | O_CLOEXEC));
    return file.isOpen() && ::write(file.get(), value.constData(), size_t(value.size())) == value.size();
}
bool SandboxGroup::make(const QString& parent, const std::vector<Limit>& limits)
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
    platform::Descriptor procs(::open(
        QFile::encodeName(QDir(folder).filePath(QStringLiteral("cgroup.procs"))).constData(), O_WRONLY | O_CLOEXEC));
    if (!procs.isOpen()) {
        ::rmdir(QFile::encodeName(folder).constData());
        return false;
    }
    m_groups.push_back({ folder, std::move(procs) });
    return true;
}
bool SandboxGroup::makeUnified()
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
bool SandboxGroup::makeOlder(const QString& controller, const std::vector<Limit>& limits)
{
    const QString own = ownGroup(controller);
    return !own.isEmpty() && make(QStringLiteral("/sys/fs/cgroup/") + controller + own, limits);
}
void SandboxGroup::remove(const QString& folder)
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
        tasks += rlim_t(process::statusField(name.toLongLong(), "Threads").value(0).toULongLong());
    }
    return tasks;
}

} // namespace office::sandbox
