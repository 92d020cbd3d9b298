#include "platform/office/Workbook.h"

#include "platform/office/WorkbookReaders.h"
#include "platform/office/XlsxPackage.h"

#include <QFile>
#include <QFileInfo>
#include <new>

namespace office {

WorkbookError::WorkbookError(const QString& message)
    : platform::SourcedError(QStringLiteral("Excel"), message)
{
}

std::unique_ptr<Workbook> Workbook::open(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        throw WorkbookError(QStringLiteral("文件不存在：%1").arg(path));
    if (!info.isFile())
        throw WorkbookError(QStringLiteral("不是可读取的Excel工作簿：%1").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("无法打开文件：%1（%2）").arg(path, file.errorString()));
    const QByteArray head = file.read(8);
    file.close();
    try {
        if (head.startsWith("PK\x03\x04"))
            return detail::readXlsx(path);
        if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            return detail::readXls(path);
        if (info.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
            return detail::readCsv(path);
    } catch (const WorkbookError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw WorkbookError(detail::tooLargeMessage(path, info.fileName()));
    } catch (const std::exception&) {
        throw WorkbookError(detail::damagedMessage(path));
    }
    throw WorkbookError(QStringLiteral("不是可读取的Excel工作簿：%1").arg(path));
}

int columnNumber(const QString& letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int number = 0;
    for (const QChar ch : letters) {
        const char16_t upper = ch.toUpper().unicode();
        if (upper < u'A' || upper > u'Z')
            return 0;
        number = number * 26 + (upper - u'A' + 1);
    }
    return number;
}

QString columnLetters(int number)
{
    QString letters;
    while (number > 0) {
        const int rest = (number - 1) % 26;
        letters.prepend(QChar(char16_t(u'A' + rest)));
        number = (number - 1) / 26;
    }
    return letters;
}

} // namespace office
