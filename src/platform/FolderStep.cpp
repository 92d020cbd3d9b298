/*
 * Both steps run openat inside retryInterrupted and wrap its result in a Descriptor; O_DIRECTORY
 * limits the first to folders, while the second takes any entry.
 */
#include "platform/FolderStep.h"

#include "platform/process/Interrupted.h"

#include <fcntl.h>

namespace platform {

Descriptor openFolderStep(int folder, const char* name)
{
    return Descriptor(process::retryInterrupted(
        [&] { return ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
}

Descriptor openEntryAsItself(int folder, const char* name)
{
    return Descriptor(
        process::retryInterrupted([&] { return ::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC); }));
}

} // namespace platform
