#pragma once

// The one way the program touches a name in a folder: the data folder and its sub-folders, the
// run's scratch folder, a place the operator chose in a file dialog. A name in a folder others can
// write (a group folder, /tmp) may hold something planted there: a link to another file of the
// account (the database, a private file), a pipe that would hold a reader up for good, a folder.
// So the folder is opened once and every step is taken relative to it; a file is read only when
// what was opened is a regular file, opened without following a link and without waiting; a file
// is written as a new file beside its name and renamed over the name, so a link at the name is
// replaced, never written through; a name is removed only when it is a regular file. What stands
// at a name in the shop's folders that is not a regular file is refused with a message naming it,
// before anything was read, written or removed.

#include "platform/Descriptor.h"
#include "platform/FolderStep.h"
#include "platform/Refusal.h"
#include "platform/WriteTarget.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <sys/types.h>

namespace platform {

// Whose place a folder is, which decides what a link there means.
enum class Place {
    // A folder of the program's (the data folder, its sub-folders, the run folder, the account's
    // own private folders such as the kept LibreOffice profile's): whatever is not its own regular
    // file or folder was put there by someone else and is refused. The data folder itself is
    // opened where its owner named it, links included.
    ShopFolder,
    // A file the operator named in a file dialog: the folder he chose is followed to where it leads,
    // a link at the name is the name he chose to replace (writing replaces the link itself) or to
    // read (a link is followed); a pipe or a folder there is still refused.
    ChosenByOperator,
    // A file installed with the program (a template, LibreOffice's scripts beside it): read where
    // the installation put it, links included, as a package may link its files; never written.
    InstalledWithProgram,
};

// What stood at a name instead of what the program wanted there: a link, a folder or a special
// file (a pipe, a socket, a device) where it wanted its own regular file, a second name of another
// file (a hard link) where it wanted a file of its own alone (SecondName), or a regular file where
// it wanted its own folder (FileForFolder).
enum class PlantedKind { Link, Folder, FileForFolder, Special, SecondName };

// The steps a walk takes, openFolderStep and openEntryAsItself, are in FolderStep.h.

// What the program wants at a name: its own regular file, one that has no other name as well
// (a file of the database's, which the engine would write through any name), or its own folder.
enum class Wanted { File, SoleFile, Folder };

// What stands at `name` in the open folder `folder` (or AT_FDCWD), looked at as itself (a link is
// not followed), when it is not what `wanted` asks for; nothing when it is, or when nothing has the
// name (or it could not be looked at).
std::optional<PlantedKind> plantedAt(int folder, const QByteArray& name, Wanted wanted);

// Something other than the program's own file stands at a name it reads, writes or removes. Thrown
// before anything was read, written or removed; the window shows it as a refusal.
class PlantedAtName : public Refusal {
public:
    PlantedAtName(const QString& path, PlantedKind kind);
    const QString& path() const { return m_path; }
    PlantedKind kind() const { return m_kind; }

private:
    QString m_path;
    PlantedKind m_kind;
};

// The system refused a read, write or removal (no rights, a full disk): a failure, not a refusal
// of the rules, so a handler that meets it words it as every other failure (ui::reportHandlerFailure,
// under its label); what() is the Chinese sentence naming the file. Nothing half-written is left
// at the name.
class FolderFileFailure : public std::runtime_error {
public:
    FolderFileFailure(const QString& path, int error);
    const QString& path() const { return m_path; }
    int error() const { return m_error; }
    // failureText(path(), error()).
    QString text() const;

private:
    QString m_path;
    int m_error;
};

// The operator's words for a PlantedAtName or FolderFileFailure: one sentence naming the file.
QString plantedText(const QString& path, PlantedKind kind);
QString failureText(const QString& path, int error);

// An open folder. Throws PlantedAtName when a link (for a ShopFolder) or anything but a folder
// stands at its path, FolderFileFailure when it cannot be opened (it is missing, say).
class FolderFiles {
public:
    FolderFiles(const QString& folder, Place place);

    // The data folder (made and prepared when missing).
    static FolderFiles dataFolder();
    // The folder that holds `filePath`.
    static FolderFiles holding(const QString& filePath, Place place);

    const QString& path() const { return m_path; }
    QString filePath(const QString& name) const;
    int descriptor() const { return m_folder.get(); }

    // The sub-folder `name`, made (with the process's mask) when missing; never through a link.
    FolderFiles subFolder(const QString& name) const;

    // Whether `name` is a regular file, looked at without opening it (closing a descriptor of the
    // database would drop the connection's locks) or following a link; false when nothing has the
    // name. Throws PlantedAtName for anything else.
    bool holdsFile(const QString& name) const;

    // The file `name` opened for reading, after its fstat said it is a regular file; an empty
    // descriptor when nothing has the name. A pipe there is opened without waiting and refused.
    Descriptor openForReading(const QString& name) const;
    // At most `maxBytes` of the file's bytes, or nothing when nothing has the name.
    std::optional<QByteArray> read(const QString& name, qint64 maxBytes = std::numeric_limits<qint64>::max()) const;
    // Writes `bytes` as the file `name`, whole or not at all: a new file beside the name (in the
    // shop's folders with the mode of a file the program writes, writtenFileMode()), synced,
    // renamed over it, and the folder synced, so the new file is what a crash leaves at the name. The file it replaces
    // is looked at first (writeTargetRefusal, on that very file): throws WriteTargetRefused for a file the process
    // holds or a backup.
    void write(const QString& name, const QByteArray& bytes, BackupTarget backups = BackupTarget::Refused) const;
    // How far a write waits for the disk. Synced: the new file and the folder's new name are on the
    // disk before it returns (as write() does), so the new file is what a crash leaves at the name.
    // Scratch: left to the system, for a file in a folder thrown away after the run (a
    // calculation's work folder), which no crash has to find whole. Either way the name is
    // refused and replaced as write() refuses and replaces it.
    enum class Durability { Synced, Scratch };
    void write(const QString& name, const QByteArray& bytes, Durability durability,
        BackupTarget backups = BackupTarget::Refused) const;
    // The next piece of a streamed write: at most `room` bytes put into `buffer`, their count
    // returned; 0 at the end, -1 to stop the write (a cancel, a deadline, a failed read: the caller
    // keeps why).
    using Pieces = std::function<qint64(char* buffer, qint64 room)>;
    // Writes the file `name` from `next`, read piece by piece (a file too large to hold whole),
    // refused, made beside the name and renamed over it as write() does: whole or not at all. Returns
    // false when `next` stopped it, with nothing of it left beside or at the name; true once
    // renamed over the name. Throws as write() does (an exception of `next` after removing the
    // file beside the name).
    bool writeFrom(const QString& name, const Pieces& next, Durability durability,
        BackupTarget backups = BackupTarget::Refused) const;
    // The folder's names synced to the disk (a sub-folder made, a folder renamed into it), as
    // write() syncs it after its rename. Throws FolderFileFailure for EIO.
    void sync() const;
    // Removes `name` when it is a regular file; false when nothing has the name.
    bool remove(const QString& name) const;
    // Moves the program's own finished file `from` (a regular file of the folder, never a link)
    // over `to` in one rename, which write() would have refused to replace for the same reasons
    // (PlantedAtName, WriteTargetRefused), and syncs the folder, so the moved file is what a
    // crash leaves at `to`. Throws FolderFileFailure when the system refuses.
    void moveOver(const QString& from, const QString& to, BackupTarget backups = BackupTarget::Refused) const;
    // Renames the entry `from` of this folder to `to` in it, whatever each is (a link is renamed as
    // the link, never what it leads to): a folder of the program's made under a name of its own
    // put in place, or what stands in its way moved aside. As rename(2): a folder replaces only an
    // empty folder. False (errno set) when the system refuses; the folder is not synced (sync()).
    bool rename(const QString& from, const QString& to) const;

    // Gives the program's own regular file `from` (never a link) the second name `to` as well, which
    // nothing may have yet, and syncs the folder: the file is whole under either name whatever
    // then happens to the other. Throws PlantedAtName for anything but a regular file at `from` and
    // for anything planted at `to`, FolderFileFailure when the system refuses (EEXIST for a file
    // already at `to`).
    void keepAside(const QString& from, const QString& to) const;

    // The regular file `name` opened to be kept open for the locks taken through it (a claim,
    // takeClaim; the locks kept on the engine's files for other programs), never to be read: never
    // through a link at the name, whatever the folder's place, without waiting on a pipe, closed
    // in children. Kept::Made opens it for writing too, and makes it when nothing has the name,
    // with the rights the process's mask lets through; Kept::Existing opens it for reading only.
    // Throws PlantedAtName for anything but a regular file at the name, FolderFileFailure when
    // the system refuses (ENOENT: nothing has the name and it was not to be made).
    enum class Kept { Existing, Made };
    Descriptor openToKeep(const QString& name, Kept made) const;

    // Removes `name` when it is a socket of this account's that `inUse` (given the socket's path)
    // does not say is still bound; a link at the name is looked at as itself, and anything but
    // such a socket (a link, a pipe, a file, someone else's socket) is left where it is. Returns
    // whether it removed the socket; never throws.
    bool removeOwnSocket(const QString& name, const std::function<bool(const QString&)>& inUse) const;

private:
    FolderFiles(QString path, Place place, Descriptor folder);

    // The mode a file written at `name` gets, and whether it is the replaced file's own; throws
    // as write() refuses what stands at the name.
    struct Replaced {
        mode_t mode;
        bool keepMode;
    };
    Replaced lookAtReplaced(const QString& name, BackupTarget backups) const;
    // After a rename to `name`: the folder synced, EIO thrown.
    void syncAfterRename(const QString& name) const;

    // Why `name` cannot be opened (errno `error`): the kind of thing standing there, or the error.
    [[noreturn]] void refuse(const QString& name, int error) const;

    QString m_path;
    Place m_place;
    Descriptor m_folder;
};

// Where the new file beside a name (.<name>.<suffix>.new) takes its suffix from: eight random
// letters and digits, unless a source installed with setBesideSuffixes gives it (the tests of the
// writes themselves, which put something at the name first).
class BesideSuffixes {
public:
    virtual ~BesideSuffixes() = default;
    virtual QByteArray next() = 0;
};

// Takes an exclusive flock on `file` (as openToKeep opened it) without waiting: 0 once held,
// else errno (EWOULDBLOCK while another open of the file holds it). A flock belongs to the open
// file description, so no other close in the process drops it, and the system drops it when its
// holder ends, even by a crash.
int takeClaim(const Descriptor& file);

// The open handed to a library that names the files it opens by their paths (the database
// engine's file layer) in place of the system's: a file is never opened through a link at its
// name (ELOOP). A folder, opened for reading alone, is the one exception: the engine opens the
// database's folder, by the path it was given, to make a rename durable. Answers as open(2) does.
int openByPathWithoutLink(const char* path, int flags, mode_t mode);

// Installs `suffixes` (nullptr: random ones) for every later write; returns the one installed before.
BesideSuffixes* setBesideSuffixes(BesideSuffixes* suffixes);

// A sub-folder of the data folder, made when missing ("Backup", "OutPut") as subFolder() makes one:
// never through a link. Throws PlantedAtName for a link or a file at its name, FolderFileFailure
// when it cannot be made.
QString dataSubFolder(const QString& name);

// The same steps for one file named by its path.
std::optional<QByteArray> readFileAt(const QString& path, Place place = Place::ShopFolder);
void writeFileAt(const QString& path, const QByteArray& bytes, Place place = Place::ShopFolder);
bool removeFileAt(const QString& path);

} // namespace platform
