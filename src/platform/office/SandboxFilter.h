#pragma once

// The system call filter bubblewrap installs in a calculation's sandbox before it starts the script.

#include "platform/Descriptor.h"

namespace office::sandbox {

// The system calls a spreadsheet's calculation never needs and a LibreOffice taken over could
// use against the account or the kernel, refused as Flatpak refuses them: the kernel's keyrings
// (the account's session keys), tracing and reading other processes, the kernel's profiling and
// programs, new namespaces (user namespaces above all), mounts, loading kernels and modules, the
// terminal's input. A memory file of the filter, handed to bubblewrap; none where it cannot be
// made (the sandbox is then not started).
platform::Descriptor seccompFilter();

} // namespace office::sandbox
