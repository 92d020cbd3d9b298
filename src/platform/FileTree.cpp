#include "platform/FileTree.h"

#include "platform/Descriptor.h"
#include "platform/FolderFiles.h"
#include "platform/process/Interrupted.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

    // Opens the folder `name` of `parent` as FolderFiles takes a step (never through a link), with
    // its owner's rights given back first where it holds none (a folder made 000 cannot be opened)
    // and after (one without write cannot be emptied). Not open for a link, or anything else that
    // is no folder.
    Descriptor openOwnFolder(int parent, const char* name)
    {
        Descriptor folder = openFolderStep(parent, name);
        // AT_SYMLINK_NOFOLLOW refuses a link: only a folder itself gets its rights back.
        if (!folder.isOpen() && errno == EACCES && ::fchmodat(parent, name, S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0)
            folder = openFolderStep(parent, name);
        struct stat status { };
        if (!folder.isOpen() || ::fstat(folder.get(), &status) != 0
            || ((status.st_mode & S_IRWXU) != S_IRWXU && ::fchmod(folder.get(), S_IRWXU) != 0))
            return {};
        return folder;
    }

    // One folder on the way down: where it is (to know it again when coming back up through
    // ".."), the name it has in its parent, and the folders in it still to be emptied.
    struct Level {
        dev_t device;
        ino_t inode;
        std::string name;
        std::vector<std::string> folders;
    };

    // The level of the folder open as `folder`, named `name` in its parent.
    Level levelOf(const Descriptor& folder, std::string name)
    {
        struct stat status { };
        ::fstat(folder.get(), &status);
        return { status.st_dev, status.st_ino, std::move(name), {} };
    }

    // Removes what is not a folder in the folder open as `folder` and lists its folders in `level`.
    bool readLevel(const Descriptor& folder, Level& level)
    {
        const int listing = ::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0);
        if (listing < 0)
            return false;
        DIR* dir = ::fdopendir(listing);
        if (!dir) {
            ::close(listing);
            return false;
        }
        ::rewinddir(dir);
        bool removed = true;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            // A link, a file, a FIFO: the name goes, nothing it leads to.
            if (::unlinkat(folder.get(), name, 0) == 0 || errno == ENOENT)
                continue;
            if (errno == EISDIR)
                level.folders.emplace_back(name);
            else
                removed = false;
        }
        ::closedir(dir);
        return removed;
    }

} // namespace

bool removeTree(const QString& path, FolderFound* found)
{
    const QFileInfo info(path);
    const QByteArray parentPath = QFile::encodeName(info.absolutePath());
    const QByteArray name = QFile::encodeName(info.fileName());
    // The folder that holds the tree is where the caller named it, links on the way included.
    const Descriptor parent(
        process::retryInterrupted([&] { return ::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (!parent.isOpen())
        return errno == ENOENT;
    bool removed = true;
    if (::unlinkat(parent.get(), name.constData(), 0) == 0 || errno == ENOENT)
        return true;
    // A folder: emptied one level at a time, only the folder being read held open.
    Descriptor folder = errno == EISDIR ? openOwnFolder(parent.get(), name.constData()) : Descriptor();
    std::vector<Level> levels;
    if (folder.isOpen()) {
        levels.push_back(levelOf(folder, name.toStdString()));
        removed = readLevel(folder, levels.back());
    }
    while (folder.isOpen() && !levels.empty()) {
        Level& level = levels.back();
        if (!level.folders.empty()) {
            const std::string child = std::move(level.folders.back());
            level.folders.pop_back();
            if (found)
                found->beforeOpen(folder.get(), child.c_str());
            // Whatever is at the name now: a link put there since it was listed is not followed.
            Descriptor down = openOwnFolder(folder.get(), child.c_str());
            if (!down.isOpen()) {
                removed = false;
                continue;
            }
            folder = std::move(down);
            levels.push_back(levelOf(folder, child));
            removed = readLevel(folder, levels.back()) && removed;
            continue;
        }
        // Emptied: back up to the parent, which must be the folder come down from, and this one
        // removed from it.
        const std::string done = level.name;
        levels.pop_back();
        if (levels.empty())
            break;
        Descriptor up = openFolderStep(folder.get(), "..");
        struct stat status { };
        if (!up.isOpen() || ::fstat(up.get(), &status) != 0 || status.st_dev != levels.back().device
            || status.st_ino != levels.back().inode) {
            removed = false;
            break;
        }
        folder = std::move(up);
        if (::unlinkat(folder.get(), done.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            removed = false;
    }
    folder.close();
    const bool gone = ::unlinkat(parent.get(), name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT;
    return removed && gone;
}

} // namespace platform
