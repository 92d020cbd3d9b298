#include "shell/DatabaseMaintenance.h"

#include "platform/FolderFiles.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "platform/db/Maintenance.h"

#include <QDir>
#include <QFileInfo>

namespace shell {

QString backupDatabase(db::Database& database, const QDateTime& moment)
{
    // The shop's own folder, made when missing: a link, file or pipe at its name is refused
    // (PlantedAtName), never followed to wherever it leads.
    platform::FolderFiles::dataFolder().subFolder(db::BackupFolderName);
    const QString target = db::backupFilePath(moment);
    db::backupTo(database, target);
    return QDir::toNativeSeparators(target);
}

QString backupSuccessMessage(const QString& backupPath)
{
    return QStringLiteral("数据库备份成功！路径：") + backupPath;
}

CompactionResult compactDatabaseFile(const QString& path, std::chrono::milliseconds busyWait)
{
    if (!QFileInfo::exists(path))
        throw MaintenanceError(QStringLiteral("找不到数据库文件 %1").arg(QDir::toNativeSeparators(path)));
    auto connection = db::openOtherConnection(path);
    // Everything else on this thread is waiting for us, so a long wait would not free the file.
    connection->execute(QStringLiteral("PRAGMA busy_timeout=%1").arg(busyWait.count()));
    // Fold the write-ahead log into the file first, so the size before counts every row.
    connection->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    CompactionResult result;
    result.sizeBeforeBytes = QFileInfo(path).size();
    db::vacuum(*connection);
    connection.reset();
    result.sizeAfterBytes = QFileInfo(path).size();
    return result;
}

QString groupThousands(qint64 value)
{
    const bool negative = value < 0;
    QString digits = QString::number(negative ? -value : value);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return negative ? QLatin1Char('-') + digits : digits;
}

QString compactionMessage(const CompactionResult& result)
{
    return QStringLiteral("明细数据删除且压缩成功！\n\n压缩前：") + groupThousands(result.sizeBeforeBytes)
        + QStringLiteral(" 字节\n\n压缩后：") + groupThousands(result.sizeAfterBytes) + QStringLiteral(" 字节");
}

QStringList subFolderPaths(const QString& folder)
{
    QStringList paths;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        paths << dir.filePath(name);
    return paths;
}

} // namespace shell
