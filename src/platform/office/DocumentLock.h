#pragma once

// Whether a document is open in LibreOffice. LibreOffice marks a document it opens with a lock
// file beside it, ".~lock.<name>#", one line naming the user, the host, the time and the profile;
// it holds the document itself open while it shows it, and removes the lock when it closes it.
// A lock is left behind when LibreOffice ends without closing (a crash, a killed process, a lost
// session); it would make every later export refuse, so a lock whose host is this machine and
// for which no process here holds the document open is stale, and is removed.

#include <QString>

namespace office {

class DocumentLock {
public:
    explicit DocumentLock(const QString& documentPath);

    // The lock file's path, whether or not there is one.
    const QString& lockPath() const { return m_lockPath; }

    // True when LibreOffice has the document open: there is a lock, and it names another host
    // (whose processes cannot be seen from here) or a process here holds the document open.
    // A stale lock is removed on the way, and the answer is false. Throws platform::PlantedAtName
    // when a link, pipe or folder stands at the lock's name; nothing is read through it or waited on.
    bool isHeld();

private:
    QString m_documentPath;
    QString m_lockPath;
};

// Whether a process on this machine holds the file open (as far as this user may see).
bool isFileOpenByAnyProcess(const QString& path);

} // namespace office
