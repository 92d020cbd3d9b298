#pragma once

// The locks that tell another program a database file is in use, kept whatever else this process
// opens and closes.
//
// The engine marks a file in use with POSIX record locks: in write-ahead-log mode a read lock on
// the shared range of the database file (bytes SharedFirst..+SharedSize) and one on the "dead man
// switch" byte of its -shm file (ShmDeadManSwitch). A program that finds neither takes itself for
// the file's only user: at its start it resets -shm, at its end it folds the log into the file and
// deletes -wal and -shm. But closing any descriptor of a file drops every POSIX lock the process
// holds on it, and a file dialog or a library that merely looks into the database's files closes
// one. So beside the engine's locks each file in use holds read locks of its own on the same bytes,
// open-file-description locks (F_OFD_SETLK) on descriptors that only this class opens and closes:
// they belong to the descriptor, not the process, and no other close drops them. Another program
// meets them as it would the engine's: its write lock on the shared range or the switch byte is
// refused, so it never resets -shm, folds the log in or deletes it while this program works.
//
// This process's own engine needs a write lock on those bytes only to take the file to itself:
// when its last connection closes (the fold at the end) and when a connection leaves the log
// (PRAGMA journal_mode=DELETE, around VACUUM and the page size move). Open-file-description and
// POSIX locks conflict within one process too, so the locks go before the file's last connection
// closes (beforeClose) and while a connection takes the file to itself (letGo … retake, through
// SoleUse.h: a journal mode changed without it is refused as "database is locked"). Every
// other step of the engine on these bytes takes read locks, which ours never block: a connection
// holds its read lock on the shared range from its first read in log mode to its close, and writes
// go to the log under locks on other bytes of -shm.
//
// The registry below also knows every file the process's connections have open, so that a file
// the user picks can be told from the database's own (DatabaseFiles.h).

#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

namespace db {

// The engine's lock bytes (its unix file layer): the shared range of the database file, above the
// pending and reserved bytes at 1 GiB, and the -shm file's dead man switch after its eight locks.
constexpr off_t PendingByte = 0x40000000;
constexpr off_t SharedFirst = PendingByte + 2;
constexpr off_t SharedSize = 510;
constexpr off_t ShmDeadManSwitch = (22 + 8) * 4 + 8;

// One connection's part in the registry of its file, a member of the connection (Database), made
// once it has opened and read; the file is told by device and inode, so two names of one file are
// one entry. The registry of files is process-wide; a connection's part is used by the thread that
// uses the connection.
class KeptLocks {
public:
    // `guarded`: the connection reads in write-ahead-log mode and holds the engine's locks, so the
    // file gets locks of its own while the connection is open. A snapshot (an immutable open of a
    // backup) takes no lock and is only listed. Throws std::system_error when the file cannot be
    // looked at or locked.
    KeptLocks(const QString& path, bool guarded);
    // After the connection closed: the file's descriptors go when it was the file's last guarded
    // connection. Never throws.
    ~KeptLocks();
    KeptLocks(const KeptLocks&) = delete;
    KeptLocks& operator=(const KeptLocks&) = delete;

    // Before the connection closes: when it is the file's last guarded connection, the locks go,
    // so the engine may fold the log in and delete it if no other program uses the file.
    void beforeClose() noexcept;
    // While the connection takes the file to itself (SoleUse.h); calls nest. retake is handed
    // whether the connection is in log mode again (then with -shm mapped, after a read), or
    // nothing when the connection could not tell.
    void letGo() noexcept;
    void retake(std::optional<bool> inLogMode) noexcept;

    // A retake that could not lock the file (another program held the bytes a moment, -shm could
    // not be opened) or did not know the connection's mode is logged as a warning and tried again
    // at the connection's next statement, through retry, until the locks are back.
    bool wantsRetry() const { return m_retry; }
    void retry(std::optional<bool> inLogMode) noexcept;

    // Names of the files the process's connections have open, as they were opened.
    static QStringList openFiles();

private:
    // With the registry held: the file's count of guarded connections after `inLogMode`, and its
    // locks taken when it wants them.
    void settle(std::optional<bool> inLogMode) noexcept;

    QString m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    bool m_guarded = false;
    bool m_retry = false;
    int m_letGo = 0;
};

} // namespace db
