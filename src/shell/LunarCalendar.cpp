#include "shell/LunarCalendar.h"

#include <array>
#include <cstdint>

namespace shell {

namespace {

    // One entry per lunar year from 1921. A year of 12 months is a number below 4095 whose bits 11
    // down to 0 stand for months 1 to 12, a set bit for a month of 30 days, a clear one for 29.
    // A year of 13 months holds its 13 month bits in bits 12 down to 0, in calendar order, and the
    // number of the month the leap month follows from bit 16 up.
    // The years after 2020 come from an astronomical computation of new moons and solar terms
    // for the meridian of Beijing; the tests compare every day of the table with such a computation.
    constexpr int FirstLunarYear = 1921;
    constexpr std::array<std::int32_t, 180> LunarYearData = {
        2635, 333387, 1701, 1748, 267701, 694, 2391, 133423, 1175, 396438, // 1921-1930
        3402, 3749, 331177, 1453, 694, 201326, 2350, 465197, 3221, 3402, // 1931-1940
        400202, 2901, 1386, 267611, 605, 2349, 137515, 2709, 464533, 1738, // 1941-1950
        2901, 330421, 1242, 2651, 199255, 1323, 529706, 3733, 1706, 398762, // 1951-1960
        2741, 1206, 267438, 2647, 1318, 204070, 3477, 461653, 1386, 2413, // 1961-1970
        330077, 1197, 2637, 268877, 3365, 531109, 2900, 2922, 398042, 2395, // 1971-1980
        1179, 267415, 2635, 661067, 1701, 1748, 398772, 2742, 2391, 330031, // 1981-1990
        1175, 1611, 200010, 3749, 527717, 1452, 2742, 332397, 2350, 3222, // 1991-2000
        268949, 3402, 3493, 133973, 1386, 464219, 605, 2349, 334123, 2709, // 2001-2010
        2890, 267946, 2773, 592565, 1210, 2651, 395863, 1323, 2707, 265877, // 2011-2020
        1706, 2773, 133557, 1206, 398510, 2638, 3366, 335142, 3411, 1450, // 2021-2030
        200042, 2413, 723293, 1197, 2637, 399947, 3365, 3410, 334676, 2906, // 2031-2040
        1389, 133467, 1179, 464023, 2635, 2725, 333477, 1746, 2778, 199350, // 2041-2050
        2359, 526639, 1175, 1611, 396618, 3749, 1714, 267628, 2734, 2350, // 2051-2060
        203054, 3222, 465557, 3402, 3493, 330581, 1386, 2669, 264797, 1325, // 2061-2070
        529707, 2709, 2890, 399018, 2773, 1370, 267450, 2651, 1323, 202023, // 2071-2080
        1683, 462419, 1706, 2773, 330165, 1206, 2647, 264782, 3350, 531750, // 2081-2090
        3410, 3498, 396650, 1389, 1198, 267421, 2605, 3349, 138021, 3410, // 2091-2100
    };

    // The test is against 4095, not 4096: every 13-month entry is 65536 or more.
    constexpr bool hasLeapMonth(std::int32_t entry) { return entry >= 4095; }
    constexpr int monthCount(std::int32_t entry) { return hasLeapMonth(entry) ? 13 : 12; }
    constexpr int leapAfter(std::int32_t entry) { return hasLeapMonth(entry) ? entry / 65536 : 0; }

    // Length of the month at `position` (1 for the first month of the year).
    constexpr int monthLength(std::int32_t entry, int position)
    {
        const int bit = monthCount(entry) - position;
        return 29 + ((entry >> bit) & 1);
    }

    constexpr int yearLength(std::int32_t entry)
    {
        int days = 0;
        for (int position = 1; position <= monthCount(entry); ++position)
            days += monthLength(entry, position);
        return days;
    }

    // Days from the first day of lunar year 1921 to the first day of each lunar year; the last
    // element is the length of the whole table.
    constexpr std::array<int, LunarYearData.size() + 1> yearStarts()
    {
        std::array<int, LunarYearData.size() + 1> starts {};
        for (std::size_t i = 0; i < LunarYearData.size(); ++i)
            starts[i + 1] = starts[i] + yearLength(LunarYearData[i]);
        return starts;
    }
    constexpr auto YearStarts = yearStarts();

    const std::array<const char*, 10> StemNames = { "甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸" };
    const std::array<const char*, 12> BranchNames
        = { "子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥" };
    const std::array<const char*, 12> ZodiacNames
        = { "鼠", "牛", "虎", "兔", "龙", "蛇", "马", "羊", "猴", "鸡", "狗", "猪" };
    const std::array<const char*, 12> LunarMonthNames
        = { "正", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "腊" };

    QString lunarDayName(int day)
    {
        static const std::array<const char*, 10> digits = { "", "一", "二", "三", "四", "五", "六", "七", "八", "九" };
        if (day <= 10)
            return QStringLiteral("初") + (day == 10 ? QStringLiteral("十") : QString::fromUtf8(digits[day]));
        if (day < 20)
            return QStringLiteral("十") + QString::fromUtf8(digits[day - 10]);
        if (day == 20)
            return QStringLiteral("二十");
        if (day < 30)
            return QStringLiteral("廿") + QString::fromUtf8(digits[day - 20]);
        return QStringLiteral("三十");
    }

} // namespace

QDate firstLunarTableDate() { return QDate(FirstLunarYear, 2, 8); }

QDate lastLunarTableDate() { return firstLunarTableDate().addDays(YearStarts.back() - 1); }

std::optional<LunarDay> lunarDayOf(const QDate& date)
{
    if (!date.isValid())
        return std::nullopt;
    // Counted through the Julian day rather than by four-year leap rules, so 2100 (no leap year)
    // comes out right.
    const qint64 offset = date.toJulianDay() - firstLunarTableDate().toJulianDay();
    if (offset < 0 || offset >= YearStarts.back())
        return std::nullopt;

    std::size_t i = 0;
    while (YearStarts[i + 1] <= offset)
        ++i;
    const std::int32_t entry = LunarYearData[i];
    int remaining = static_cast<int>(offset - YearStarts[i]);
    int position = 1;
    while (remaining >= monthLength(entry, position)) {
        remaining -= monthLength(entry, position);
        ++position;
    }

    LunarDay result;
    result.year = FirstLunarYear + static_cast<int>(i);
    result.day = remaining + 1;
    const int leap = leapAfter(entry);
    if (leap > 0 && position == leap + 1) {
        result.month = leap;
        result.leapMonth = true;
    } else {
        result.month = (leap > 0 && position > leap + 1) ? position - 1 : position;
    }
    return result;
}

QString LunarDateText(const QDate& date)
{
    const std::optional<LunarDay> lunar = lunarDayOf(date);
    if (!lunar)
        return LunarOutOfRangeText;
    const int cycle = (lunar->year - 4) % 60;
    return QString::fromUtf8(StemNames[cycle % 10]) + QString::fromUtf8(BranchNames[cycle % 12]) + QStringLiteral("年(")
        + QString::fromUtf8(ZodiacNames[cycle % 12]) + QStringLiteral(") ")
        + (lunar->leapMonth ? QStringLiteral("闰") : QString()) + QString::fromUtf8(LunarMonthNames[lunar->month - 1])
        + QStringLiteral("月") + lunarDayName(lunar->day);
}

QString LunarDateText(const QDateTime& dateTime) { return LunarDateText(dateTime.date()); }

} // namespace shell
