#include "platform/office/TableNamedCopy.h"

#include "platform/office/Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

namespace office {

QString tableNamedCopy(const QString& workbook, const QString& folder)
{
    try {
        XlsxTemplateWriter copy(workbook);
        const QString named = QDir(folder).filePath(QStringLiteral("tables"));
        if (copy.nameTablesInFormulas() && QDir().mkpath(named)) {
            const QString target = QDir(named).filePath(QFileInfo(workbook).fileName());
            copy.save(target);
            return target;
        }
    } catch (const std::exception&) {
        // not an .xlsx the program can rewrite, or not written: LibreOffice reads it as it is
    }
    return workbook;
}

} // namespace office
