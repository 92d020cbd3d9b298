#pragma once

// Exclusive flock claims on files: a program's turn to open the database (AppDatabase.cpp), to
// back it up, a partial backup copy being written (Maintenance.cpp). A flock belongs to the open
// file description, so no other close in the process drops it, and the system drops it when its
// holder ends, even by a crash.

#include "platform/Descriptor.h"

#include <QString>
#include <chrono>
#include <functional>

namespace db {

using Descriptor = platform::Descriptor;

// The order in which one thread takes the claims of the database's files, lowest first: a
// program's turn to open the database (`Vezaz.db.lock`), a folder's turn to back up into it, a
// partial backup copy. Two programs that each held one claim and waited for the other's would
// wait until one gave up; taken in this order, the program holding the later claim never waits
// for an earlier one. A thread may hold one claim of each rank.
enum class ClaimRank { DatabaseOpen = 1, BackupTurn = 2, PartialCopy = 3 };

// Opens `path` as FolderFiles::openToKeep opens a name (O_CREAT among `flags` makes a missing
// file; O_RDONLY opens only one that is there) and takes an exclusive flock on it (takeClaim), or
// fails to. Only a plain file is claimed: anything else at the name, or a link on the way to it
// from the data folder, fails with ENOTSUP. The claim lasts until the object goes.
//
// Throws std::logic_error, before it opens anything, when the thread already holds a claim of
// `rank` or a later one: the lock order above broken is a fault of the program.
class FileClaim {
public:
    FileClaim(const QString& path, int flags, ClaimRank rank);
    ~FileClaim();
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;

    // Whether the file opened, and whether the claim is held; error() says why not: EWOULDBLOCK
    // while another holds it.
    bool opened() const { return m_fd.isOpen(); }
    bool held() const { return m_held; }
    int error() const { return m_error; }
    // Tries again every 20 ms while another holds the claim, for up to `wait`, calling `stillHeld`
    // (when given) after each try that finds the other still holding it; returns held().
    bool waitFor(std::chrono::milliseconds wait, const std::function<void()>& stillHeld = {});

private:
    bool tryClaim();

    ClaimRank m_rank;
    Descriptor m_fd;
    bool m_held = false;
    int m_error = 0;
};

} // namespace db
