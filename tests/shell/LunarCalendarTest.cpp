// The reference implementation is a GLib library; its header comes before Qt's.
#include <lunar-date/lunar-date.h>

#include "shell/LunarCalendar.h"

#include <gtest/gtest.h>

using shell::LunarDateText;
using shell::LunarDay;

namespace {

struct LunarCase {
    QDate date;
    const char* text;
};

const LunarCase WorkedExamples[] = {
    { QDate(2011, 9, 4), "辛卯年(兔) 八月初七" },
    { QDate(1921, 2, 8), "辛酉年(鸡) 正月初一" },
    { QDate(2021, 2, 11), "庚子年(鼠) 腊月三十" },
    { QDate(2011, 2, 3), "辛卯年(兔) 正月初一" },
    { QDate(2012, 1, 22), "辛卯年(兔) 腊月廿九" },
    { QDate(2020, 5, 23), "庚子年(鼠) 闰四月初一" },
    { QDate(2020, 6, 21), "庚子年(鼠) 五月初一" },
    { QDate(2009, 6, 23), "己丑年(牛) 闰五月初一" },
    { QDate(2000, 2, 29), "庚辰年(龙) 正月廿五" },
    { QDate(2000, 3, 1), "庚辰年(龙) 正月廿六" },
    { QDate(1999, 12, 31), "己卯年(兔) 十一月廿四" },
    // Day names 10, 20 and 30 of the same month (2011-09-04 is day 7 of month 8).
    { QDate(2011, 9, 7), "辛卯年(兔) 八月初十" },
    { QDate(2011, 9, 17), "辛卯年(兔) 八月二十" },
    // Up to the end of lunar year 2100; 2100 has no 29 February.
    { QDate(2021, 2, 12), "辛丑年(牛) 正月初一" },
    { QDate(2026, 12, 12), "丙午年(马) 十一月初四" },
    { QDate(2100, 2, 28), "庚申年(猴) 正月二十" },
    { QDate(2100, 3, 1), "庚申年(猴) 正月廿一" },
    { QDate(2101, 1, 28), "庚申年(猴) 腊月廿九" },
};

TEST(LunarCalendarTest, KnownDatesGiveTheirLunarText)
{
    for (const LunarCase& c : WorkedExamples)
        EXPECT_EQ(LunarDateText(c.date), QString::fromUtf8(c.text)) << c.date.toString(Qt::ISODate).toStdString();
}

TEST(LunarCalendarTest, DayThirtyOfAMonthIsNamedSanShi)
{
    // The first month of 1921 has 30 days: its last day is 1921-03-09.
    EXPECT_EQ(LunarDateText(QDate(1921, 3, 9)), QStringLiteral("辛酉年(鸡) 正月三十"));
}

TEST(LunarCalendarTest, OnlyTheDateCounts)
{
    const QDate date(2011, 9, 4);
    EXPECT_EQ(LunarDateText(QDateTime(date, QTime(23, 59, 59))), LunarDateText(QDateTime(date, QTime(0, 0))));
    EXPECT_EQ(LunarDateText(QDateTime(date, QTime(13, 5))), QStringLiteral("辛卯年(兔) 八月初七"));
}

TEST(LunarCalendarTest, DatesOutsideTheTableGiveANote)
{
    EXPECT_EQ(shell::firstLunarTableDate(), QDate(1921, 2, 8));
    EXPECT_EQ(shell::lastLunarTableDate(), QDate(2101, 1, 28));
    for (const QDate& date :
        { QDate(1921, 2, 7), QDate(1900, 1, 1), QDate(2101, 1, 29), QDate(9999, 12, 31), QDate() }) {
        EXPECT_FALSE(shell::lunarDayOf(date).has_value()) << date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(LunarDateText(date), shell::LunarOutOfRangeText);
    }
}

// The lunar day the reference library gives for a Gregorian day.
LunarDay referenceLunarDay(LunarDate* reference, const QDate& date)
{
    GError* error = nullptr;
    lunar_date_set_solar_date(reference, static_cast<GDateYear>(date.year()), static_cast<GDateMonth>(date.month()),
        static_cast<GDateDay>(date.day()), 0, &error);
    if (error) {
        ADD_FAILURE() << "reference refused " << date.toString(Qt::ISODate).toStdString() << ": " << error->message;
        g_error_free(error);
        return {};
    }
    // "%(yue)" marks a leap month with a leading "*".
    gchar* text = lunar_date_strftime(reference, "%(nian)|%(yue)|%(ri)");
    const QStringList parts = QString::fromUtf8(text).split(QLatin1Char('|'));
    g_free(text);
    if (parts.size() != 3) {
        ADD_FAILURE() << "reference gave no lunar date for " << date.toString(Qt::ISODate).toStdString();
        return {};
    }
    LunarDay day;
    day.year = parts.value(0).toInt();
    day.leapMonth = parts.value(1).startsWith(QLatin1Char('*'));
    day.month = QString(parts.value(1)).remove(QLatin1Char('*')).toInt();
    day.day = parts.value(2).toInt();
    return day;
}

TEST(LunarCalendarTest, EveryDayAgreesWithTheReferenceLibrary)
{
    LunarDate* reference = lunar_date_new();
    int mismatches = 0;
    for (QDate date(1921, 2, 8); date <= QDate(2100, 12, 31) && mismatches < 10; date = date.addDays(1)) {
        const LunarDay expected = referenceLunarDay(reference, date);
        const std::optional<LunarDay> actual = shell::lunarDayOf(date);
        if (!actual || *actual != expected) {
            ++mismatches;
            ADD_FAILURE() << date.toString(Qt::ISODate).toStdString() << ": reference " << expected.year << "-"
                          << (expected.leapMonth ? "leap " : "") << expected.month << "-" << expected.day;
        }
    }
    lunar_date_free(reference);
    EXPECT_EQ(mismatches, 0);
}

TEST(LunarCalendarTest, YearNamesFollowTheSixtyYearCycle)
{
    const LunarCase yearStarts[] = {
        { QDate(1924, 2, 5), "甲子年(鼠) 正月初一" },
        { QDate(1984, 2, 2), "甲子年(鼠) 正月初一" },
        { QDate(2044, 1, 30), "甲子年(鼠) 正月初一" },
        { QDate(2043, 2, 10), "癸亥年(猪) 正月初一" },
    };
    for (const LunarCase& c : yearStarts)
        EXPECT_EQ(LunarDateText(c.date), QString::fromUtf8(c.text)) << c.date.toString(Qt::ISODate).toStdString();
}

} // namespace
