#include "platform/libreoffice/Bubblewrap.h"

#include "platform/process/ChildProcess.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

platform::Descriptor bubblewrapSeccompFilter()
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
             SCMP_SYS(fspick), SCMP_SYS(open_tree), SCMP_SYS(move_mount), SCMP_SYS(mount_setattr), SCMP_SYS(kexec_load),
             SCMP_SYS(kexec_file_load), SCMP_SYS(init_module), SCMP_SYS(finit_module), SCMP_SYS(delete_module),
             SCMP_SYS(syslog), SCMP_SYS(acct), SCMP_SYS(quotactl), SCMP_SYS(uselib), SCMP_SYS(open_by_handle_at),
             SCMP_SYS(name_to_handle_at), SCMP_SYS(lookup_dcookie), SCMP_SYS(swapon), SCMP_SYS(swapoff),
             SCMP_SYS(reboot), SCMP_SYS(vhangup) })
        refuse(call);
    // A new process with namespaces of its own: refused by its flags; clone3 hides them in
    // memory, so it says it is not there and the C library falls back on clone.
    for (const scmp_datum_t flag :
        { CLONE_NEWUSER, CLONE_NEWNS, CLONE_NEWPID, CLONE_NEWNET, CLONE_NEWIPC, CLONE_NEWUTS, CLONE_NEWCGROUP })
        refuse(SCMP_SYS(clone), 1, SCMP_A0(SCMP_CMP_MASKED_EQ, flag, flag));
    made = made && ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0;
    for (const scmp_datum_t request : { scmp_datum_t(TIOCSTI), scmp_datum_t(TIOCLINUX) })
        refuse(SCMP_SYS(ioctl), 1, SCMP_A1(SCMP_CMP_MASKED_EQ, 0xFFFFFFFFu, request));
    platform::Descriptor file(::memfd_create("bubblewrap-seccomp", MFD_CLOEXEC));
    made = made && file.isOpen() && ::seccomp_export_bpf(filter, file.get()) == 0
        && ::lseek(file.get(), 0, SEEK_SET) == 0;
    ::seccomp_release(filter);
    return made ? std::move(file) : platform::Descriptor();
}

std::optional<bool> bubblewrapDisablesUserNamespaces(const QString& bwrap, const std::function<bool()>& abandon)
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
    while (help.state() != QProcess::NotRunning && !help.waitForFinished(25)) {
        if (abandon && abandon()) {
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

std::vector<RootName> machineRootNames()
{
    std::vector<RootName> names;
    for (const char* link : { "lib", "lib64", "bin", "sbin" }) {
        const QString name = QLatin1String(link);
        if (QFileInfo(QLatin1Char('/') + name).isSymLink())
            names.push_back({ name, true });
        else if (QFileInfo::exists(QLatin1Char('/') + name))
            names.push_back({ name, false });
    }
    return names;
}

QStringList bubblewrapSystemArguments(const std::vector<RootName>& rootNames)
{
    QStringList arguments { QStringLiteral("--ro-bind"), QStringLiteral("/usr"), QStringLiteral("/usr") };
    // Debian's merged /usr: the usual names point into it.
    for (const RootName& root : rootNames) {
        const QString path = QLatin1Char('/') + root.name;
        if (root.link)
            arguments << QStringLiteral("--symlink") << QStringLiteral("usr/") + root.name << path;
        else
            arguments << QStringLiteral("--ro-bind") << path << path;
    }
    // What LibreOffice and the fonts read from /etc, and nothing else of it.
    // The fonts' cache holds nothing of the user's, and without it each start builds it again.
    for (const char* path :
        { "/etc/fonts", "/etc/libreoffice", "/etc/ld.so.cache", "/etc/localtime", "/var/cache/fontconfig" })
        arguments << QStringLiteral("--ro-bind-try") << QLatin1String(path) << QLatin1String(path);
    return arguments;
}

} // namespace platform
