#include "platform/libreoffice/KeptProfile.h"

#include "platform/FileTree.h"
#include "platform/FolderFiles.h"
#include "platform/libreoffice/ResultCopy.h"
#include "platform/libreoffice/SandboxWorkFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace office::sandbox {

namespace {

    // Written to the disk before it is named: a power cut leaves the file whole or not in its place.
    bool syncFolder(const QString& folder)
    {
        const platform::Descriptor dir(
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        return dir.get() >= 0 && ::fsync(dir.get()) == 0;
    }

    enum class Durably { No, Yes };

    bool writeFile(const QString& path, const QByteArray& bytes, Durably durably)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size() && file.flush()
            && (durably == Durably::No || ::fsync(file.handle()) == 0);
    }

    const QString KeptPart = QStringLiteral("user/extensions");
    const QString KeptList = QStringLiteral("kept-files");

    QByteArray sha256(const QByteArray& bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }

    // A file of the kept profile, read as any file of the data folder is: never through a link or
    // from a pipe someone sharing the folder put there; nothing for anything but a plain file.
    std::optional<QByteArray> readKept(const QString& path)
    {
        try {
            return platform::readFileAt(path);
        } catch (const platform::PlantedAtName&) {
            return std::nullopt;
        } catch (const platform::FolderFileFailure&) {
            return std::nullopt;
        }
    }

} // namespace

bool keepProfile(const QString& profile, const QString& templateFolder)
{
    const QString partial = templateFolder + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128);
    const auto fail = [&partial] {
        platform::removeTree(partial);
        return false;
    };
    QByteArray list;
    QStringList folders { partial };
    QDirIterator it(
        QDir(profile).filePath(KeptPart), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString relative = QDir(profile).relativeFilePath(entry.filePath());
        // LibreOffice's scratch files, and anything that is not a plain file, stay behind.
        if (!entry.isFile() || entry.isSymLink() || relative.startsWith(KeptPart + QStringLiteral("/tmp/")))
            continue;
        QFile from(entry.filePath());
        if (!from.open(QIODevice::ReadOnly))
            return fail();
        const QByteArray bytes = from.readAll();
        const QString target = QDir(partial).filePath(relative);
        const QString folder = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(folder) || !writeFile(target, bytes, Durably::Yes))
            return fail();
        for (QString up = folder; up.startsWith(partial + QLatin1Char('/')) && !folders.contains(up);
             up = QFileInfo(up).absolutePath())
            folders << up;
        list += QByteArray::number(bytes.size()) + ' ' + sha256(bytes) + ' ' + relative.toUtf8() + '\n';
    }
    if (list.isEmpty() || !writeFile(QDir(partial).filePath(KeptList), list, Durably::Yes))
        return fail();
    for (const QString& folder : folders) {
        if (!syncFolder(folder))
            return fail();
    }
    // A damaged one is moved aside first; of two programs making it at once, one renames its
    // own into place and the other's stays behind and goes. What stands there may be a link
    // planted to another folder: the link goes, never what it leads to.
    if (QFileInfo(templateFolder).exists() || QFileInfo(templateFolder).isSymLink()) {
        const QString damaged = partial + QStringLiteral(".old");
        if (QDir().rename(templateFolder, damaged))
            platform::removeTree(damaged);
    }
    if (!QDir().rename(partial, templateFolder))
        return fail();
    syncFolder(QFileInfo(templateFolder).absolutePath());
    return true;
}

bool copyKeptProfile(const QString& templateFolder, const QString& profile)
{
    const std::optional<QByteArray> list = readKept(QDir(templateFolder).filePath(KeptList));
    if (!list)
        return false;
    const QList<QByteArray> lines = list->split('\n');
    bool sound = lines.size() > 1 && lines.back().isEmpty();
    for (qsizetype i = 0; sound && i + 1 < lines.size(); ++i) {
        // "size sha256 path", the path last: it may hold spaces.
        const QByteArray& line = lines[i];
        const qsizetype first = line.indexOf(' ');
        const qsizetype second = line.indexOf(' ', first + 1);
        const QString relative = QString::fromUtf8(line.mid(second + 1));
        sound = first > 0 && second > first && relative.startsWith(KeptPart + QLatin1Char('/'))
            && !relative.split(QLatin1Char('/')).contains(QStringLiteral(".."));
        if (!sound)
            break;
        const QByteArray bytes = readKept(QDir(templateFolder).filePath(relative)).value_or(QByteArray());
        const QString target = QDir(profile).filePath(relative);
        sound = QByteArray::number(bytes.size()) == line.left(first)
            && sha256(bytes) == line.mid(first + 1, second - first - 1)
            && QDir().mkpath(QFileInfo(target).absolutePath()) && writeFile(target, bytes, Durably::No);
    }
    if (!sound) {
        QDir(profile).removeRecursively();
        QDir().mkpath(profile);
    }
    return sound;
}

SandboxEnd makeKeptProfile(const Sandbox& sandbox, const QString& templateFolder)
{
    // Its work folder holds an empty profile/, the kept profile so far: the run writes nothing there.
    const WorkFolder work;
    if (!work.isValid() || !QDir(work.path()).mkdir(QStringLiteral("profile")))
        return SandboxEnd::NotStarted;
    QProcess process;
    SaidBySandbox said;
    HeldOut profile;
    const SandboxEnd end = sandbox.run(process, said, work.path(), false, &profile.folder);
    // Kept from the sandbox's own filesystem, held open as it ran, within its bound; from the work
    // folder where the sandbox made none of its own.
    if (end == SandboxEnd::Ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        keepProfile(profile.folder.isOpen() ? QStringLiteral("/proc/self/fd/%1").arg(profile.folder.get())
                                            : work.filePath(QStringLiteral("profile")),
            templateFolder);
    return end;
}

} // namespace office::sandbox
