#include "platform/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

QString dataFolder()
{
    QString folder = qEnvironmentVariable("QUORVELLA_HOME");
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quorvella");
    }
    QDir().mkpath(folder);
    return QDir::cleanPath(folder);
}

QString dataPath(const QString& relative) { return dataFolder() + QLatin1Char('/') + relative; }

QString dataSubFolder(const QString& name)
{
    const QString path = dataPath(name);
    QDir().mkpath(path);
    return path;
}

QString resourcePath(const QString& relative)
{
    const QStringList roots {
        QCoreApplication::applicationDirPath() + QStringLiteral("/resources"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quorvella"),
        QStringLiteral(QV_SOURCE_DIR "/resources"),
    };
    for (const QString& root : roots) {
        const QString path = root + QLatin1Char('/') + relative;
        if (QFileInfo::exists(path))
            return path;
    }
    return roots.last() + QLatin1Char('/') + relative;
}

ShippedCopy copyShippedFile(const QString& relative, const QString& target)
{
    const QString shipped = resourcePath(relative);
    if (!QFileInfo::exists(shipped))
        return ShippedCopy::NotShipped;
    if (!QFile::copy(shipped, target))
        return ShippedCopy::Failed;
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
    return ShippedCopy::Copied;
}

} // namespace platform
