#include "platform/db/DatabaseFiles.h"

#include "platform/db/AppDatabase.h"
#include "platform/db/KeptLocks.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <sys/stat.h>

namespace db {

namespace {

    bool sameFile(const struct stat& chosen, const QString& path)
    {
        struct stat other = {};
        return ::stat(QFile::encodeName(path).constData(), &other) == 0 && other.st_dev == chosen.st_dev
            && other.st_ino == chosen.st_ino;
    }

} // namespace

bool isDatabaseFile(const QString& path)
{
    struct stat chosen = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &chosen) != 0)
        return false;
    QStringList databases = KeptLocks::openFiles();
    databases << databasePath();
    for (const QString& database : databases) {
        for (const char* suffix : { "", "-wal", "-shm", "-journal" }) {
            if (sameFile(chosen, database + QLatin1String(suffix)))
                return true;
        }
    }
    return false;
}

QString databaseFileRefusal(const QString& path)
{
    return QStringLiteral("%1 是本软件的数据库文件，不能作为要读取的文件打开。请选择其他文件。")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace db
