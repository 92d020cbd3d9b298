// A tree left by a program that may have been taken over, or planted by another account: removed
// whatever its depth or its folders' modes, and never through a link.
#include "platform/FileTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <ostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

// Another program racing the removal: runs `beforeOpen` as each folder found is about to be opened.
class Race : public platform::FolderFound {
public:
    explicit Race(std::function<void(int, const char*)> beforeOpen)
        : m_beforeOpen(std::move(beforeOpen))
    {
    }
    void beforeOpen(int folder, const char* name) override { m_beforeOpen(folder, name); }

private:
    std::function<void(int, const char*)> m_beforeOpen;
};

// Nested folders `depth` deep under `top` (made relative to descriptors: the path passes PATH_MAX),
// with `bytes` in a file at the bottom. False when they could not be made.
bool makeDeepTree(const QString& top, int depth, qint64 bytes)
{
    int fd = ::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; fd >= 0 && level < depth; ++level) {
        if (::mkdirat(fd, "nested-folder", 0700) != 0)
            return false;
        const int down = ::openat(fd, "nested-folder", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = down;
    }
    if (fd < 0)
        return false;
    const int file = ::openat(fd, "bottom", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const bool made = file >= 0 && ::ftruncate(file, 0) == 0 && ::fallocate(file, 0, 0, bytes) == 0;
    if (file >= 0)
        ::close(file);
    ::close(fd);
    return made;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Tree {
    const char* name;
    // Made under `tree` (the folder removed); `outside` is a folder of the account's beside it,
    // holding a file "kept" that must stay.
    std::function<bool(const QString& tree, const QString& outside)> make;
};

void PrintTo(const Tree& c, std::ostream* out) { *out << c.name; }

const Tree Trees[] = {
    // Past PATH_MAX and past the descriptors a process may hold.
    { "DeepPastPathMax", [](const QString& tree, const QString&) { return makeDeepTree(tree, 2500, 1 << 20); } },
    // The account's own folders made 000 and 0500: without their rights back nothing in them goes.
    { "FoldersWithoutRights",
        [](const QString& tree, const QString&) {
            return QDir(tree).mkpath(QStringLiteral("closed/inner")) && QDir(tree).mkpath(QStringLiteral("readonly"))
                && writeFile(tree + QStringLiteral("/closed/inner/file"), "x")
                && writeFile(tree + QStringLiteral("/readonly/file"), "x")
                && ::chmod(QFile::encodeName(tree + QStringLiteral("/closed/inner")).constData(), 0) == 0
                && ::chmod(QFile::encodeName(tree + QStringLiteral("/closed")).constData(), 0) == 0
                && ::chmod(QFile::encodeName(tree + QStringLiteral("/readonly")).constData(), 0500) == 0;
        } },
    // Links inside, to the folder beside and to a file in it: the links go, what they lead to stays.
    { "LinksToTheAccountsFiles",
        [](const QString& tree, const QString& outside) {
            return QDir(tree).mkpath(QStringLiteral("a/b"))
                && QFile::link(outside, tree + QStringLiteral("/a/b/folder-link"))
                && QFile::link(outside + QStringLiteral("/kept"), tree + QStringLiteral("/a/file-link"));
        } },
    // The name itself a link to the folder beside: the link goes, never the folder's files.
    { "TheNameALinkToAFolder",
        [](const QString& tree, const QString& outside) {
            return QDir(tree).removeRecursively() && QFile::link(outside, tree);
        } },
};

class FileTreeTest : public ::testing::TestWithParam<Tree> { };

// What the removal leaves: "" when the tree is gone and the folder beside it whole, else what failed.
// Run as an ordinary user (root passes every right): as root, in a child that becomes "nobody" over
// a folder of its own.
QString removeAndCheck(const Tree& tree, const QString& top)
{
    const QString folder = top + QStringLiteral("/tree");
    const QString outside = top + QStringLiteral("/outside");
    if (!QDir().mkpath(folder) || !QDir().mkpath(outside) || !writeFile(outside + QStringLiteral("/kept"), "kept"))
        return QStringLiteral("not made");
    if (!tree.make(folder, outside))
        return QStringLiteral("tree not made");
    if (!platform::removeTree(folder))
        return QStringLiteral("removal said it failed");
    if (QFileInfo(folder).exists() || QFileInfo(folder).isSymLink())
        return QStringLiteral("the tree is still there");
    QFile kept(outside + QStringLiteral("/kept"));
    if (!kept.open(QIODevice::ReadOnly) || kept.readAll() != "kept")
        return QStringLiteral("the folder beside lost its file");
    return {};
}

TEST_P(FileTreeTest, IsRemovedWholeAndNothingBesideIt)
{
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    if (::getuid() != 0) {
        EXPECT_EQ(removeAndCheck(GetParam(), top.path()), QString());
        return;
    }
    constexpr uid_t Nobody = 65534;
    ASSERT_EQ(::chown(QFile::encodeName(top.path()).constData(), Nobody, Nobody), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool dropped = ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0;
        const QString failed = dropped ? removeAndCheck(GetParam(), top.path()) : QStringLiteral("not nobody");
        if (!failed.isEmpty()) [[maybe_unused]]
            const ssize_t said = ::write(2, failed.toUtf8().constData(), size_t(failed.toUtf8().size()));
        ::_exit(failed.isEmpty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "see the child's words above";
    // What the child could not remove, root can.
    platform::removeTree(top.path());
}

// A folder of the tree replaced by a link to the folder beside after the removal found it and
// before it opened it, as a program racing the removal could: the removal does not go down through
// the link, and the folder beside keeps its file.
TEST(FileTreeRaceTest, AFolderSwappedForALinkOnTheWayDownIsNotFollowed)
{
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    const QString tree = top.filePath(QStringLiteral("tree"));
    const QString outside = top.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/a")) && QDir().mkpath(outside));
    ASSERT_TRUE(
        writeFile(tree + QStringLiteral("/a/file"), "x") && writeFile(outside + QStringLiteral("/kept"), "kept"));
    const QByteArray target = QFile::encodeName(outside);
    bool swapped = false;
    {
        Race race([&](int folder, const char* name) {
            if (std::exchange(swapped, true))
                return;
            ASSERT_EQ(::renameat(folder, name, folder, "aside"), 0);
            ASSERT_EQ(::symlinkat(target.constData(), folder, name), 0);
        });
        platform::removeTree(tree, &race);
    }
    EXPECT_TRUE(swapped);
    QFile kept(outside + QStringLiteral("/kept"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "the folder beside lost its file";
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
}

// A folder of the tree moved out of it while the removal is inside it, as a program racing the
// removal could: on the way back up, ".." leads to where the folder went, not to the folder the
// removal came down from. The removal stops there: the moved folder and an empty folder beside it
// with the name of the one above it in the tree are left alone.
TEST(FileTreeRaceTest, AFolderMovedOutOfTheTreeOnTheWayDownIsNotClimbedBackThrough)
{
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    const QString tree = top.filePath(QStringLiteral("tree"));
    const QString elsewhere = top.filePath(QStringLiteral("elsewhere"));
    const QString namesake = top.filePath(QStringLiteral("a"));
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/a/b/c")) && QDir().mkpath(elsewhere) && QDir().mkpath(namesake));
    const QByteArray from = QFile::encodeName(tree + QStringLiteral("/a/b"));
    const QByteArray to = QFile::encodeName(elsewhere + QStringLiteral("/b"));
    bool moved = false;
    {
        // Inside tree/a/b, about to open c.
        Race race([&](int, const char* name) {
            if (std::strcmp(name, "c") == 0 && !std::exchange(moved, true)) {
                ASSERT_EQ(::rename(from.constData(), to.constData()), 0);
            }
        });
        EXPECT_FALSE(platform::removeTree(tree, &race));
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(QFileInfo(elsewhere + QStringLiteral("/b")).isDir()) << "the moved folder was removed";
    EXPECT_TRUE(QFileInfo(namesake).isDir()) << "the folder beside the tree was removed";
}

INSTANTIATE_TEST_SUITE_P(Platform, FileTreeTest, ::testing::ValuesIn(Trees),
    [](const ::testing::TestParamInfo<Tree>& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
