/*
 * Turns database values into text and strips outer spaces; NzStr and NzNumStr differ only in what
 * Null becomes.
 */
#include "platform/Nz.h"

namespace {
QString plainText(const QVariant& value)
{
    // Fifteen significant digits hide binary residue, so 0.1 + 0.2 reads 0.3.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}
} // namespace

QString NzStr(const QVariant& value) { return value.isNull() ? QString() : plainText(value); }

QString NzNumStr(const QVariant& value) { return value.isNull() ? QStringLiteral("0") : plainText(value); }

QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    // For text of spaces alone first has already reached last, and the result is empty.
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}
