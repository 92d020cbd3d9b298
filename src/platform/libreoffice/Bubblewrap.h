#pragma once

// What every run of a LibreOffice under bubblewrap (Debian's `bwrap`) shares: the calculation's
// sandbox (SandboxedCalculation) and the kept LibreOffice (OfficeEngine). Both hand
// bubblewrap the same system call filter, and keep it from making user namespaces where it can.

#include "platform/Descriptor.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

// The system calls neither a spreadsheet's calculation nor a print ever needs and a LibreOffice
// taken over could use against the account or the kernel, refused as Flatpak refuses them: the
// kernel's keyrings (the account's session keys), tracing and reading other processes, the
// kernel's profiling and programs, new namespaces (user namespaces above all), mounts, loading
// kernels and modules, the terminal's input. A memory file of the filter, for bubblewrap's
// --seccomp; none where it cannot be made (nothing is then started).
platform::Descriptor bubblewrapSeccompFilter();

// Whether the bubblewrap `bwrap` can keep what it runs from making user namespaces (0.8 and later,
// --disable-userns), as its help tells; known once for each bubblewrap. The help is asked in a
// group of processes of its own, ended with all it started when it does not answer within seconds
// or when `abandon` (asked every few hundredths of a second) says so; none in that last case.
std::optional<bool> bubblewrapDisablesUserNamespaces(const QString& bwrap, const std::function<bool()>& abandon);

// A name at the machine's root that Debian's merged /usr makes a link into it (lib, bin, …), or a
// folder where the machine is not merged.
struct RootName {
    QString name; // without its slash
    bool link = false;
};

// The merged-/usr names as this machine's root has them; absent ones are left out.
std::vector<RootName> machineRootNames();

// bubblewrap's arguments for what every LibreOffice run sees of the system, read-only, and nothing
// else of it: /usr with the names `rootNames` at the root, and what LibreOffice and the fonts read
// from /etc (with the fonts' cache, which holds nothing of the user's).
QStringList bubblewrapSystemArguments(const std::vector<RootName>& rootNames);

} // namespace platform
