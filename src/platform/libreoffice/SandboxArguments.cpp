#include "platform/libreoffice/SandboxArguments.h"

#include "platform/libreoffice/CalculationProtocol.h"
#include "platform/libreoffice/SandboxBounds.h"

namespace office::sandbox {

QStringList sandboxArguments(const SandboxLayout& layout)
{
    const bool calculation = layout.run == SandboxLayout::Run::Calculation;
    QStringList arguments {
        // Namespaces of every kind: a network of its own holding only its loopback, its own
        // processes, no other program's IPC; and it is killed when the program's thread goes.
        QStringLiteral("--unshare-all"),
        QStringLiteral("--die-with-parent"),
        QStringLiteral("--new-session"),
    };
    // The system, read-only, as the kept LibreOffice sees it.
    arguments << platform::bubblewrapSystemArguments(layout.rootNames);
    // A LibreOffice installed outside /usr brings its own installation, and nothing beside it:
    // never the folder of a wrapper of the user's, which holds the user's own files.
    if (!layout.installation.startsWith(QLatin1String("/usr/")))
        arguments << QStringLiteral("--ro-bind") << layout.installation << layout.installation;
    // Its /dev/shm lives in the machine's memory, which the address-space ceiling does not count:
    // it holds a little, and the rest of /dev is read-only.
    arguments << QStringLiteral("--proc") << QStringLiteral("/proc") << QStringLiteral("--dev")
              << QStringLiteral("/dev") << QStringLiteral("--size") << QString::number(layout.sharedMemoryBytes)
              << QStringLiteral("--tmpfs") << QStringLiteral("/dev/shm") << QStringLiteral("--remount-ro")
              << QStringLiteral("/dev");
    // Everything a run writes (its profile, home, /tmp and a calculation's output) lands in one
    // filesystem of the sandbox's own, in memory, of a bounded size: nothing of it reaches the disk,
    // and what it all takes together is bounded, not only each file. The kept profile (none yet for
    // the run that makes it) is written into it as the sandbox starts, and a calculation's copy of
    // the workbook by the script as it is handed in; what the run leaves goes out through the folder
    // the program holds open while the sandbox runs.
    arguments << QStringLiteral("--size") << QString::number(layout.writtenBytes) << QStringLiteral("--tmpfs") << Root;
    if (calculation)
        arguments << QStringLiteral("--dir") << Root + QStringLiteral("/in") << QStringLiteral("--dir")
                  << Root + QStringLiteral("/out");
    for (const char* folder : { "/profile", "/home", "/tmp" })
        arguments << QStringLiteral("--dir") << Root + QLatin1String(folder);
    for (const SandboxLayout::HandedFile& file : layout.profile)
        arguments << QStringLiteral("--file") << QString::number(file.descriptor)
                  << Root + QStringLiteral("/profile/") + file.relative;
    arguments << QStringLiteral("--symlink") << Root + QStringLiteral("/tmp") << QStringLiteral("/tmp");
    for (qsizetype i = 0; i < ScriptFiles.size() && size_t(i) < layout.scripts.size(); ++i) {
        arguments << QStringLiteral("--ro-bind-data") << QString::number(layout.scripts[size_t(i)])
                  << ScriptFolder + QLatin1Char('/') + ScriptFiles.at(i);
    }
    arguments << QStringLiteral("--chdir") << Root;
    // The script's own, in the order of the protocol's table.
    arguments << QStringLiteral("/usr/bin/python3") << QStringLiteral("-I")
              << ScriptFolder + QLatin1Char('/') + ScriptFiles.front() << layout.office
              << Root + QStringLiteral("/profile");
    // Without the folders the script starts LibreOffice and ends it: the run the kept profile
    // is made from. With them it waits for the workbook's name on its standard input.
    if (calculation) {
        arguments << Root + QStringLiteral("/in/") << Root + QStringLiteral("/out");
        if (layout.keepLinks)
            arguments << QLatin1String(KeepLinksArgument);
    }
    return arguments;
}

QStringList boundingArguments(int seccompFile, int beganFile, bool disablesUserNamespaces, const QStringList& unset)
{
    QStringList arguments { QStringLiteral("--seccomp"), QString::number(seccompFile), QStringLiteral("--info-fd"),
        QString::number(beganFile) };
    if (disablesUserNamespaces)
        arguments << QStringLiteral("--unshare-user") << QStringLiteral("--disable-userns");
    for (const QString& variable : unset)
        arguments << QStringLiteral("--unsetenv") << variable;
    return arguments;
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

} // namespace office::sandbox
