#pragma once

// How cell values become the text the imports see. One place, so that .xlsx, .xls and .csv
// agree: numbers as a spreadsheet's General format shows them, dates as yyyy-MM-dd (with
// " HH:mm:ss" when the value carries a time of day, "HH:mm:ss" alone for a pure time).

#include <QString>
#include <optional>

namespace office::detail {

// Up to 15 significant digits, no trailing zeros, no ".0" on whole numbers; plain digits for
// 1E-5 <= |value| < 1E15, otherwise Excel's exponent form ("1.23456789012346E+17", "1E-06").
QString generalNumberText(double value);

// Whether a date serial of the 1900 date system (or the 1904 one), rounded to the second as it is
// shown, lies in the years a spreadsheet shows as dates: 1900 (1904) to 9999. Past them a
// spreadsheet shows no date, and neither does this program: the cell shows its number.
bool isDateSerialShown(double serial, bool date1904);

// A date serial of the 1900 date system (or the 1904 one) as text; outside the years a
// spreadsheet shows (isDateSerialShown), the number as generalNumberText shows it. `milliseconds`:
// its time to the thousandth, always shown ("2026-12-12 13:01:00.123").
QString dateSerialText(double serial, bool date1904, bool milliseconds = false);

// What a number format makes of its value. Dates show in the program's one form (yyyy-MM-dd, with
// the time units their codes show: HH:mm, HH:mm:ss or its fractions), which the order import reads
// and stores (so a date to the minute keeps the seconds its value holds);
// times of day, clocks that count time on or show no hours, 12-hour clocks and Chinese dates and
// times show as their codes lay them out, as a spreadsheet shows them in the shop's Chinese locale.
enum class DateForm : quint8 {
    None, // a number
    Date, // a date, maybe with its time of day
    DateMilliseconds, // a date with its time to the thousandth (yyyy-mm-dd hh:mm:ss.000)
    TimeOfDay, // the time of day alone, whatever the date (h:mm:ss)
    TimeOfDayTenths, // the same to the tenth of a second (hh:mm:ss.0)
    TimeOfDayHundredths, // hh:mm:ss.00
    TimeOfDayThousandths, // hh:mm:ss.000
    HourOfDay, // h: the hour of the day alone
    HourOfDayPadded, // hh: the same in two digits
    HoursMinutesOfDay, // h:mm: the hour and minute of the day, the seconds not shown
    HoursMinutesOfDayPadded, // hh:mm
    Duration, // hours past 24 counted on ([h]:mm:ss)
    HoursMinutesElapsed, // [h]:mm: hours counted on, the seconds not shown
    HoursElapsed, // [h]: the hours counted on alone
    MinutesElapsed, // [mm]:ss: minutes past 60 counted on
    MinutesAloneElapsed, // [mm]: the minutes counted on alone
    SecondsElapsed, // [ss]: the seconds of the whole value
    MinutesSeconds, // mm:ss: the minutes and seconds of the time of day
    MinutesSecondsTenths, // mm:ss.0: the same with tenths of a second
    DateMinutes, // a date with its hour and minute (yyyy-mm-dd hh:mm); seconds the value holds kept
    DateTenths, // a date with its time to the tenth of a second (yyyy-mm-dd hh:mm:ss.0)
    DateHundredths, // yyyy-mm-dd hh:mm:ss.00
    // Codes shown as they lay their value out (laidOutCode() names each one's code): a time of day
    // whose hour is not padded, on a 12-hour clock, or in Chinese words; Chinese dates.
    TimeOfDayUnpadded, // h:mm:ss
    TimeOfDayUnpaddedTenths, // h:mm:ss.0
    TimeOfDayUnpaddedHundredths, // h:mm:ss.00
    TimeOfDayUnpaddedThousandths, // h:mm:ss.000
    TwelveHourMinutes, // h:mm AM/PM
    TwelveHourSeconds, // h:mm:ss AM/PM
    TwelveHourMinutesPadded, // hh:mm AM/PM
    TwelveHourSecondsPadded, // hh:mm:ss AM/PM
    MarkFirstMinutes, // AM/PM h:mm
    MarkFirstSeconds, // AM/PM h:mm:ss
    TwelveHourMinutesLetter, // h:mm a/p
    TwelveHourSecondsLetter, // h:mm:ss a/p
    ChineseHoursMinutes, // h"时"mm"分"
    ChineseTime, // h"时"mm"分"ss"秒"
    ChineseTwelveHourMinutes, // 上午/下午h"时"mm"分"
    ChineseTwelveHourTime, // 上午/下午h"时"mm"分"ss"秒"
    ChineseMarkFirstMinutes, // 上午/下午h:mm
    ChineseMarkFirstSeconds, // 上午/下午h:mm:ss
    ChineseDate, // yyyy"年"m"月"d"日"
    MinutesSecondsHundredths, // mm:ss.00
    MinutesSecondsThousandths, // mm:ss.000
    ChineseWeekday, // aaa: the day of the week as one Chinese character (六)
    ChineseWeekdayLong, // aaaa: the same as its whole name (星期六)
    // Hours past 24 counted on, with the fraction of a second its code shows ([h]:mm:ss.00).
    DurationTenths,
    DurationHundredths,
    DurationThousandths,
    // The Japanese calendar's era, where the code is in Japanese ([$-411]): the year of the era (e,
    // ee in two digits) and its name (g its letter, gg its first character, ggg its whole name).
    JapaneseEraYear, // e
    JapaneseEraYearPadded, // ee
    JapaneseEraLetter, // g: M, T, S, H, R
    JapaneseEraCharacter, // gg: 明, 大, 昭, 平, 令
    JapaneseEraName, // ggg: 明治, 大正, 昭和, 平成, 令和
    JapaneseEraNameYear, // ggge
    JapaneseEraNameYearMark, // ggge"年"
};

// A format by its code where the file gives one, whatever its number. A code that is one of the
// laid-out forms (h:mm:ss, h:mm AM/PM, h"时"mm"分", 上午/下午h"时"mm"分", yyyy"年"m"月"d"日" and their
// kin, marks in any case, quotes or escapes as written, a Chinese locale's [$-804] allowed) is that
// form. Otherwise by the code's first section outside quotes, escapes and brackets: y or d a date
// (hours without seconds to the minute, its value's seconds kept, s followed by .0, .00 or .000 to its fraction), else
// h or s a time of day (m and s without h minutes and seconds; h without s the hour, with m its minutes; s followed by
// .0, .00 or .000 its fractions), else m a date (months); a bracketed [h], [m] or [s] a clock that counts on. Any other
// 12-hour code (another language's marks, a system form) is a time of day in the program's one form, and so are numbers
// in Chinese words ([DBNum1]). An empty code is none: the number then names one of the spreadsheet program's built-in
// formats as its Chinese versions have them (dates 14-17, 27-30, 36, 50-54, 57-58; 22 to the minute; 31 a Chinese
// date; 18, 19 12-hour clocks, 21 h:mm:ss, 32-35, 55-56 Chinese times; h:mm 20; mm:ss 45, [h]:mm:ss 46, mm:ss.0 47),
// every other number a number. The day of the week in Chinese (aaa, aaaa) shows as the shop's
// Chinese locale shows it. A code in Japanese ([$-411], any region) that shows the era and its year
// alone (e, ee, g, gg, ggg, ggge, ggge"年") shows them as the spreadsheet program does; with a day,
// month or year of its own it is a date in the one form.
DateForm dateForm(int numFmtId, const QString& formatCode);
// Whether a number format shows its value as a date or time.
inline bool isDateFormat(int numFmtId, const QString& formatCode)
{
    return dateForm(numFmtId, formatCode) != DateForm::None;
}

// A serial as a time of day ("HH:mm:ss") or a duration in hours, minutes and seconds
// ("255:10:10"), each rounded to the second; the number as generalNumberText shows it where no
// date of the 1900 system would show.
QString timeOfDayText(double serial);
QString durationText(double serial);
// A serial as its form shows it: rounded to the second (to the fraction its code shows), a unit not
// shown cut off, not rounded ("[h]:mm" and "h:mm" show 1:05:59 as "1:05"), as a spreadsheet does;
// the number where no date of the date system would show.
QString clockText(double serial, DateForm form, bool date1904 = false);

// "2026-12-12T10:11:12" (the ISO form of a t="d" cell) in the same display as a serial.
QString isoDateText(const QString& iso);

// A number as a cell of number format `form` shows it, where `form` shows a date or time and the
// number lies in the years a spreadsheet shows (isDateSerialShown); else the number as
// generalNumberText shows it.
QString formattedNumberText(double number, DateForm form, bool date1904 = false);

// The serial of the 1900 date system (or the 1904 one) a date or time shows as, in the program's
// display ("2026-12-12", "2026-12-12 10:11:12", "10:11:12", a duration "255:10:10", to the
// fraction of a second it shows) or in ISO form ("2026-12-12T10:11:12"); a time alone is that
// fraction of a day. A day before 1 March 1900 counts as the spreadsheet program counts it, from
// 1900-01-01 as day 1. Nothing for a text that is none of these.
std::optional<double> dateTextSerial(const QString& text, bool date1904 = false);

} // namespace office::detail
