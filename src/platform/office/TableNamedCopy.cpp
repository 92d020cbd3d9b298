#include "platform/office/TableNamedCopy.h"

#include "platform/FolderFiles.h"
#include "platform/office/Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

namespace office {

QString tableNamedCopy(const QString& workbook, const QString& folder)
{
    try {
        XlsxTemplateWriter copy(workbook);
        if (copy.nameTablesInFormulas()) {
            // Made in the run's own folder, never through what may stand at the name.
            const QString named
                = platform::FolderFiles(folder, platform::Place::ShopFolder).subFolder(QStringLiteral("tables")).path();
            const QString target = QDir(named).filePath(QFileInfo(workbook).fileName());
            copy.save(target);
            return target;
        }
    } catch (const platform::PlantedAtName&) {
        throw; // something not the program's in its own run folder: refused, never written through
    } catch (const platform::FolderFileFailure&) {
        throw;
    } catch (const std::exception&) {
        // not an .xlsx the program can rewrite, or not written: LibreOffice reads it as it is
    }
    return workbook;
}

} // namespace office
