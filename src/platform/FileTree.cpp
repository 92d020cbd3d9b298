#include "platform/FileTree.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

    constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

    // Opens the folder `name` of `parent` without following a link, with its owner's rights
    // given back first where it holds none (a folder made 000 cannot be opened) and after (one
    // without write cannot be emptied). -1 for a link, or anything else that is no folder.
    int openOwnFolder(int parent, const char* name)
    {
        int fd = ::openat(parent, name, FolderFlags);
        // AT_SYMLINK_NOFOLLOW refuses a link: only a folder itself gets its rights back.
        if (fd < 0 && errno == EACCES && ::fchmodat(parent, name, S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0)
            fd = ::openat(parent, name, FolderFlags);
        if (fd < 0)
            return -1;
        struct stat status { };
        if (::fstat(fd, &status) != 0 || ((status.st_mode & S_IRWXU) != S_IRWXU && ::fchmod(fd, S_IRWXU) != 0)) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // One folder on the way down: where it is (to know it again when coming back up through
    // ".."), the name it has in its parent, and the folders in it still to be emptied.
    struct Level {
        dev_t device;
        ino_t inode;
        std::string name;
        std::vector<std::string> folders;
    };

    // Removes what is not a folder in the folder open as `fd` and lists its folders in `level`.
    bool readLevel(int fd, Level& level)
    {
        const int listing = ::dup(fd);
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
            if (::unlinkat(fd, name, 0) == 0 || errno == ENOENT)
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
    const int parent = ::open(parentPath.constData(), FolderFlags & ~O_NOFOLLOW);
    if (parent < 0)
        return errno == ENOENT;
    bool removed = true;
    if (::unlinkat(parent, name.constData(), 0) == 0 || errno == ENOENT) {
        ::close(parent);
        return true;
    }
    // A folder: emptied one level at a time, only the folder being read held open.
    int fd = errno == EISDIR ? openOwnFolder(parent, name.constData()) : -1;
    std::vector<Level> levels;
    if (fd >= 0) {
        struct stat status { };
        ::fstat(fd, &status);
        levels.push_back({ status.st_dev, status.st_ino, name.toStdString(), {} });
        removed = readLevel(fd, levels.back());
    }
    while (fd >= 0 && !levels.empty()) {
        Level& level = levels.back();
        if (!level.folders.empty()) {
            const std::string child = std::move(level.folders.back());
            level.folders.pop_back();
            if (found)
                found->beforeOpen(fd, child.c_str());
            // Whatever is at the name now: a link put there since it was listed is not followed.
            const int down = openOwnFolder(fd, child.c_str());
            if (down < 0) {
                removed = false;
                continue;
            }
            struct stat status { };
            ::fstat(down, &status);
            ::close(fd);
            fd = down;
            levels.push_back({ status.st_dev, status.st_ino, child, {} });
            removed = readLevel(fd, levels.back()) && removed;
            continue;
        }
        // Emptied: back up to the parent, which must be the folder come down from, and this one
        // removed from it.
        const std::string done = level.name;
        levels.pop_back();
        if (levels.empty())
            break;
        const int up = ::openat(fd, "..", FolderFlags);
        struct stat status { };
        if (up < 0 || ::fstat(up, &status) != 0 || status.st_dev != levels.back().device
            || status.st_ino != levels.back().inode) {
            if (up >= 0)
                ::close(up);
            removed = false;
            break;
        }
        ::close(fd);
        fd = up;
        if (::unlinkat(fd, done.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            removed = false;
    }
    if (fd >= 0)
        ::close(fd);
    const bool gone = ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT;
    ::close(parent);
    return removed && gone;
}

} // namespace platform
