#include "platform/ShippedFile.h"

#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"
#include "platform/WriteTarget.h"

#include <QFileInfo>

namespace platform {

ShippedCopy copyShippedFile(const QString& relative, const QString& target)
{
    checkWriteTarget(target);
    const QString shipped = resourcePath(relative);
    if (!QFileInfo::exists(shipped))
        return ShippedCopy::NotShipped;
    // The installed file is read where it is; the copy is written as every file of the data folder,
    // with the rights of a file the program writes and never through what stands at its name.
    std::optional<QByteArray> bytes;
    try {
        bytes = readFileAt(shipped, Place::InstalledWithProgram);
    } catch (const FolderFileFailure&) {
    }
    if (!bytes)
        return ShippedCopy::Failed;
    try {
        writeFileAt(target, *bytes);
    } catch (const FolderFileFailure&) {
        return ShippedCopy::Failed;
    }
    return ShippedCopy::Copied;
}

} // namespace platform
