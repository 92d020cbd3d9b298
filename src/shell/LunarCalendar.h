#pragma once

// The Chinese lunar calendar of the calendar window: a Gregorian date turned into its lunar year,
// month and day, from a built-in table of the lunar years 1921 to 2100. Pure functions, no state.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace shell {

// A day of the lunar calendar. `month` is 1 (正月) to 12 (腊月); a leap month carries the number
// of the month it follows and `leapMonth` set.
struct LunarDay {
    int year = 0;
    int month = 0;
    bool leapMonth = false;
    int day = 0;

    bool operator==(const LunarDay&) const = default;
};

// The first and last Gregorian days the table covers: the first day of lunar year 1921 and the
// last day of lunar year 2100.
QDate firstLunarTableDate();
QDate lastLunarTableDate();

// The lunar day of a Gregorian date; nothing for an invalid date or one the table does not cover.
std::optional<LunarDay> lunarDayOf(const QDate& date);

// The lunar text the calendar window shows, e.g. "辛卯年(兔) 八月初七" or "庚子年(鼠) 闰四月初一".
// A date the table does not cover gives LunarOutOfRangeText.
QString LunarDateText(const QDate& date);
// Only the date counts; the time of day is ignored.
QString LunarDateText(const QDateTime& dateTime);

// What stands in place of the lunar text outside the table.
inline const QString LunarOutOfRangeText = QStringLiteral("超出农历表范围(1921-2100)");

} // namespace shell
