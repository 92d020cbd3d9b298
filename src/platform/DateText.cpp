#include "platform/DateText.h"

namespace platform {

namespace {

    // Reads 1..maxDigits ASCII digits at `pos`; false when there is none.
    bool readNumber(const QString& text, qsizetype& pos, int maxDigits, int& value)
    {
        value = 0;
        int digits = 0;
        while (pos < text.size() && digits < maxDigits) {
            const QChar c = text.at(pos);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                break;
            value = value * 10 + (c.unicode() - '0');
            ++pos;
            ++digits;
        }
        return digits > 0;
    }

    bool readChar(const QString& text, qsizetype& pos, QChar expected)
    {
        if (pos < text.size() && text.at(pos) == expected) {
            ++pos;
            return true;
        }
        return false;
    }

} // namespace

std::optional<QDateTime> parseDateTimeText(const QString& input)
{
    const QString text = input.trimmed();
    qsizetype pos = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    const qsizetype yearStart = pos;
    if (!readNumber(text, pos, 4, year) || pos - yearStart != 4)
        return std::nullopt;
    if (pos >= text.size())
        return std::nullopt;
    const QChar separator = text.at(pos);
    ++pos;
    if (separator == QChar(u'年')) {
        // 2026年3月5日: each part closes with its mark.
        if (!readNumber(text, pos, 2, month) || !readChar(text, pos, QChar(u'月')) || !readNumber(text, pos, 2, day)
            || !readChar(text, pos, QChar(u'日')))
            return std::nullopt;
    } else if (separator == QLatin1Char('-') || separator == QLatin1Char('/') || separator == QLatin1Char('.')) {
        if (!readNumber(text, pos, 2, month) || !readChar(text, pos, separator) || !readNumber(text, pos, 2, day))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    if (pos == text.size())
        return QDateTime(date, QTime(0, 0, 0), Qt::UTC);

    // Between date and time: blanks, or the ISO 'T'.
    if (text.at(pos) == QLatin1Char('T')) {
        ++pos;
    } else {
        const qsizetype blanksStart = pos;
        while (pos < text.size() && text.at(pos).isSpace())
            ++pos;
        // After 日 the time may follow at once ("2026年3月5日10:30"); after a digit a blank must part them.
        if (pos == blanksStart && separator != QChar(u'年'))
            return std::nullopt;
    }
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!readNumber(text, pos, 2, hour) || !readChar(text, pos, QLatin1Char(':')))
        return std::nullopt;
    const qsizetype minuteStart = pos;
    if (!readNumber(text, pos, 2, minute) || pos - minuteStart != 2)
        return std::nullopt;
    if (readChar(text, pos, QLatin1Char(':'))) {
        const qsizetype secondStart = pos;
        if (!readNumber(text, pos, 2, second) || pos - secondStart != 2)
            return std::nullopt;
        if (readChar(text, pos, QLatin1Char('.'))) {
            int fraction = 0;
            if (!readNumber(text, pos, 9, fraction))
                return std::nullopt;
        }
    }
    if (pos != text.size())
        return std::nullopt;
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

std::optional<QString> normalizeDateTimeText(const QString& text)
{
    const std::optional<QDateTime> value = parseDateTimeText(text);
    if (!value)
        return std::nullopt;
    return storedDateTimeText(*value);
}

QString acceptedDateTimeForms()
{
    return QStringLiteral(
        "可用的写法：2026-12-12、2026/12/12、2026.12.12、2026年12月12日，其后可带时间 10:30 或 10:30:00");
}

QString storedDateTimeText(const QDateTime& value)
{
    // Written digit by digit: an import stores one of these for each of thousands of rows, and the
    // general formatter reads its format text again for every one. Years of other than four digits
    // (and invalid values) take the general formatter.
    const QDate date = value.date();
    const QTime time = value.time();
    if (!date.isValid() || !time.isValid() || date.year() < 1000 || date.year() > 9999)
        return value.toString(QLatin1String(StoredDateTimeFormat));
    char text[19];
    const auto put = [&text](int at, int number, int digits) {
        for (int i = digits - 1; i >= 0; --i, number /= 10)
            text[at + i] = char('0' + number % 10);
    };
    put(0, date.year(), 4);
    text[4] = '-';
    put(5, date.month(), 2);
    text[7] = '-';
    put(8, date.day(), 2);
    text[10] = ' ';
    put(11, time.hour(), 2);
    text[13] = ':';
    put(14, time.minute(), 2);
    text[16] = ':';
    put(17, time.second(), 2);
    return QString::fromLatin1(text, qsizetype(sizeof(text)));
}

} // namespace platform
