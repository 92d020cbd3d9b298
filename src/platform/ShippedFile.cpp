#include "platform/ShippedFile.h"

#include "platform/DataFolder.h"
#include "platform/WriteTarget.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace platform {

ShippedCopy copyShippedFile(const QString& relative, const QString& target)
{
    checkWriteTarget(target);
    const QString shipped = resourcePath(relative);
    if (!QFileInfo::exists(shipped))
        return ShippedCopy::NotShipped;
    if (!QFile::copy(shipped, target))
        return ShippedCopy::Failed;
    // The copy took the installed file's rights.
    ::chmod(QFile::encodeName(target).constData(), writtenFileMode());
    return ShippedCopy::Copied;
}

} // namespace platform
