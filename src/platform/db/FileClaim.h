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

// Opens `path` with `flags` (O_CREAT among them makes a missing file), never through a symbolic
// link and closed in children, and takes an exclusive flock on it, or fails to. The claim lasts
// until the object goes.
class FileClaim {
public:
    FileClaim(const QString& path, int flags);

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

    Descriptor m_fd;
    bool m_held = false;
    int m_error = 0;
};

} // namespace db
