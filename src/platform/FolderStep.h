#pragma once

// The steps every walk through the shop's folders takes, one name at a time from an open folder:
// into a folder, never through a link at its name; onto an entry, as itself. FolderFiles takes
// them, and so does what walks a folder below it (the data folder's preparation, which FolderFiles
// stands on, and the removal of a tree).

#include "platform/Descriptor.h"

namespace platform {

// The folder `name` of the open folder `folder` (AT_FDCWD: of the working folder) opened as itself,
// to look into and take further steps from: never through a link at the name, closed in children.
// Not open (errno set: ELOOP, ENOTDIR) where a link or anything but a folder stands at the name,
// which plantedAt then names. The one step every walk through the shop's folders takes.
Descriptor openFolderStep(int folder, const char* name);
// The entry `name` of the open folder `folder` opened as itself, whatever stands there, to look at
// (fstat) or give it a mode (changeMode): never through a link at the name (a link is opened as
// the link), never waiting on a pipe, closed in children. Opened with O_PATH, it reads nothing and
// holds nothing, so closing it drops no lock of the process (the database's files may be the
// entry). Not open (errno set) when nothing has the name.
Descriptor openEntryAsItself(int folder, const char* name);

} // namespace platform
