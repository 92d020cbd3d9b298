#pragma once

// The command line of a calculation's sandbox, made from what it is handed alone: bubblewrap's
// arguments for the file view, the namespaces and the sized filesystems, and the script's after
// them (CalculationProtocol.h). Nothing here looks at the machine but machineRootNames(), which the
// caller asks once and hands in, so a table of layouts shows every argument a change would move.

#include "platform/libreoffice/Bubblewrap.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace office::sandbox {

// Where things are inside the sandbox.
inline const QString Root = QStringLiteral("/calc");
// The script and the start-up it shares with the kept LibreOffice's helper, read-only.
inline const QString ScriptFolder = QStringLiteral("/script");
// The program's scripts the sandbox runs, the first the one started; all of them must be installed.
inline const QStringList ScriptFiles { QStringLiteral("CalculateWorkbook.py"), QStringLiteral("OfficeStart.py"),
    QStringLiteral("CalculationProtocol.py") };

// The merged-/usr names at the machine's root (Bubblewrap.h), shared with the kept LibreOffice.
using platform::machineRootNames;
using platform::RootName;

// What one run of the sandbox is: the kept profile's making, or a workbook's calculation.
struct SandboxLayout {
    enum class Run { KeptProfile, Calculation };
    Run run = Run::Calculation;
    // The kept profile's files (none for the run that makes it), each handed down open with its
    // place in the profile: each is written into the sandbox's own filesystem as it starts. No
    // folder of the host is bound in for the run: its path, which names the account, would show in
    // the sandbox's list of mounts and in bubblewrap's command line, which the sandbox reads as its
    // first process's. A calculation's workbook comes in on its standard input.
    struct HandedFile {
        int descriptor = -1;
        QString relative;
    };
    std::vector<HandedFile> profile;
    QString office; // LibreOffice's program, soffice.bin (process::officeBinary)
    QString installation; // its installation (process::officeInstallation)
    // A descriptor open on each of ScriptFiles, in that order, handed down to bubblewrap: the scripts
    // go in as copies, so that nothing inside names the installation's folder.
    std::vector<int> scripts;
    std::vector<RootName> rootNames; // machineRootNames()
    // The sized filesystems: everything the run writes together, its /dev/shm.
    qint64 writtenBytes = 0;
    qint64 sharedMemoryBytes = 0;
    bool keepLinks = false; // a test's: formulas that reach out are calculated all the same
};

// bubblewrap's arguments for `layout`, then the script's command line.
QStringList sandboxArguments(const SandboxLayout& layout);

// The arguments put before sandboxArguments that hold the sandbox as a whole from bubblewrap's side:
// the system call filter it loads from descriptor `seccompFile`; with `disablesUserNamespaces`
// (bubblewrap 0.8 and later) no user namespace may be made inside; and `unset`, variables the
// process is started with that the sandbox must not see. bubblewrap tells on descriptor `beganFile`
// that it made the sandbox's first process, before anything runs in it.
QStringList boundingArguments(int seccompFile, int beganFile, bool disablesUserNamespaces, const QStringList& unset);

// systemd-run's arguments before bubblewrap's own program that put the sandbox in a scope of the
// user's manager, bounded as a whole (SandboxedCalculation.h's bounds).
QStringList scopeArguments();

} // namespace office::sandbox
