#include "platform/office/Workbook.h"

namespace office {

WorkbookError::WorkbookError(const QString& message)
    : platform::SourcedError(QStringLiteral("Excel"), message)
{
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
