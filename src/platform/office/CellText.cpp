#include "platform/office/CellText.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>
#include <tuple>

namespace office::detail {

namespace {

    char* twoDigits(char* out, int value)
    {
        *out++ = char('0' + value / 10);
        *out++ = char('0' + value % 10);
        return out;
    }

    char* timeText(char* out, qint64 secondsOfDay)
    {
        out = twoDigits(out, int(secondsOfDay / 3600));
        *out++ = ':';
        out = twoDigits(out, int(secondsOfDay / 60 % 60));
        *out++ = ':';
        return twoDigits(out, int(secondsOfDay % 60));
    }

    // Days since 1970-01-01 of a day of the proleptic Gregorian calendar, and back.
    qint64 daysFromCivil(int year, int month, int day)
    {
        year -= month <= 2;
        const qint64 era = (year >= 0 ? year : year - 399) / 400;
        const int yearOfEra = int(year - era * 400);
        const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
        const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
        return era * 146097 + dayOfEra - 719468;
    }

    struct CivilDate {
        int year, month, day;
    };

    CivilDate civilDate(qint64 days)
    {
        days += 719468;
        const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
        const int dayOfEra = int(days - era * 146097);
        const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const int shiftedMonth = (5 * dayOfYear + 2) / 153;
        const int day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
        const int month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
        return { int(yearOfEra + era * 400) + (month <= 2), month, day };
    }

    // The day of a date serial: the 1900 system's day 0 is the 0th of January 1900 and its day 60
    // a 29 February 1900 that never was, shown as the serial says.
    CivilDate serialDate(qint64 day, bool date1904)
    {
        if (date1904)
            return civilDate(daysFromCivil(1904, 1, 1) + day);
        if (day == 0)
            return { 1900, 1, 0 };
        if (day == 60)
            return { 1900, 2, 29 };
        return civilDate((day < 60 ? daysFromCivil(1899, 12, 31) : daysFromCivil(1899, 12, 30)) + day);
    }

} // namespace

QString generalNumberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    if (value == 0)
        return QStringLiteral("0");
    char buffer[64];
    // Whole numbers below 1E15 have at most 15 digits: their plain digits are the text.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, qint64(value));
        return QString::fromLatin1(buffer, result.ptr - buffer);
    }
    // Most numbers a sheet holds are short decimals (money, weights). A value that is the double
    // nearest a decimal of at most six places, below 1E9, has at most 15 digits and lies far
    // closer to that decimal than the rounding below moves anything: the decimal is its text.
    if (const double magnitude = std::fabs(value); magnitude >= 1e-5 && magnitude < 1e9) {
        constexpr qint64 Scales[] = { 1, 10, 100, 1000, 10000, 100000, 1000000 };
        for (int places = 1; places < int(std::size(Scales)); ++places) {
            const qint64 scaled = std::llround(magnitude * double(Scales[places]));
            if (double(scaled) / double(Scales[places]) != magnitude)
                continue;
            char* out = buffer;
            if (value < 0)
                *out++ = '-';
            out = std::to_chars(out, buffer + sizeof buffer, scaled / Scales[places]).ptr;
            *out++ = '.';
            for (qint64 place = Scales[places] / 10; place > 0; place /= 10)
                *out++ = char('0' + scaled / place % 10);
            while (out[-1] == '0')
                --out;
            return QString::fromLatin1(buffer, out - buffer);
        }
    }
    // Round to the 15 significant digits a spreadsheet keeps, then decide the form by the
    // decimal exponent of the rounded value: "-d.dddddddddddddde+XX".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const char* p = buffer;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[16];
    int count = 0;
    for (; p < result.ptr && *p != 'e'; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), result.ptr, exponent);
    while (count > 1 && digits[count - 1] == '0')
        --count;
    char text[64];
    char* out = text;
    if (negative)
        *out++ = '-';
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            *out++ = '0';
            *out++ = '.';
            for (int i = -1; i > exponent; --i)
                *out++ = '0';
            for (int i = 0; i < count; ++i)
                *out++ = digits[i];
        } else {
            for (int i = 0; i <= exponent; ++i)
                *out++ = i < count ? digits[i] : '0';
            if (count > exponent + 1) {
                *out++ = '.';
                for (int i = exponent + 1; i < count; ++i)
                    *out++ = digits[i];
            }
        }
    } else {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            for (int i = 1; i < count; ++i)
                *out++ = digits[i];
        }
        *out++ = 'E';
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        if (magnitude >= 100)
            *out++ = char('0' + magnitude / 100);
        out = twoDigits(out, magnitude % 100);
    }
    return QString::fromLatin1(text, out - text);
}

bool isDateSerialShown(double serial, bool date1904)
{
    // 10000-01-01 is 2958466 in the 1900 system, 1462 days less in the 1904 one. A serial a hair
    // below it is a time of 9999-12-31 that shows, rounded to the second, as 10000-01-01
    // 00:00:00: no date either.
    const qint64 end = date1904 ? 2958466 - 1462 : 2958466;
    return std::isfinite(serial) && serial >= 0 && serial < double(end) && std::llround(serial * 86400.0) < end * 86400;
}

namespace {

    // How much of its time of day a date shows: the program's one form shows the seconds where the
    // value has a time, the others always show the time as their code lays it out (to the minute
    // where the value holds no seconds).
    enum class TimeShown : quint8 { SecondsIfAny, Minutes, Tenths, Hundredths, Thousandths };

    QString dateTimeText(double serial, bool date1904, TimeShown shown)
    {
        if (!isDateSerialShown(serial, date1904))
            return generalNumberText(serial);
        // Whole seconds (or their fractions), rounded as the spreadsheet rounds the displayed time.
        const qint64 perSecond = shown == TimeShown::Tenths ? 10
            : shown == TimeShown::Hundredths                ? 100
            : shown == TimeShown::Thousandths               ? 1000
                                                            : 1;
        const qint64 unitsPerDay = 86400 * perSecond;
        const qint64 units = std::llround(serial * double(unitsPerDay));
        const qint64 day = units / unitsPerDay;
        const qint64 seconds = units % unitsPerDay / perSecond;
        char text[40];
        char* out = text;
        const auto time = [&] {
            // A date's seconds are kept where the value holds them, though its code shows none:
            // the order import stores this text, and a payment time keeps its second.
            if (shown == TimeShown::Minutes && seconds % 60 == 0) {
                out = twoDigits(out, int(seconds / 3600));
                *out++ = ':';
                out = twoDigits(out, int(seconds / 60 % 60));
                return;
            }
            out = timeText(out, seconds);
            if (perSecond > 1) {
                *out++ = '.';
                for (qint64 place = perSecond / 10; place > 0; place /= 10)
                    *out++ = char('0' + units / place % 10);
            }
        };
        const bool timeShown = shown != TimeShown::SecondsIfAny || seconds != 0;
        if (day == 0 && !date1904) {
            // The 1900 system's day 0 is the 0th of January 1900: a date format shows 0 so, a time
            // before day 1 as the time alone.
            if (!timeShown)
                return QStringLiteral("1900-01-00");
            time();
            return QString::fromLatin1(text, out - text);
        }
        const auto [year, month, dayOfMonth] = serialDate(day, date1904);
        out = twoDigits(out, year / 100);
        out = twoDigits(out, year % 100);
        *out++ = '-';
        out = twoDigits(out, month);
        *out++ = '-';
        out = twoDigits(out, dayOfMonth);
        if (timeShown) {
            *out++ = ' ';
            time();
        }
        return QString::fromLatin1(text, out - text);
    }

    // The codes shown as they lay their value out, each as laidOutCode() gives it: lower case
    // outside quoted text, the quotes and escapes gone.
    struct LaidOutCode {
        DateForm form;
        const char16_t* code;
    };

    constexpr LaidOutCode LaidOutCodes[] = {
        { DateForm::TimeOfDayUnpadded, u"h:mm:ss" },
        { DateForm::TimeOfDayUnpaddedTenths, u"h:mm:ss.0" },
        { DateForm::TimeOfDayUnpaddedHundredths, u"h:mm:ss.00" },
        { DateForm::TimeOfDayUnpaddedThousandths, u"h:mm:ss.000" },
        { DateForm::TwelveHourMinutes, u"h:mm am/pm" },
        { DateForm::TwelveHourSeconds, u"h:mm:ss am/pm" },
        { DateForm::TwelveHourMinutesPadded, u"hh:mm am/pm" },
        { DateForm::TwelveHourSecondsPadded, u"hh:mm:ss am/pm" },
        { DateForm::MarkFirstMinutes, u"am/pm h:mm" },
        { DateForm::MarkFirstSeconds, u"am/pm h:mm:ss" },
        { DateForm::TwelveHourMinutesLetter, u"h:mm a/p" },
        { DateForm::TwelveHourSecondsLetter, u"h:mm:ss a/p" },
        { DateForm::ChineseHoursMinutes, u"h时mm分" },
        { DateForm::ChineseTime, u"h时mm分ss秒" },
        { DateForm::ChineseTwelveHourMinutes, u"上午/下午h时mm分" },
        { DateForm::ChineseTwelveHourTime, u"上午/下午h时mm分ss秒" },
        { DateForm::ChineseMarkFirstMinutes, u"上午/下午h:mm" },
        { DateForm::ChineseMarkFirstSeconds, u"上午/下午h:mm:ss" },
        { DateForm::ChineseDate, u"yyyy年m月d日" },
        { DateForm::MinutesSecondsHundredths, u"mm:ss.00" },
        { DateForm::MinutesSecondsThousandths, u"mm:ss.000" },
        { DateForm::ChineseWeekday, u"aaa" },
        { DateForm::ChineseWeekdayLong, u"aaaa" },
    };

    // The codes of a Japanese locale ([$-411]) shown as they lay their value out: the era and its year.
    constexpr LaidOutCode JapaneseEraCodes[] = {
        { DateForm::JapaneseEraYear, u"e" },
        { DateForm::JapaneseEraYearPadded, u"ee" },
        { DateForm::JapaneseEraLetter, u"g" },
        { DateForm::JapaneseEraCharacter, u"gg" },
        { DateForm::JapaneseEraName, u"ggg" },
        { DateForm::JapaneseEraNameYear, u"ggge" },
        { DateForm::JapaneseEraNameYearMark, u"ggge年" },
    };

    const char16_t* laidOutCodeOf(DateForm form)
    {
        for (const std::span<const LaidOutCode> codes :
            { std::span<const LaidOutCode>(LaidOutCodes), std::span<const LaidOutCode>(JapaneseEraCodes) }) {
            for (const LaidOutCode& laidOut : codes) {
                if (laidOut.form == form)
                    return laidOut.code;
            }
        }
        return nullptr;
    }

    // The eras of the Japanese calendar from the day each began, the latest first, as the
    // spreadsheet program counts them: its first day is year 1 of the era, and the year of the era
    // goes on with the calendar's years. Its serials begin in Meiji 33.
    struct JapaneseEra {
        CivilDate from;
        char16_t letter;
        const char16_t* name; // the first character is the era's short form (gg)
    };

    constexpr JapaneseEra JapaneseEras[] = {
        { { 2019, 5, 1 }, u'R', u"令和" },
        { { 1989, 1, 8 }, u'H', u"平成" },
        { { 1926, 12, 25 }, u'S', u"昭和" },
        { { 1912, 7, 30 }, u'T', u"大正" },
        { { 1868, 9, 8 }, u'M', u"明治" },
    };

    const JapaneseEra& japaneseEra(const CivilDate& date)
    {
        for (const JapaneseEra& era : JapaneseEras) {
            if (std::tuple(date.year, date.month, date.day) >= std::tuple(era.from.year, era.from.month, era.from.day))
                return era;
        }
        return JapaneseEras[std::size(JapaneseEras) - 1];
    }

    // A format code's first section as LaidOutCodes (or, in Japanese, JapaneseEraCodes) writes it,
    // or nothing where it cannot be one of them: a bracket other than a Chinese or Japanese locale's
    // ([$-804], [$-411]), such as [DBNum1] (numbers in Chinese words), a system form ([$-F400]),
    // another language's or a colour, or a fill or text mark.
    struct CodeLaidOut {
        QString code;
        bool japanese = false;
    };

    std::optional<CodeLaidOut> laidOutCode(const QString& formatCode)
    {
        QString code;
        bool japanese = false;
        bool inQuotes = false;
        for (qsizetype i = 0; i < formatCode.size(); ++i) {
            const QChar ch = formatCode.at(i);
            if (inQuotes) {
                if (ch == QLatin1Char('"'))
                    inQuotes = false;
                else
                    code += ch;
                continue;
            }
            switch (ch.unicode()) {
            case '"':
                inQuotes = true;
                break;
            case '\\':
                if (++i < formatCode.size())
                    code += formatCode.at(i);
                break;
            case ';':
                return CodeLaidOut { code, japanese };
            case '_':
            case '*':
            case '@':
                return std::nullopt;
            case '[': {
                const qsizetype close = formatCode.indexOf(QLatin1Char(']'), i);
                if (close < 0 || formatCode.mid(i + 1, 2) != QLatin1String("$-"))
                    return std::nullopt;
                bool ok = false;
                const uint locale = formatCode.mid(i + 3, close - i - 3).toUInt(&ok, 16);
                // Chinese is language 4 of every region, Japanese language 0x11.
                const uint language = locale & 0x3FF;
                if (!ok || (language != 0x04 && language != 0x11))
                    return std::nullopt;
                japanese = japanese || language == 0x11;
                i = close;
                break;
            }
            default:
                code += ch.unicode() < 0x80 ? ch.toLower() : ch;
            }
        }
        return CodeLaidOut { code, japanese };
    }

    // A value as a code of LaidOutCodes lays it out; the 12-hour marks as LibreOffice shows them for
    // the shop's Chinese locale.
    QString laidOutText(double serial, bool date1904, const char16_t* layout)
    {
        const QStringView code(layout);
        qsizetype fraction = 0;
        if (const qsizetype point = code.indexOf(u'.'); point >= 0)
            fraction = code.size() - point - 1;
        constexpr qint64 Powers[] = { 1, 10, 100, 1000 };
        const qint64 perSecond = Powers[fraction];
        const qint64 unitsPerDay = 86400 * perSecond;
        const qint64 units = std::llround(serial * double(unitsPerDay));
        const qint64 secondsOfDay = units % unitsPerDay / perSecond;
        const int hour = int(secondsOfDay / 3600);
        const bool twelveHour = code.contains(u"am/pm") || code.contains(u"a/p") || code.contains(u"上午/下午");
        const CivilDate date = serialDate(units / unitsPerDay, date1904);
        QString text;
        const auto number = [&text](qint64 value, bool padded) {
            if (padded && value < 10)
                text += QLatin1Char('0');
            text += QString::number(value);
        };
        for (qsizetype i = 0; i < code.size();) {
            qsizetype run = 1;
            while (i + run < code.size() && code[i + run] == code[i])
                ++run;
            switch (code[i].unicode()) {
            case u'y':
                number(date.year, false);
                break;
            case u'd':
                number(date.day, run > 1);
                break;
            case u'h':
                number(twelveHour ? (hour + 11) % 12 + 1 : hour, run > 1);
                break;
            case u'm':
                // Minutes after the hours or before the seconds, else the month.
                if (code.left(i).contains(u'h') || code.mid(i).contains(u's'))
                    number(secondsOfDay / 60 % 60, run > 1);
                else
                    number(date.month, run > 1);
                break;
            case u's':
                number(secondsOfDay % 60, run > 1);
                break;
            case u'e':
                number(date.year - japaneseEra(date).from.year + 1, run > 1);
                break;
            case u'g': {
                const JapaneseEra& era = japaneseEra(date);
                if (run == 1)
                    text += QChar(era.letter);
                else
                    text += run == 2 ? QStringView(era.name, 1) : QStringView(era.name);
                break;
            }
            case u'.':
                text += u'.';
                for (qint64 place = perSecond / 10; place > 0; place /= 10)
                    text += QLatin1Char(char('0' + units / place % 10));
                run = fraction + 1;
                break;
            default:
                if (code.mid(i, 5) == u"am/pm" || code.mid(i, 5) == u"上午/下午") {
                    text += hour < 12 ? u"上午" : u"下午";
                    run = 5;
                } else if (code.mid(i, 3) == u"a/p") {
                    text += hour < 12 ? u'a' : u'p';
                    run = 3;
                } else if (code[i] == u'a' && run >= 3) {
                    // The 1900 system's day 1 is a Sunday, as a spreadsheet counts it; the 1904
                    // system's day 0 a Friday.
                    static constexpr char16_t Days[] = u"日一二三四五六";
                    const qint64 day = units / unitsPerDay + (date1904 ? 1462 : 0);
                    if (run > 3)
                        text += u"星期";
                    text += QChar(Days[(day + 6) % 7]);
                } else {
                    text += QStringView(code.data() + i, run);
                }
            }
            i += run;
        }
        return text;
    }

} // namespace

QString dateSerialText(double serial, bool date1904, bool milliseconds)
{
    return dateTimeText(serial, date1904, milliseconds ? TimeShown::Thousandths : TimeShown::SecondsIfAny);
}

QString timeOfDayText(double serial)
{
    if (!isDateSerialShown(serial, false))
        return generalNumberText(serial);
    char text[8];
    timeText(text, std::llround(serial * 86400.0) % 86400);
    return QString::fromLatin1(text, sizeof text);
}

QString durationText(double serial)
{
    if (!isDateSerialShown(serial, false))
        return generalNumberText(serial);
    const qint64 seconds = std::llround(serial * 86400.0);
    char text[32];
    const auto hours = std::to_chars(text, text + sizeof text, seconds / 3600);
    char* out = hours.ptr;
    *out++ = ':';
    out = twoDigits(out, int(seconds / 60 % 60));
    *out++ = ':';
    out = twoDigits(out, int(seconds % 60));
    return QString::fromLatin1(text, out - text);
}

QString clockText(double serial, DateForm form, bool date1904)
{
    switch (form) {
    case DateForm::None:
    case DateForm::Date:
        return dateSerialText(serial, date1904);
    case DateForm::DateMilliseconds:
        return dateSerialText(serial, date1904, true);
    case DateForm::DateMinutes:
        return dateTimeText(serial, date1904, TimeShown::Minutes);
    case DateForm::DateTenths:
        return dateTimeText(serial, date1904, TimeShown::Tenths);
    case DateForm::DateHundredths:
        return dateTimeText(serial, date1904, TimeShown::Hundredths);
    case DateForm::TimeOfDay:
        return timeOfDayText(serial);
    case DateForm::Duration:
        return durationText(serial);
    case DateForm::DurationTenths:
    case DateForm::DurationHundredths:
    case DateForm::DurationThousandths: {
        if (!isDateSerialShown(serial, date1904))
            return generalNumberText(serial);
        // Rounded to the fraction shown, which may carry into the second and on.
        const qint64 perSecond = form == DateForm::DurationTenths ? 10
            : form == DateForm::DurationHundredths                ? 100
                                                                  : 1000;
        const qint64 units = std::llround(serial * 86400.0 * double(perSecond));
        const qint64 wholeSeconds = units / perSecond; // the fraction follows as digits of its own
        QString text = durationText(double(wholeSeconds) / 86400.0) + u'.';
        for (qint64 place = perSecond / 10; place > 0; place /= 10)
            text += QLatin1Char(char('0' + units / place % 10));
        return text;
    }
    default:
        break;
    }
    if (!isDateSerialShown(serial, date1904))
        return generalNumberText(serial);
    if (const char16_t* layout = laidOutCodeOf(form))
        return laidOutText(serial, date1904, layout);
    const qint64 tenths = std::llround(serial * 864000.0);
    const qint64 seconds = form == DateForm::MinutesSecondsTenths ? tenths / 10 : std::llround(serial * 86400.0);
    char text[32];
    char* out = text;
    const auto counted = [&out, &text](qint64 value) {
        if (value < 10)
            *out++ = '0';
        out = std::to_chars(out, text + sizeof text, value).ptr;
    };
    const qint64 secondsOfDay = seconds % 86400;
    const auto hourOfDay = [&](bool padded) {
        if (padded)
            out = twoDigits(out, int(secondsOfDay / 3600));
        else
            out = std::to_chars(out, text + sizeof text, secondsOfDay / 3600).ptr;
    };
    switch (form) {
    case DateForm::TimeOfDayTenths:
    case DateForm::TimeOfDayHundredths:
    case DateForm::TimeOfDayThousandths: {
        // Rounded to the fraction shown, which may carry into the second, minute and hour.
        const qint64 perSecond = form == DateForm::TimeOfDayTenths ? 10
            : form == DateForm::TimeOfDayHundredths                ? 100
                                                                   : 1000;
        const qint64 units = std::llround(serial * 86400.0 * double(perSecond)) % (86400 * perSecond);
        out = timeText(out, units / perSecond);
        *out++ = '.';
        for (qint64 place = perSecond / 10; place > 0; place /= 10)
            *out++ = char('0' + units / place % 10);
        break;
    }
    case DateForm::HourOfDay:
    case DateForm::HourOfDayPadded:
        hourOfDay(form == DateForm::HourOfDayPadded);
        break;
    case DateForm::HoursMinutesOfDay:
    case DateForm::HoursMinutesOfDayPadded:
        hourOfDay(form == DateForm::HoursMinutesOfDayPadded);
        *out++ = ':';
        out = twoDigits(out, int(secondsOfDay / 60 % 60));
        break;
    case DateForm::HoursMinutesElapsed:
        out = std::to_chars(out, text + sizeof text, seconds / 3600).ptr;
        *out++ = ':';
        out = twoDigits(out, int(seconds / 60 % 60));
        break;
    case DateForm::HoursElapsed:
        out = std::to_chars(out, text + sizeof text, seconds / 3600).ptr;
        break;
    case DateForm::MinutesElapsed:
        counted(seconds / 60);
        *out++ = ':';
        out = twoDigits(out, int(seconds % 60));
        break;
    case DateForm::MinutesAloneElapsed:
        counted(seconds / 60);
        break;
    case DateForm::SecondsElapsed:
        counted(seconds);
        break;
    default:
        out = twoDigits(out, int(seconds / 60 % 60));
        *out++ = ':';
        out = twoDigits(out, int(seconds % 60));
        if (form == DateForm::MinutesSecondsTenths) {
            *out++ = '.';
            *out++ = char('0' + tenths % 10);
        }
    }
    return QString::fromLatin1(text, out - text);
}

namespace {

    // The spreadsheet program's own formats by number, where a file names one without its code.
    DateForm builtInDateForm(int numFmtId)
    {
        switch (numFmtId) {
        case 14:
        case 15:
        case 16:
        case 17:
        case 30:
        // The Chinese versions' year and month, or month and day, keep the one form: a text
        // without its year or day is no date the order import could store.
        case 27:
        case 28:
        case 29:
        case 36:
        case 50:
        case 51:
        case 52:
        case 53:
        case 54:
        case 57:
        case 58:
            return DateForm::Date;
        case 18:
            return DateForm::TwelveHourMinutes;
        case 19:
            return DateForm::TwelveHourSeconds;
        case 20:
            return DateForm::HoursMinutesOfDay;
        case 21:
            return DateForm::TimeOfDayUnpadded;
        case 22:
            return DateForm::DateMinutes;
        // The Chinese versions' own.
        case 31:
            return DateForm::ChineseDate;
        case 32:
            return DateForm::ChineseHoursMinutes;
        case 33:
            return DateForm::ChineseTime;
        case 34:
        case 55:
            return DateForm::ChineseTwelveHourMinutes;
        case 35:
        case 56:
            return DateForm::ChineseTwelveHourTime;
        case 45:
            return DateForm::MinutesSeconds;
        case 46:
            return DateForm::Duration;
        case 47:
            return DateForm::MinutesSecondsTenths;
        default:
            return DateForm::None;
        }
    }

} // namespace

DateForm dateForm(int numFmtId, const QString& formatCode)
{
    // A file may give a number a code of its own, even one the spreadsheet program keeps for a
    // date (Gnumeric numbers its own formats from 50 on): the code decides.
    if (formatCode.isEmpty())
        return builtInDateForm(numFmtId);
    if (const std::optional<CodeLaidOut> laidOut = laidOutCode(formatCode)) {
        const std::span<const LaidOutCode> known = laidOut->japanese ? std::span<const LaidOutCode>(JapaneseEraCodes)
                                                                     : std::span<const LaidOutCode>(LaidOutCodes);
        for (const LaidOutCode& code : known) {
            if (laidOut->code == QStringView(code.code))
                return code.form;
        }
    }
    // Only the first section decides (positive numbers); skip quoted text, escaped and
    // repeated characters and bracketed codes such as [Red] or [$-804]; a text placeholder
    // ends what counts.
    bool date = false, hours = false, hoursPadded = false, seconds = false, month = false, twelveHour = false;
    int fraction = 0; // the digits of a second shown after its point
    char16_t elapsed = 0; // the unit a bracket counts on in: h, m or s
    const auto form = [&] {
        if (date) {
            constexpr DateForm ByFraction[]
                = { DateForm::Date, DateForm::DateTenths, DateForm::DateHundredths, DateForm::DateMilliseconds };
            // Hours without seconds show no seconds.
            return fraction == 0 && hours && !seconds ? DateForm::DateMinutes : ByFraction[std::min(fraction, 3)];
        }
        switch (elapsed) {
        case u'h': {
            // An m after the hours counts minutes.
            constexpr DateForm ByFraction[] = { DateForm::Duration, DateForm::DurationTenths,
                DateForm::DurationHundredths, DateForm::DurationThousandths };
            return seconds ? ByFraction[std::min(fraction, 3)]
                : month    ? DateForm::HoursMinutesElapsed
                           : DateForm::HoursElapsed;
        }
        case u'm':
            return seconds ? DateForm::MinutesElapsed : DateForm::MinutesAloneElapsed;
        case u's':
            return DateForm::SecondsElapsed;
        default:
            break;
        }
        if (seconds && month && !hours)
            return fraction > 0 ? DateForm::MinutesSecondsTenths : DateForm::MinutesSeconds;
        if (twelveHour && (hours || seconds))
            return DateForm::TimeOfDay;
        // Hours without seconds show no seconds; an m after them is the minutes.
        if (hours && !seconds && month)
            return hoursPadded ? DateForm::HoursMinutesOfDayPadded : DateForm::HoursMinutesOfDay;
        if (hours && !seconds)
            return hoursPadded ? DateForm::HourOfDayPadded : DateForm::HourOfDay;
        if (hours || seconds) {
            constexpr DateForm ByFraction[] = { DateForm::TimeOfDay, DateForm::TimeOfDayTenths,
                DateForm::TimeOfDayHundredths, DateForm::TimeOfDayThousandths };
            return ByFraction[std::min(fraction, 3)];
        }
        return month ? DateForm::Date : DateForm::None;
    };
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
        case '@':
            return form();
        case '[': {
            const qsizetype close = formatCode.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                return form();
            const QString code = formatCode.mid(i + 1, close - i - 1).toLower();
            if (!code.isEmpty()
                && (code.at(0) == QLatin1Char('h') || code.at(0) == QLatin1Char('m') || code.at(0) == QLatin1Char('s'))
                && code.count(code.at(0)) == code.size() && !elapsed)
                elapsed = code.at(0).unicode();
            i = close;
            break;
        }
        default:
            switch (ch.toLower().unicode()) {
            case u'y':
            case u'd':
                date = true;
                break;
            case u'h':
                hoursPadded = hoursPadded || (i + 1 < formatCode.size() && formatCode.at(i + 1).toLower() == u'h');
                hours = true;
                break;
            case u's':
                seconds = true;
                break;
            case u'.':
                if (seconds) {
                    qsizetype zeros = 0;
                    while (i + 1 + zeros < formatCode.size() && formatCode.at(i + 1 + zeros) == QLatin1Char('0'))
                        ++zeros;
                    fraction = std::max(fraction, int(std::min<qsizetype>(zeros, 3)));
                }
                break;
            case u'a':
            case u'上':
                // The 12-hour marks, whose letters are no month.
                if (formatCode.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0
                    || formatCode.mid(i, 5) == QStringLiteral("上午/下午")) {
                    twelveHour = true;
                    i += 4;
                } else if (formatCode.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
                    twelveHour = true;
                    i += 2;
                }
                break;
            case u'm':
                month = true;
                break;
            default:
                break;
            }
        }
    }
    return form();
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
    // A time without a date, which ISO 8601 may start with its T ("T10:11:12").
    const QTime time = QTime::fromString(iso.startsWith(u'T') ? iso.mid(1) : iso, Qt::ISODateWithMs);
    if (time.isValid())
        return time.toString(QStringLiteral("HH:mm:ss"));
    return iso;
}

QString formattedNumberText(double number, DateForm form, bool date1904)
{
    if (form == DateForm::None || !isDateSerialShown(number, date1904))
        return generalNumberText(number);
    if (form == DateForm::Date || form == DateForm::DateMilliseconds)
        return dateSerialText(number, date1904, form == DateForm::DateMilliseconds);
    return clockText(number, form, date1904);
}

std::optional<double> dateTextSerial(const QString& text, bool date1904)
{
    static const QRegularExpression Day(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2}))"));
    static const QRegularExpression Clock(QStringLiteral(R"(^(\d{1,9}):(\d{2})(?::(\d{2}(?:\.\d+)?))?$)"));
    double serial = 0;
    QString time = text;
    if (const QRegularExpressionMatch day = Day.match(text); day.hasMatch()) {
        const QDate date(day.captured(1).toInt(), day.captured(2).toInt(), day.captured(3).toInt());
        if (!date.isValid())
            return std::nullopt;
        // The spreadsheet program's 1900 count holds a 29 February 1900, so a day before March
        // is one less than its distance from 1899-12-30.
        const QDate origin = date1904  ? QDate(1904, 1, 1)
            : date < QDate(1900, 3, 1) ? QDate(1899, 12, 31)
                                       : QDate(1899, 12, 30);
        serial = double(origin.daysTo(date));
        time = text.mid(day.capturedEnd());
        if (time.isEmpty())
            return serial;
        if (time.front() != u' ' && time.front() != u'T')
            return std::nullopt;
        time.remove(0, 1);
    } else if (text.startsWith(u'T')) {
        time.remove(0, 1);
    }
    const QRegularExpressionMatch clock = Clock.match(time);
    if (!clock.hasMatch())
        return std::nullopt;
    const double seconds
        = clock.captured(1).toDouble() * 3600 + clock.captured(2).toDouble() * 60 + clock.captured(3).toDouble();
    return serial + seconds / 86400;
}

} // namespace office::detail
