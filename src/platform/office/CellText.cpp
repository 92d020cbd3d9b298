#include "platform/office/CellText.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <cstdio>

namespace office::detail {

namespace {

    // Drops trailing zeros of a fixed or mantissa text ("1.2300" -> "1.23", "5.000" -> "5").
    QString trimZeros(QString text)
    {
        if (!text.contains(QLatin1Char('.')))
            return text;
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text;
    }

    QString timeText(qint64 secondsOfDay)
    {
        return QStringLiteral("%1:%2:%3")
            .arg(secondsOfDay / 3600, 2, 10, QLatin1Char('0'))
            .arg(secondsOfDay / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(secondsOfDay % 60, 2, 10, QLatin1Char('0'));
    }

} // namespace

QString generalNumberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    if (value == 0)
        return QStringLiteral("0");
    // Round to the 15 significant digits a spreadsheet keeps, then decide the form by the
    // decimal exponent of the rounded value.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    const QString scientific = QString::fromLatin1(buffer);
    const qsizetype ePos = scientific.indexOf(QLatin1Char('e'));
    const int exponent = scientific.mid(ePos + 1).toInt();
    if (exponent >= -5 && exponent < 15) {
        const int decimals = std::max(0, 14 - exponent);
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        QString fixed = trimZeros(QString::fromLatin1(buffer));
        if (fixed == QLatin1String("-0"))
            fixed = QStringLiteral("0");
        return fixed;
    }
    const QString mantissa = trimZeros(scientific.left(ePos));
    return QStringLiteral("%1E%2%3")
        .arg(mantissa, exponent < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
}

QString dateSerialText(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) // 2958466 = 10000-01-01
        return {};
    // Whole seconds, rounded as the spreadsheet rounds the displayed time.
    const qint64 totalSeconds = std::llround(serial * 86400.0);
    const qint64 day = totalSeconds / 86400;
    const qint64 seconds = totalSeconds % 86400;
    if (day == 0 && !date1904)
        return timeText(seconds);
    QString dateText;
    if (date1904) {
        dateText = QDate(1904, 1, 1).addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
    } else if (day == 60) {
        // The 1900 system counts a 29 February 1900 that never was; show it as the serial says.
        dateText = QStringLiteral("1900-02-29");
    } else {
        const QDate base = day < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
        dateText = base.addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (seconds == 0)
        return dateText;
    return dateText + QLatin1Char(' ') + timeText(seconds);
}

bool isDateFormat(int numFmtId, const QString& formatCode)
{
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 45 && numFmtId <= 47) || (numFmtId >= 27 && numFmtId <= 36)
        || (numFmtId >= 50 && numFmtId <= 58))
        return true;
    if (formatCode.isEmpty())
        return false;
    // Only the first section decides (positive numbers); skip quoted text, escaped and
    // repeated characters and bracketed codes such as [Red] or [$-804] ([h] counts as time).
    bool inQuotes = false;
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar ch = formatCode.at(i);
        if (inQuotes) {
            inQuotes = ch != QLatin1Char('"');
            continue;
        }
        switch (ch.unicode()) {
        case '"':
            inQuotes = true;
            break;
        case '\\':
        case '_':
        case '*':
            ++i;
            break;
        case ';':
            return false;
        case '[': {
            const qsizetype close = formatCode.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                return false;
            const QString code = formatCode.mid(i + 1, close - i - 1).toLower();
            if (!code.isEmpty()
                && (code.at(0) == QLatin1Char('h') || code.at(0) == QLatin1Char('m') || code.at(0) == QLatin1Char('s'))
                && code.count(code.at(0)) == code.size())
                return true;
            i = close;
            break;
        }
        default: {
            const char16_t lower = ch.toLower().unicode();
            if (lower == u'y' || lower == u'm' || lower == u'd' || lower == u'h' || lower == u's')
                return true;
            if (lower == u'@')
                return false;
        }
        }
    }
    return false;
}

QString isoDateText(const QString& iso)
{
    QDateTime when = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!when.isValid())
        when = QDateTime::fromString(iso, Qt::ISODate);
    if (when.isValid()) {
        if (when.time() == QTime(0, 0))
            return when.date().toString(QStringLiteral("yyyy-MM-dd"));
        return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    const QDate date = QDate::fromString(iso, Qt::ISODate);
    if (date.isValid())
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(iso, Qt::ISODateWithMs);
    if (time.isValid())
        return time.toString(QStringLiteral("HH:mm:ss"));
    return iso;
}

} // namespace office::detail
