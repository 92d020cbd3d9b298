// The lunar calendar: known dates, day thirty, year names, every day against an astronomical computation.
#include "shell/LunarCalendar.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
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
    // Months that some published tables start a day early or late: a new moon just after midnight
    // in Beijing time (1933, 1978), or in the evening (1954, 1956, 2060).
    { QDate(1933, 7, 22), "癸酉年(鸡) 闰五月三十" },
    { QDate(1933, 7, 23), "癸酉年(鸡) 六月初一" },
    { QDate(1954, 11, 25), "甲午年(马) 十一月初一" },
    { QDate(1956, 12, 2), "丙申年(猴) 十一月初一" },
    { QDate(1978, 9, 2), "戊午年(马) 七月三十" },
    { QDate(1978, 9, 3), "戊午年(马) 八月初一" },
    { QDate(2060, 4, 30), "庚辰年(龙) 四月初一" },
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

// The lunar date of every day from `first` to `last`, computed astronomically by lunar-javascript
// (new moons and solar terms), one "yyyy-mm-dd year month day" line per day, a leap month as the
// negative number of the month it follows. The build installs the package beside the tests.
QStringList referenceLunarDays(const QDate& first, const QDate& last)
{
    QProcess node;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NODE_PATH"), QStringLiteral(QV_NODE_MODULES));
    node.setProcessEnvironment(environment);
    node.start(QStringLiteral(QV_NODE),
        { QStringLiteral(QV_LUNAR_REFERENCE_SCRIPT), first.toString(Qt::ISODate), last.toString(Qt::ISODate) });
    if (!node.waitForFinished(120000) || node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0) {
        ADD_FAILURE() << "the lunar reference did not run (" << QV_NODE_MODULES
                      << " must hold lunar-javascript): " << node.errorString().toStdString() << "\n"
                      << node.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(node.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::string describe(const LunarDay& day)
{
    return std::to_string(day.year) + (day.leapMonth ? "-leap " : "-") + std::to_string(day.month) + "-"
        + std::to_string(day.day);
}

TEST(LunarCalendarTest, EveryDayAgreesWithAnAstronomicalComputation)
{
    const QDate first(1921, 2, 8);
    const QDate last(2100, 12, 31);
    const QStringList reference = referenceLunarDays(first, last);
    ASSERT_EQ(reference.size(), first.daysTo(last) + 1);

    int mismatches = 0;
    QDate date = first;
    for (const QString& line : reference) {
        const QStringList fields = line.split(QLatin1Char(' '));
        ASSERT_EQ(fields.size(), 4) << line.toStdString();
        ASSERT_EQ(fields[0], date.toString(Qt::ISODate)) << "the reference skipped a day";
        LunarDay expected;
        expected.year = fields[1].toInt();
        expected.month = std::abs(fields[2].toInt());
        expected.leapMonth = fields[2].toInt() < 0;
        expected.day = fields[3].toInt();
        const std::optional<LunarDay> actual = shell::lunarDayOf(date);
        if (!actual || *actual != expected) {
            if (++mismatches <= 20)
                ADD_FAILURE() << date.toString(Qt::ISODate).toStdString() << ": reference " << describe(expected)
                              << ", table " << (actual ? describe(*actual) : std::string("none"));
        }
        date = date.addDays(1);
    }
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
