// What someone else may put at a name the program uses: a link (to another file of the account, to
// a missing file, to the database, to a folder), a pipe, a folder; and what the tests look at
// afterwards to tell that nothing outside was read, written, made, deleted or waited on.
#pragma once

#include "support/FileLinks.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace testsupport {

enum class Planted { LinkToFile, LinkToMissing, LinkToDatabase, LinkToFolder, Pipe, Folder };

inline const Planted AllPlanted[] = { Planted::LinkToFile, Planted::LinkToMissing, Planted::LinkToDatabase,
    Planted::LinkToFolder, Planted::Pipe, Planted::Folder };

inline const char* plantedName(Planted planted)
{
    switch (planted) {
    case Planted::LinkToFile:
        return "LinkToAnotherFile";
    case Planted::LinkToMissing:
        return "LinkToAMissingFile";
    case Planted::LinkToDatabase:
        return "LinkToTheDatabase";
    case Planted::LinkToFolder:
        return "LinkToAFolder";
    case Planted::Pipe:
        return "Pipe";
    case Planted::Folder:
        return "Folder";
    }
    return "";
}

// The refusal's words after the file's path, for what was planted.
inline QString plantedRefusal(const QString& path, Planted planted)
{
    switch (planted) {
    case Planted::Pipe:
        return path + QStringLiteral(" 是管道或设备之类的特殊文件，不是本软件自己的文件，请把它移走后再试。");
    case Planted::Folder:
        return path + QStringLiteral(" 是一个文件夹，不是本软件自己的文件，请把它移走后再试。");
    default:
        return path
            + QStringLiteral(" 是一个链接，不是本软件自己的文件。本软件不会通过它读写或删除它指向的文件，"
                             "请把它移走后再试。");
    }
}

inline QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// What kind of thing the name is now, without following it.
inline mode_t kindAt(const QString& path)
{
    struct stat entry = {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 ? entry.st_mode & S_IFMT : 0;
}

// The database is never opened by a test: closing a descriptor of it would drop the connection's
// locks. Its inode, size and time of change tell whether anything wrote or replaced it.
inline std::tuple<ino_t, off_t, time_t, long> signatureOf(const QString& path)
{
    struct stat file = {};
    ::stat(QFile::encodeName(path).constData(), &file);
    return { file.st_ino, file.st_size, file.st_ctim.tv_sec, file.st_ctim.tv_nsec };
}

// Runs `work` on a thread of its own and waits for it within a bound far beyond what it needs:
// work that waits on a pipe fails the test instead of hanging it (the pipe's other end is then
// opened so the thread can end). Returns whether the work ended within the bound.
inline bool runBounded(const std::function<void()>& work, const QString& pipe)
{
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    std::thread thread(std::move(task));
    const bool ended = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!ended) {
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    thread.join();
    return ended;
}

// Another folder of the account's: a private file, a folder holding one, and the place of a file
// that does not exist. It tells afterwards whether anything there was changed, made or deleted.
class OutsideFiles {
public:
    OutsideFiles()
    {
        QDir(m_folder.path()).mkdir(QStringLiteral("folder"));
        write(privateFile(), "the account's own words\n");
        write(folder() + QStringLiteral("/kept.txt"), "kept\n");
        m_before = state();
    }

    QString privateFile() const { return m_folder.filePath(QStringLiteral("private.txt")); }
    QString folder() const { return m_folder.filePath(QStringLiteral("folder")); }
    QString missingFile() const { return m_folder.filePath(QStringLiteral("missing")); }

    // Puts `planted` at `path`; false when it could not be made.
    bool plant(Planted planted, const QString& path, const QString& database) const
    {
        switch (planted) {
        case Planted::LinkToFile:
            return !linkedTo(privateFile(), path, true).isEmpty();
        case Planted::LinkToMissing:
            return !linkedTo(missingFile(), path, true).isEmpty();
        case Planted::LinkToDatabase:
            return !linkedTo(database, path, true).isEmpty();
        case Planted::LinkToFolder:
            return !linkedTo(folder(), path, true).isEmpty();
        case Planted::Pipe:
            return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        case Planted::Folder:
            return QDir().mkpath(path) && write(path + QStringLiteral("/inside.txt"), "inside\n");
        }
        return false;
    }

    // Every name here and its bytes, the folder's included.
    QStringList state() const
    {
        QStringList seen;
        for (const QString& name : entriesOf(m_folder.path()))
            seen << name + QLatin1Char('=') + QString::fromLatin1(contentOf(m_folder.filePath(name)).toHex());
        for (const QString& name : entriesOf(folder()))
            seen << QStringLiteral("folder/") + name + QLatin1Char('=')
                    + QString::fromLatin1(contentOf(folder() + QLatin1Char('/') + name).toHex());
        return seen;
    }
    bool unchanged() const { return state() == m_before; }

private:
    static bool write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QTemporaryDir m_folder;
    QStringList m_before;
};

} // namespace testsupport
