#include "warehouse/stock/GridExport.h"

#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"
#include "platform/GbkText.h"
#include "platform/WriteTarget.h"

#include <stdexcept>

namespace warehouse {

QString exportFilePath(const QString& title, const QDate& today)
{
    QString name = title + QStringLiteral("报表") + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".csv");
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return platform::dataSubFolder(ExportFolderName) + QLatin1Char('/') + name;
}

QString csvCell(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))
        && !text.contains(QLatin1Char('"')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray gridCsvBytes(const QString& title, int commas, const std::vector<QStringList>& rows)
{
    QString text = QStringLiteral("\r\r\r") + QString(commas, QLatin1Char(',')) + title + QStringLiteral("明细数据")
        + QStringLiteral("\r\n\n\n");
    for (const QStringList& row : rows) {
        for (int column = 0; column < row.size(); ++column) {
            if (column > 0)
                text += QLatin1Char(',');
            text += csvCell(row[column]);
        }
        text += QStringLiteral("\r\n");
    }
    text += QStringLiteral("\r\n");
    return platform::encodeGbk(text);
}

void writeExportFile(const QString& path, const QByteArray& bytes)
{
    // The file the name leads to is judged first, so a link to the database is named as such; the
    // write then takes its own look at the name itself and never goes through a link.
    platform::checkWriteTarget(path);
    platform::writeFileAt(path, bytes);
}

} // namespace warehouse
