#include "platform/libreoffice/KeptProfile.h"

#include "platform/FileTree.h"
#include "platform/FolderFiles.h"
#include "platform/libreoffice/ResultCopy.h"
#include "platform/libreoffice/SandboxWorkFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QUuid>
#include <map>
#include <optional>

namespace office::sandbox {

namespace {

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

    // The folders of a profile being written, each opened once, made where missing, one step at a
    // time from the profile's own folder: a link at any name on the way is refused (PlantedAtName),
    // never followed.
    class ProfileFolders {
    public:
        explicit ProfileFolders(platform::FolderFiles top) { m_folders.emplace(QString(), std::move(top)); }

        // The folder holding the file `relative` (a path below the profile).
        const platform::FolderFiles& holding(const QString& relative)
        {
            const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
            return folder(slash < 0 ? QString() : relative.left(slash));
        }

        // Every folder made or opened, synced: the names in them are on the disk.
        void sync() const
        {
            for (const auto& [relative, folder] : m_folders)
                folder.sync();
        }

    private:
        const platform::FolderFiles& folder(const QString& relative)
        {
            if (const auto found = m_folders.find(relative); found != m_folders.end())
                return found->second;
            const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
            const platform::FolderFiles& parent = folder(slash < 0 ? QString() : relative.left(slash));
            platform::FolderFiles made = parent.subFolder(relative.mid(slash + 1));
            return m_folders.emplace(relative, std::move(made)).first->second;
        }

        std::map<QString, platform::FolderFiles> m_folders;
    };

    QString nameIn(const QString& relative) { return relative.mid(relative.lastIndexOf(QLatin1Char('/')) + 1); }

} // namespace

bool keepProfile(const QString& profile, const QString& templateFolder)
{
    const QString partialName
        = QFileInfo(templateFolder).fileName() + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128);
    const QString partial = QFileInfo(templateFolder).absolutePath() + QLatin1Char('/') + partialName;
    const auto fail = [&partial] {
        platform::removeTree(partial);
        return false;
    };
    try {
        // The account's own folder that holds it.
        const platform::FolderFiles place = platform::FolderFiles::holding(templateFolder, platform::Place::ShopFolder);
        ProfileFolders written(place.subFolder(partialName));
        QByteArray list;
        QDirIterator it(
            QDir(profile).filePath(KeptPart), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            const QString relative = QDir(profile).relativeFilePath(entry.filePath());
            // LibreOffice's scratch files, and anything that is not a plain file, stay behind.
            if (!entry.isFile() || entry.isSymLink() || relative.startsWith(KeptPart + QStringLiteral("/tmp/")))
                continue;
            const std::optional<QByteArray> bytes = platform::readFileAt(entry.filePath());
            if (!bytes)
                return fail();
            // Each file synced and renamed into place, its folder synced after.
            written.holding(relative).write(nameIn(relative), *bytes);
            list += QByteArray::number(bytes->size()) + ' ' + sha256(*bytes) + ' ' + relative.toUtf8() + '\n';
        }
        if (list.isEmpty())
            return fail();
        written.holding(KeptList).write(KeptList, list);
        written.sync();
        // A damaged one is moved aside first; of two programs making it at once, one renames its
        // own into place and the other's stays behind and goes. What stands there may be a link
        // planted to another folder: the link goes, never what it leads to.
        const QString keptName = QFileInfo(templateFolder).fileName();
        const QString damagedName = partialName + QStringLiteral(".old");
        if (place.rename(keptName, damagedName))
            platform::removeTree(place.filePath(damagedName));
        if (!place.rename(partialName, keptName))
            return fail();
        place.sync();
        return true;
    } catch (const platform::PlantedAtName&) {
        return fail();
    } catch (const platform::FolderFileFailure&) {
        return fail();
    }
}

bool copyKeptProfile(const QString& templateFolder, const QString& profile)
{
    const std::optional<QByteArray> list = readKept(QDir(templateFolder).filePath(KeptList));
    if (!list)
        return false;
    const QList<QByteArray> lines = list->split('\n');
    bool sound = lines.size() > 1 && lines.back().isEmpty();
    try {
        ProfileFolders written(platform::FolderFiles(profile, platform::Place::ShopFolder));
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
            sound = QByteArray::number(bytes.size()) == line.left(first)
                && sha256(bytes) == line.mid(first + 1, second - first - 1);
            // The work folder goes with the run: nothing in it waits for the disk.
            if (sound)
                written.holding(relative).write(nameIn(relative), bytes, platform::FolderFiles::Durability::Scratch);
        }
    } catch (const platform::PlantedAtName&) {
        sound = false;
    } catch (const platform::FolderFileFailure&) {
        sound = false;
    }
    if (!sound) {
        // A link in it goes as itself, never what it leads to.
        platform::removeTree(profile);
        try {
            platform::FolderFiles::holding(profile, platform::Place::ShopFolder)
                .subFolder(QFileInfo(profile).fileName());
        } catch (const platform::PlantedAtName&) {
        } catch (const platform::FolderFileFailure&) {
        }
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
