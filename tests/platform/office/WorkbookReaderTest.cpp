// Reading workbooks: cell texts as a spreadsheet shows them, dates, xlsx from other writers, csv encodings.
#include "OfficeTestFiles.h"
#include "platform/office/CellText.h"
#include "platform/office/MemoryWorkbook.h"
#include "platform/office/Workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <xlsxwriter.h>

using office::CellKind;
using office::Workbook;
using office::WorkbookError;

namespace {

struct CellCase {
    int row;
    int column;
    const char* text;
    CellKind kind;
};

void expectCells(const office::Sheet& sheet, const std::vector<CellCase>& cases)
{
    for (const CellCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1%2").arg(office::columnLetters(c.column)).arg(c.row).toStdString());
        EXPECT_EQ(sheet.cellText(c.row, c.column), QString::fromUtf8(c.text));
        EXPECT_EQ(sheet.cellKind(c.row, c.column), c.kind);
    }
}

void expectRange(const office::CellRange& range, int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    EXPECT_EQ(range.firstRow, firstRow);
    EXPECT_EQ(range.firstColumn, firstColumn);
    EXPECT_EQ(range.lastRow, lastRow);
    EXPECT_EQ(range.lastColumn, lastColumn);
}

class WorkbookReaderTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

} // namespace

TEST(WorkbookCellTextTest, GeneralNumbersShowAsASpreadsheetShowsThem)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        { 0, "0" },
        { 1, "1" },
        { -1.5, "-1.5" },
        { 12.5, "12.5" },
        { 0.1 + 0.2, "0.3" },
        { 13812345678.0, "13812345678" },
        { 999999999999999.0, "999999999999999" },
        { 123456789012345678.0, "1.23456789012346E+17" },
        { 1e15, "1E+15" },
        { 1234.5678, "1234.5678" },
        { 3.14159265358979, "3.14159265358979" },
        { 0.00001, "0.00001" },
        { 0.0000015, "1.5E-06" },
        { -0.0, "0" },
        { 0.1, "0.1" },
        { -1234.5, "-1234.5" },
        { 123456.789, "123456.789" },
        { 0.000123456789012345678, "0.000123456789012346" },
        { 99999.999999999999, "100000" },
        { 1e100, "1E+100" },
        { -2.5e-10, "-2.5E-10" },
        { 4503599627370497.0, "4.5035996273705E+15" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(office::detail::generalNumberText(c.value), QString::fromLatin1(c.text)) << c.value;
}

// Between 1E-4 and 1E9 a general number is its value rounded to 15 significant digits in plain
// form, trailing zeros dropped: what C's "%.15g" prints there. Short decimals (a sheet's money and
// weights, up to six places), whole numbers and doubles of every digit, signed, each so.
TEST(WorkbookCellTextTest, GeneralNumbersAreTheirFifteenDigitsInPlainForm)
{
    std::mt19937_64 random(58);
    std::uniform_int_distribution<qint64> digits(1, 999999999999999LL);
    std::uniform_int_distribution<int> places(0, 14);
    std::uniform_real_distribution<double> exponent(-4, 9);
    for (int i = 0; i < 200000; ++i) {
        const qint64 whole = digits(random) >> (random() % 50);
        const int shift = places(random);
        const double value = i % 3 == 2 ? std::pow(10.0, exponent(random)) * (i % 2 ? -1 : 1)
                                        : double(i % 2 ? -whole : whole) / std::pow(10.0, shift);
        if (std::fabs(value) < 1e-4 || std::fabs(value) >= 1e9)
            continue;
        ASSERT_EQ(office::detail::generalNumberText(value), QString::asprintf("%.15g", value))
            << QString::asprintf("%.17g", value).toStdString();
    }
}

TEST(WorkbookCellTextTest, DateSerialsShowAsIsoDatesAndTimes)
{
    const struct {
        double serial;
        bool date1904;
        const char* text;
    } cases[] = {
        { 46368, false, "2026-12-12" },
        { 46368.75, false, "2026-12-12 18:00:00" },
        { 46368 + (10 * 3600 + 11 * 60 + 12) / 86400.0, false, "2026-12-12 10:11:12" },
        { 0.5, false, "12:00:00" },
        // Day 0 of the 1900 system, as a spreadsheet shows it under a date format.
        { 0, false, "1900-01-00" },
        { 1, false, "1900-01-01" },
        { 59, false, "1900-02-28" },
        { 60, false, "1900-02-29" },
        { 61, false, "1900-03-01" },
        { 0, true, "1904-01-01" },
        { 1.25, true, "1904-01-02 06:00:00" },
        { 2958465, false, "9999-12-31" },
        { 36526, false, "2000-01-01" },
        { 0.99999999, false, "1900-01-01" },
        // Outside the years a spreadsheet shows as dates, the number; a time of 9999-12-31 that
        // rounds up to the next second is outside too.
        { -1, false, "-1" },
        { 2958466, false, "2958466" },
        { 2958465.99999999, false, "2958465.99999999" },
        { 2958465.99998, false, "9999-12-31 23:59:58" },
        { 2957003, true, "9999-12-31" },
        { 2957004, true, "2957004" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(office::detail::dateSerialText(c.serial, c.date1904), QString::fromLatin1(c.text)) << c.serial;
}

TEST(WorkbookCellTextTest, DateFormatsAreToldFromNumberFormats)
{
    using office::detail::DateForm;
    const struct {
        int id;
        const char* code;
        DateForm form;
    } cases[] = {
        { 0, "", DateForm::None },
        { 14, "", DateForm::Date },
        { 22, "", DateForm::DateMinutes },
        { 30, "", DateForm::Date },
        { 31, "", DateForm::ChineseDate },
        { 58, "", DateForm::Date },
        { 57, "", DateForm::Date },
        { 2, "", DateForm::None },
        { 49, "", DateForm::None },
        { 20, "", DateForm::HoursMinutesOfDay },
        { 18, "", DateForm::TwelveHourMinutes },
        { 21, "", DateForm::TimeOfDayUnpadded },
        { 33, "", DateForm::ChineseTime },
        { 55, "", DateForm::ChineseTwelveHourMinutes },
        { 46, "", DateForm::Duration },
        { 164, "yyyy/m/d", DateForm::Date },
        { 164, "yyyy\"年\"m\"月\"d\"日\"", DateForm::ChineseDate },
        { 164, "[$-804]yyyy\"年\"m\"月\"d\"日\";@", DateForm::ChineseDate },
        // Numbers in Chinese words keep the one form.
        { 164, "[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\"", DateForm::Date },
        // A date shows the time units its code shows.
        { 164, "[$-804]yyyy-mm-dd hh:mm", DateForm::DateMinutes },
        { 164, "yyyy/m/d h:mm AM/PM", DateForm::DateMinutes },
        { 164, "yyyy-mm-dd hh:mm:ss.0", DateForm::DateTenths },
        { 45, "", DateForm::MinutesSeconds },
        { 47, "", DateForm::MinutesSecondsTenths },
        { 164, "[h]:mm", DateForm::HoursMinutesElapsed },
        { 164, "[mm]:ss", DateForm::MinutesElapsed },
        { 164, "[ss]", DateForm::SecondsElapsed },
        { 164, "[h]", DateForm::HoursElapsed },
        { 164, "[mm]", DateForm::MinutesAloneElapsed },
        { 164, "yyyy-mm-dd hh:mm:ss.000", DateForm::DateMilliseconds },
        { 164, "yyyy-mm-dd hh:mm:ss.00", DateForm::DateHundredths },
        // A code the file gives decides over what its number means built in.
        { 14, "0.0", DateForm::None },
        { 50, "0.00000E+00", DateForm::None },
        { 46, "General", DateForm::None },
        { 2, "yyyy-mm-dd", DateForm::Date },
        { 3, "hh:mm:ss", DateForm::TimeOfDay },
        { 164, "[h]:mm:ss;@", DateForm::Duration },
        { 164, "[Red][hh]:mm:ss", DateForm::Duration },
        { 164, "h:mm:ss AM/PM", DateForm::TwelveHourSeconds },
        { 164, "上午/下午h\"时\"mm\"分\"", DateForm::ChineseTwelveHourMinutes },
        { 164, "h\\时mm\\分ss\\秒", DateForm::ChineseTime },
        { 164, "mm:ss", DateForm::MinutesSeconds },
        { 164, "mm:ss.0", DateForm::MinutesSecondsTenths },
        { 164, "mm:ss.000", DateForm::MinutesSecondsThousandths },
        { 164, "[h]:mm:ss.00", DateForm::DurationHundredths },
        // The day of the week in Chinese; its A is no 12-hour mark.
        { 164, "aaa", DateForm::ChineseWeekday },
        { 164, "[$-804]AAAA", DateForm::ChineseWeekdayLong },
        { 164, "h:mm:ss.0", DateForm::TimeOfDayUnpaddedTenths },
        { 164, "h:mm:ss", DateForm::TimeOfDayUnpadded },
        { 164, "hh:mm:ss.00", DateForm::TimeOfDayHundredths },
        { 164, "hh:mm:ss.000", DateForm::TimeOfDayThousandths },
        // Hours without seconds: the hour alone, or with its minutes; doubled, two digits.
        { 164, "h", DateForm::HourOfDay },
        { 164, "HH", DateForm::HourOfDayPadded },
        { 164, "h:mm", DateForm::HoursMinutesOfDay },
        { 164, "[$-804]hh:mm;@", DateForm::HoursMinutesOfDayPadded },
        // A 12-hour clock shows its marks, however the code writes them; the M of its mark is no
        // month. Another language's marks, a system form and a clock of other units keep the one form.
        { 164, "h:mm AM/PM", DateForm::TwelveHourMinutes },
        { 164, "h:mm\\ am/pm;@", DateForm::TwelveHourMinutes },
        { 164, "[$-804]AM/PM h:mm", DateForm::MarkFirstMinutes },
        { 164, "h:mm A/P", DateForm::TwelveHourMinutesLetter },
        { 164, "[$-409]h:mm AM/PM", DateForm::TimeOfDay },
        { 164, "[$-F400]h:mm:ss AM/PM", DateForm::TimeOfDay },
        { 164, "h A/P", DateForm::TimeOfDay },
        // m alone counts months.
        { 164, "mmm", DateForm::Date },
        { 164, "0.00", DateForm::None },
        { 164, "@", DateForm::None },
        { 164, "[Red]0.00", DateForm::None },
        { 164, "\"day \"0", DateForm::None },
        { 164, "#,##0.00_);[Red](#,##0.00)", DateForm::None },
        { 164, "0.00E+00", DateForm::None },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.code);
        EXPECT_EQ(office::detail::dateForm(c.id, QString::fromUtf8(c.code)), c.form);
        EXPECT_EQ(office::detail::isDateFormat(c.id, QString::fromUtf8(c.code)), c.form != DateForm::None);
    }
}

// A time format shows the time of day whatever the date and whichever the date system; a duration
// counts its hours on past 24; each rounded to the second, as a spreadsheet shows them.
TEST(WorkbookCellTextTest, TimesOfDayAndDurationsShowAsASpreadsheetShowsThem)
{
    const struct {
        double serial;
        const char* timeOfDay;
        const char* duration;
    } cases[] = {
        { 10 + (15 * 3600 + 10 * 60 + 10) / 86400.0, "15:10:10", "255:10:10" },
        { 0.5, "12:00:00", "12:00:00" },
        { 0, "00:00:00", "0:00:00" },
        { 46368.75, "18:00:00", "1112850:00:00" },
        // The last half second of a day rounds to the next one.
        { 1.999999, "00:00:00", "48:00:00" },
        { -0.5, "-0.5", "-0.5" },
        { 2958466, "2958466", "2958466" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(office::detail::timeOfDayText(c.serial), QString::fromLatin1(c.timeOfDay));
        EXPECT_EQ(office::detail::durationText(c.serial), QString::fromLatin1(c.duration));
    }
}

// A cell of the ISO date type (t="d") shows its date, its date and time, or its time alone,
// however the time without a date is written.
TEST(WorkbookCellTextTest, IsoDateValuesShowAsDatesAndTimes)
{
    const struct {
        const char* iso;
        const char* text;
    } cases[] = {
        { "2026-12-12T08:30:00", "2026-12-12 08:30:00" },
        { "2026-12-12", "2026-12-12" },
        { "2026-12-12T00:00:00", "2026-12-12" },
        { "10:11:12", "10:11:12" },
        { "T10:11:12", "10:11:12" },
        { "T08:30", "08:30:00" },
        { "T10:11:12.500", "10:11:12" },
        { "tomorrow", "tomorrow" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iso);
        EXPECT_EQ(office::detail::isoDateText(QString::fromLatin1(c.iso)), QString::fromLatin1(c.text));
    }
}

// The clocks that count on past a day or an hour, or show no hours, show as their codes lay them
// out; a unit not shown is cut off, not rounded, as a spreadsheet shows it.
TEST(WorkbookCellTextTest, ClocksShowAsTheirCodesLayThemOut)
{
    using office::detail::DateForm;
    constexpr double Second = 1 / 86400.0;
    const struct {
        double serial;
        DateForm form;
        const char* text;
    } cases[] = {
        { (25 * 3600 + 5 * 60 + 59) * Second, DateForm::HoursMinutesElapsed, "25:05" },
        { (5 * 60) * Second, DateForm::HoursMinutesElapsed, "0:05" },
        { (3600 + 5 * 60 + 10) * Second, DateForm::MinutesElapsed, "65:10" },
        { (5 * 60 + 10) * Second, DateForm::MinutesElapsed, "05:10" },
        { 2 + (3600 + 5 * 60 + 10) * Second, DateForm::MinutesElapsed, "2945:10" },
        { (3600 + 5 * 60 + 10) * Second, DateForm::SecondsElapsed, "3910" },
        { 7 * Second, DateForm::SecondsElapsed, "07" },
        { (25 * 3600 + 5 * 60 + 59) * Second, DateForm::HoursElapsed, "25" },
        { (5 * 60) * Second, DateForm::HoursElapsed, "0" },
        { (25 * 3600 + 60 + 5) * Second, DateForm::MinutesAloneElapsed, "1501" },
        { (5 * 60 + 59) * Second, DateForm::MinutesAloneElapsed, "05" },
        { 3 + (2 * 3600 + 5 * 60 + 10) * Second, DateForm::MinutesSeconds, "05:10" },
        { (2 * 3600 + 5 * 60 + 10.34) * Second, DateForm::MinutesSecondsTenths, "05:10.3" },
        // Rounded to the tenth, the seconds go on to the next minute.
        { (5 * 60 + 59.96) * Second, DateForm::MinutesSecondsTenths, "06:00.0" },
        { 0, DateForm::MinutesSeconds, "00:00" },
        { -0.5, DateForm::MinutesElapsed, "-0.5" },
        { 2958466, DateForm::SecondsElapsed, "2958466" },
        { 10 + (15 * 3600 + 10 * 60 + 10) * Second, DateForm::Duration, "255:10:10" },
        { 10 + (15 * 3600 + 10 * 60 + 10) * Second, DateForm::TimeOfDay, "15:10:10" },
        { 10 + (15 * 3600 + 10 * 60 + 59) * Second, DateForm::HourOfDay, "15" },
        { (9 * 3600 + 10 * 60) * Second, DateForm::HourOfDay, "9" },
        { (9 * 3600 + 10 * 60) * Second, DateForm::HourOfDayPadded, "09" },
        { 10 + (15 * 3600 + 10 * 60 + 59) * Second, DateForm::HoursMinutesOfDay, "15:10" },
        { (9 * 3600 + 5 * 60) * Second, DateForm::HoursMinutesOfDayPadded, "09:05" },
        // Rounded to the second first, as every clock is: the minute shown goes on.
        { (9 * 3600 + 59 * 60 + 59.6) * Second, DateForm::HoursMinutesOfDay, "10:00" },
        { 3 + (9 * 3600 + 5 * 60 + 7.25) * Second, DateForm::TimeOfDayTenths, "09:05:07.3" },
        { (9 * 3600 + 5 * 60 + 7.25) * Second, DateForm::TimeOfDayHundredths, "09:05:07.25" },
        { (9 * 3600 + 5 * 60 + 7.0637) * Second, DateForm::TimeOfDayThousandths, "09:05:07.064" },
        // The last instant of a day rounds to the next day's midnight.
        { 1 - 0.001 * Second, DateForm::TimeOfDayHundredths, "00:00:00.00" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(office::detail::clockText(c.serial, c.form), QString::fromLatin1(c.text));
    }
}

// The codes laid out as written: an hour not padded, a 12-hour clock with the marks the shop's
// Chinese locale shows, Chinese dates and times, a date's time to the minute or the fraction its code
// shows; each in either date system.
TEST(WorkbookCellTextTest, LaidOutCodesShowTheirUnits)
{
    using office::detail::DateForm;
    constexpr double Second = 1 / 86400.0;
    const struct {
        double serial;
        DateForm form;
        bool date1904;
        const char* text;
    } cases[] = {
        { (9 * 3600 + 5 * 60 + 7) * Second, DateForm::TimeOfDayUnpadded, false, "9:05:07" },
        { 3 + (13 * 3600 + 5 * 60 + 7) * Second, DateForm::TimeOfDayUnpadded, false, "13:05:07" },
        { (9 * 3600 + 5 * 60 + 7.256) * Second, DateForm::TimeOfDayUnpaddedHundredths, false, "9:05:07.26" },
        { (9 * 3600 + 59 * 60 + 59.9996) * Second, DateForm::TimeOfDayUnpaddedThousandths, false, "10:00:00.000" },
        // Midnight is twelve in the morning, noon twelve in the afternoon.
        { 46368 + (13 * 3600 + 60 + 59) * Second, DateForm::TwelveHourMinutes, false, "1:01 下午" },
        { (5 * 60 + 7) * Second, DateForm::TwelveHourMinutes, false, "12:05 上午" },
        { (12 * 3600 + 5 * 60 + 7) * Second, DateForm::TwelveHourSeconds, false, "12:05:07 下午" },
        { (9 * 3600 + 5 * 60 + 7) * Second, DateForm::TwelveHourSecondsPadded, true, "09:05:07 上午" },
        { (23 * 3600 + 5 * 60) * Second, DateForm::TwelveHourMinutesPadded, false, "11:05 下午" },
        { (13 * 3600 + 60 + 5) * Second, DateForm::MarkFirstMinutes, false, "下午 1:01" },
        { (13 * 3600 + 60 + 5) * Second, DateForm::TwelveHourSecondsLetter, false, "1:01:05 p" },
        { (9 * 3600 + 5 * 60 + 7) * Second, DateForm::ChineseHoursMinutes, false, "9时05分" },
        { (13 * 3600 + 60 + 5) * Second, DateForm::ChineseTime, false, "13时01分05秒" },
        { (13 * 3600 + 60 + 5) * Second, DateForm::ChineseTwelveHourMinutes, false, "下午1时01分" },
        { (9 * 3600 + 5 * 60 + 7) * Second, DateForm::ChineseTwelveHourTime, false, "上午9时05分07秒" },
        { (13 * 3600 + 60 + 5) * Second, DateForm::ChineseMarkFirstSeconds, false, "下午1:01:05" },
        { 46368.75, DateForm::ChineseDate, false, "2026年12月12日" },
        { 46368.75, DateForm::ChineseDate, true, "2030年12月13日" },
        { 60, DateForm::ChineseDate, false, "1900年2月29日" },
        // A date to the minute always shows its time, and the seconds its value holds, which the
        // order import stores; to the fraction rounded.
        { 46368 + (13 * 3600 + 60) * Second, DateForm::DateMinutes, false, "2026-12-12 13:01" },
        { 46368 + (13 * 3600 + 60 + 59) * Second, DateForm::DateMinutes, false, "2026-12-12 13:01:59" },
        { 46368, DateForm::DateMinutes, true, "2030-12-13 00:00" },
        { (9 * 3600 + 5 * 60) * Second, DateForm::DateMinutes, false, "09:05" },
        { 46368 + (13 * 3600 + 60 + 5.27) * Second, DateForm::DateHundredths, false, "2026-12-12 13:01:05.27" },
        { 46368 + (23 * 3600 + 59 * 60 + 59.96) * Second, DateForm::DateTenths, false, "2026-12-13 00:00:00.0" },
        // No date past 9999-12-31, in either system.
        { 2958466, DateForm::ChineseDate, false, "2958466" },
        { 2957004, DateForm::TwelveHourMinutes, true, "2957004" },
        { 2958466, DateForm::DateMinutes, false, "2958466" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(office::detail::clockText(c.serial, c.form, c.date1904), QString::fromUtf8(c.text));
    }
}

TEST(WorkbookColumnTest, LettersAndNumbersConvertBothWays)
{
    const struct {
        const char* letters;
        int number;
    } cases[] = { { "A", 1 }, { "Z", 26 }, { "AA", 27 }, { "AZ", 52 }, { "XFD", 16384 } };
    for (const auto& c : cases) {
        EXPECT_EQ(office::columnNumber(QString::fromLatin1(c.letters)), c.number);
        EXPECT_EQ(office::columnLetters(c.number), QString::fromLatin1(c.letters));
    }
    EXPECT_EQ(office::columnNumber(QStringLiteral("m")), 13);
    for (const char* bad : { "", " A", "A1", "1", "中" })
        EXPECT_EQ(office::columnNumber(QString::fromUtf8(bad)), 0) << bad;
    EXPECT_EQ(office::columnLetters(0), QString());
}

TEST_F(WorkbookReaderTest, XlsxFromAnotherWriterReadsTextNumbersDatesAndRichText)
{
    const QByteArray file = QFile::encodeName(path(QStringLiteral("订单.xlsx")));
    lxw_workbook* book = workbook_new(file.constData());
    lxw_worksheet* orders = workbook_add_worksheet(book, "Orders");
    lxw_worksheet* other = workbook_add_worksheet(book, "其他");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format* stamp = workbook_add_format(book);
    format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss");
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "0.00");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    // Used range C3:H5: nothing in rows 1-2 or columns A-B.
    worksheet_write_string(orders, 2, 2, "收货人", nullptr);
    worksheet_write_number(orders, 2, 3, 13812345678.0, nullptr);
    worksheet_write_number(orders, 2, 4, 12.5, money);
    lxw_datetime paid = { 2026, 12, 12, 10, 11, 12 };
    worksheet_write_datetime(orders, 2, 5, &paid, stamp);
    lxw_datetime day = { 2026, 1, 5, 0, 0, 0 };
    worksheet_write_datetime(orders, 3, 5, &day, date);
    worksheet_write_datetime(orders, 3, 6, &paid, date); // date format on a value with a time
    worksheet_write_string(orders, 3, 2, "'13900001111", nullptr);
    worksheet_write_string(orders, 3, 3, "0123", nullptr);
    worksheet_write_boolean(orders, 3, 4, 1, nullptr);
    lxw_rich_string_tuple red = { bold, const_cast<char*>("红色") };
    lxw_rich_string_tuple plain = { nullptr, const_cast<char*>("粗体") };
    lxw_rich_string_tuple* runs[] = { &red, &plain, nullptr };
    worksheet_write_rich_string(orders, 4, 7, runs, nullptr);
    worksheet_write_number(orders, 4, 2, 123456789012345678.0, nullptr);
    worksheet_write_string(other, 0, 0, "x", nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    const auto workbook = Workbook::open(path(QStringLiteral("订单.xlsx")));
    EXPECT_EQ(workbook->sheetNames(), (QStringList { QStringLiteral("Orders"), QStringLiteral("其他") }));
    const office::Sheet* sheet = workbook->sheet(QStringLiteral("oRDERS"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->name(), QStringLiteral("Orders"));
    expectRange(sheet->usedRange(), 3, 3, 5, 8);
    expectCells(*sheet,
        {
            { 3, 3, "收货人", CellKind::Text },
            { 3, 4, "13812345678", CellKind::Number },
            { 3, 5, "12.5", CellKind::Number },
            { 3, 6, "2026-12-12 10:11:12", CellKind::Date },
            { 4, 6, "2026-01-05", CellKind::Date },
            { 4, 7, "2026-12-12 10:11:12", CellKind::Date },
            { 4, 3, "'13900001111", CellKind::Text },
            { 4, 4, "0123", CellKind::Text },
            { 4, 5, "TRUE", CellKind::Boolean },
            { 5, 8, "红色粗体", CellKind::Text },
            { 5, 3, "1.23456789012346E+17", CellKind::Number },
            { 1, 1, "", CellKind::Empty },
            { 5, 4, "", CellKind::Empty },
            { 100, 100, "", CellKind::Empty },
        });
    EXPECT_NE(workbook->sheet(QStringLiteral("其他")), nullptr);
    EXPECT_EQ(workbook->sheet(QStringLiteral("Sheet1")), nullptr);
}

TEST_F(WorkbookReaderTest, XlsxPartsWrittenByHandCoverErrorsInlineStringsAndMissingReferences)
{
    const QByteArray xfs
        = R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/></numFmts>)"
          R"(<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="49"/><xf numFmtId="0" quotePrefix="1"/></cellXfs>)";
    const QByteArray strings = R"(<si><t xml:space="preserve"> 前后空格 </t></si>)"
                               R"(<si><r><t>A</t></r><r><rPr><b/></rPr><t>B</t></r><rPh><t>ふりがな</t></rPh></si>)"
                               R"(<si><t>line_x000D_break</t></si><si><t>0123</t></si>)";
    const QByteArray data
        = R"(<row r="2"><c r="B2" t="e"><v>#N/A</v></c><c r="C2" t="inlineStr"><is><t>内联</t></is></c>)"
          R"(<c r="D2" s="1"><v>46368</v></c><c r="E2" t="s"><v>0</v></c></row>)"
          R"(<row><c t="s"><v>1</v></c><c t="s"><v>2</v></c><c t="str"><f>A1</f><v>公式</v></c></row>)"
          R"(<row r="7"><c r="F7" s="2"><v>42</v></c><c r="G7" t="d"><v>2026-12-12T08:30:00</v></c><c r="H7" s="1"/><c r="A7" s="3" t="s"><v>3</v></c></row>)";
    officetest::writeZip(path(QStringLiteral("hand.xlsx")), officetest::minimalXlsx(data, xfs, strings));

    const auto workbook = Workbook::open(path(QStringLiteral("hand.xlsx")));
    const office::Sheet* sheet = workbook->sheet(QStringLiteral("data"));
    ASSERT_NE(sheet, nullptr);
    // The blank formatted cell H7 still counts toward the used range.
    expectRange(sheet->usedRange(), 2, 1, 7, 8);
    expectCells(*sheet,
        {
            { 2, 2, "#N/A", CellKind::Error }, { 2, 3, "内联", CellKind::Text },
            { 2, 4, "2026年12月12日", CellKind::Date }, { 2, 5, " 前后空格 ", CellKind::Text },
            { 3, 1, "AB", CellKind::Text }, { 3, 2, "line\rbreak", CellKind::Text }, { 3, 3, "公式", CellKind::Text },
            // G7 is General: the spreadsheet program keeps an ISO date as its serial and shows it so.
            { 7, 6, "42", CellKind::Number }, { 7, 7, "46368.3541666667", CellKind::Number },
            { 7, 8, "", CellKind::Empty },
            { 7, 1, "0123", CellKind::Text }, // typed as '0123: the apostrophe is a style, not text
        });
}

// A sheet of inline texts, without a shared-string table, as openpyxl writes one: thousands of
// item titles and stock units met again every few thousand rows among texts of their own row
// (order numbers, addresses, some with "_x" escapes), each cell read as written.
TEST_F(WorkbookReaderTest, XlsxInlineTextsMetAgainAmongTextsOfTheirOwnRowReadAsWritten)
{
    constexpr int Rows = 7000;
    const auto texts = [](int i) {
        return QStringList { QStringLiteral("T2026%1").arg(i, 8, 10, QLatin1Char('0')),
            QStringLiteral("宝贝%1 纯棉短袖T恤").arg(i % 3000), QStringLiteral("SKU-%1").arg(i % 1000),
            QStringLiteral("北京市海淀区中关村大街%1号").arg(i),
            i % 7 ? QStringLiteral("包邮") : QStringLiteral("a_x0009_b") };
    };
    QByteArray data;
    for (int i = 1; i <= Rows; ++i) {
        data += "<row r=\"" + QByteArray::number(i) + "\">";
        for (const QString& text : texts(i))
            data += "<c t=\"inlineStr\"><is><t>" + text.toUtf8() + "</t></is></c>";
        data += "</row>";
    }
    officetest::writeZip(path(QStringLiteral("inline.xlsx")), officetest::minimalXlsx(data));

    const auto workbook = Workbook::open(path(QStringLiteral("inline.xlsx")));
    const office::Sheet* sheet = workbook->sheet(QStringLiteral("data"));
    ASSERT_NE(sheet, nullptr);
    expectRange(sheet->usedRange(), 1, 1, Rows, 5);
    for (int i = 1; i <= Rows; ++i) {
        QStringList expected = texts(i);
        expected.replaceInStrings(QStringLiteral("_x0009_"), QStringLiteral("\t"));
        for (int column = 1; column <= 5; ++column)
            ASSERT_EQ(sheet->cellText(i, column), expected.at(column - 1)) << i << "," << column;
    }
}

TEST_F(WorkbookReaderTest, Date1904WorkbooksCountFrom1904)
{
    const QByteArray xfs = R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs>)";
    officetest::writeZip(path(QStringLiteral("mac.xlsx")),
        officetest::minimalXlsx(
            R"(<row r="1"><c r="A1" s="1"><v>1</v></c></row>)", xfs, {}, R"(<workbookPr date1904="1"/>)"));
    EXPECT_EQ(Workbook::open(path(QStringLiteral("mac.xlsx")))->sheet(QStringLiteral("Data"))->cellText(1, 1),
        QStringLiteral("1904-01-02"));
}

// A cell of the ISO date type (t="d") holds the serial of its date, which the spreadsheet program
// shows by the cell's number format as any number: a General cell shows the serial, a date cell the
// date, a time cell the time; a day before 1 March 1900 and a workbook counting from 1904 count as
// its serials do.
TEST_F(WorkbookReaderTest, XlsxIsoDatesShowByTheirCellsFormat)
{
    const QByteArray xfs
        = R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/></numFmts>)"
          R"(<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="14"/><xf numFmtId="21"/></cellXfs>)";
    const struct {
        const char* iso;
        int style;
        bool date1904;
        const char* text;
        CellKind kind;
    } cases[] = {
        { "2026-12-12T08:30:00", 0, false, "46368.3541666667", CellKind::Number },
        { "2026-12-12", 0, false, "46368", CellKind::Number },
        { "T10:11:12", 0, false, "0.424444444444444", CellKind::Number },
        { "1900-01-15", 0, false, "15", CellKind::Number },
        { "1904-01-02", 0, true, "1", CellKind::Number },
        { "2026-12-12T08:30:00", 1, false, "2026年12月12日", CellKind::Date },
        { "2026-12-12T08:30:00", 2, false, "2026-12-12 08:30:00", CellKind::Date },
        { "2026-12-12T08:30:00", 3, false, "8:30:00", CellKind::Date },
        { "1904-01-02", 2, true, "1904-01-02", CellKind::Date },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.iso) + " style " + std::to_string(c.style));
        officetest::writeZip(path(QStringLiteral("iso.xlsx")),
            officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="d" s=")" + QByteArray::number(c.style) + R"("><v>)"
                    + QByteArray(c.iso) + "</v></c></row>",
                xfs, {}, c.date1904 ? QByteArray(R"(<workbookPr date1904="1"/>)") : QByteArray()));
        expectCells(*Workbook::open(path(QStringLiteral("iso.xlsx")))->sheet(QStringLiteral("Data")),
            { { 1, 1, c.text, c.kind } });
    }
}

TEST_F(WorkbookReaderTest, CsvInUtf8AndGbkKeepsFieldsAsWritten)
{
    const QByteArray body
        = "\r\n,姓名,\"手机\"\r\n,张三,'13812345678\r\n,\"李,四\",00123\n,\"说\"\"好\"\"的\",\"两\n行\"\n\n";
    const QByteArray gbk = "\r\n,\xD0\xD5\xC3\xFB,\"\xCA\xD6\xBB\xFA\"\r\n,\xD5\xC5\xC8\xFD,'13812345678\r\n";
    const struct {
        const char* file;
        QByteArray bytes;
        int lastRow;
    } files[] = {
        { "utf8-bom.csv", "\xEF\xBB\xBF" + body, 5 },
        { "utf8.csv", body, 5 },
        { "gbk.CSV", gbk, 3 },
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        officetest::writeBytes(path(QString::fromLatin1(f.file)), f.bytes);
        const auto workbook = Workbook::open(path(QString::fromLatin1(f.file)));
        const QString baseName = QString::fromLatin1(f.file).section(QLatin1Char('.'), 0, 0);
        EXPECT_EQ(workbook->sheetNames(), QStringList { baseName });
        const office::Sheet* sheet = workbook->sheet(baseName.toUpper());
        ASSERT_NE(sheet, nullptr);
        expectRange(sheet->usedRange(), 2, 2, f.lastRow, 3);
        expectCells(*sheet,
            {
                { 2, 2, "姓名", CellKind::Text },
                { 2, 3, "手机", CellKind::Text },
                { 3, 2, "张三", CellKind::Text },
                { 3, 3, "'13812345678", CellKind::Text },
                { 1, 1, "", CellKind::Empty },
            });
        if (f.lastRow == 5) {
            expectCells(*sheet,
                {
                    { 4, 2, "李,四", CellKind::Text },
                    { 4, 3, "00123", CellKind::Text },
                    { 5, 2, "说\"好\"的", CellKind::Text },
                    { 5, 3, "两\n行", CellKind::Text },
                });
        }
    }
}

TEST_F(WorkbookReaderTest, LegacyXlsReadsSheetsValuesAndDates)
{
    const auto workbook = Workbook::open(officetest::fixturePath(QStringLiteral("orders_fixture.xls")));
    EXPECT_EQ(workbook->sheetNames(), (QStringList { QStringLiteral("Orders"), QStringLiteral("空表二") }));
    const office::Sheet* sheet = workbook->sheet(QStringLiteral("ORDERS"));
    ASSERT_NE(sheet, nullptr);
    expectRange(sheet->usedRange(), 3, 3, 5, 6);
    expectCells(*sheet,
        {
            { 3, 3, "收货人", CellKind::Text },
            { 4, 3, "张三", CellKind::Text },
            { 4, 4, "13812345678", CellKind::Number },
            { 4, 5, "12.5", CellKind::Number },
            { 4, 6, "2026-12-12 10:11:12", CellKind::Date },
            { 5, 4, "'13900001111", CellKind::Text },
            { 5, 5, "100", CellKind::Number },
            { 5, 6, "2026-01-05", CellKind::Date },
            { 2, 2, "", CellKind::Empty },
        });
    expectRange(workbook->sheet(QStringLiteral("空表二"))->usedRange(), 1, 1, 1, 1);
}

// A workbook as LibreOffice Calc exports it (made from calc_export.fods with
// `soffice --headless --convert-to xlsx`): shared strings, cell styles with currency, percentage,
// date, date-time and time formats, a title merged over all 30 columns, a merged block, a formula
// with its value, booleans and a number Calc writes in exponent form.
TEST_F(WorkbookReaderTest, AWorkbookExportedByCalcReadsAsCalcShowsIt)
{
    const auto workbook = Workbook::open(officetest::fixturePath(QStringLiteral("calc_export.xlsx")));
    EXPECT_EQ(workbook->sheetNames(), (QStringList { QStringLiteral("订单明细"), QStringLiteral("说明") }));
    const office::Sheet* sheet = workbook->sheet(QStringLiteral("订单明细"));
    ASSERT_NE(sheet, nullptr);
    expectRange(sheet->usedRange(), 1, 1, 7, 30);
    expectCells(*sheet,
        {
            { 1, 1, "二〇二六年十二月 淘宝订单导出", CellKind::Text },
            { 1, 2, "", CellKind::Empty },
            { 1, 30, "", CellKind::Empty },
            { 2, 1, "订单编号", CellKind::Text },
            { 2, 26, "店铺Id", CellKind::Text },
            { 2, 30, "是否手机订单", CellKind::Text },
            { 3, 1, "2026120100001", CellKind::Text },
            { 3, 4, "128.5", CellKind::Number },
            { 3, 5, "10", CellKind::Number },
            { 3, 11, "交易成功", CellKind::Text },
            { 3, 17, "13812345678", CellKind::Number },
            // The order times' code shows minutes: the seconds a value holds stay, as the order
            // import stores them.
            { 3, 18, "2026-12-01 09:15", CellKind::Date },
            { 3, 19, "2026-12-01 09:20:31", CellKind::Date },
            { 3, 22, "'00123", CellKind::Text },
            { 3, 24, "", CellKind::Empty },
            { 3, 28, "0.125", CellKind::Number },
            { 3, 29, "08:30:00", CellKind::Date },
            { 3, 30, "TRUE", CellKind::Boolean },
            { 4, 11, "交易成功", CellKind::Text },
            { 4, 12, "", CellKind::Empty },
            { 4, 29, "14:45:30", CellKind::Date },
            { 4, 30, "FALSE", CellKind::Boolean },
            { 5, 4, "1234.56", CellKind::Number },
            { 5, 11, "卖家已发货，等待买家确认", CellKind::Text },
            { 5, 18, "2026-12-03 23:59:59", CellKind::Date },
            { 5, 19, "2026-12-04 00:00:01", CellKind::Date },
            { 5, 22, "SF1234567890", CellKind::Text },
            { 5, 28, "1", CellKind::Number },
            { 5, 29, "23:59:59", CellKind::Date },
            { 6, 1, "合计", CellKind::Text },
            { 6, 2, "", CellKind::Empty },
            { 7, 1, "", CellKind::Empty },
            { 6, 4, "1462.06", CellKind::Number },
            { 6, 18, "2026年12月31日", CellKind::Date },
            { 7, 4, "3.14159265358979", CellKind::Number },
            { 7, 5, "-0.5", CellKind::Number },
            { 7, 6, "1E+17", CellKind::Number },
            { 7, 7, "交易成功", CellKind::Text },
        });
    const office::Sheet* notes = workbook->sheet(QStringLiteral("说明"));
    ASSERT_NE(notes, nullptr);
    expectCells(*notes, { { 1, 1, "本表由 LibreOffice Calc 导出", CellKind::Text } });
}

TEST_F(WorkbookReaderTest, UnreadableFilesFailWithAClearError)
{
    officetest::writeZip(
        path(QStringLiteral("valid.xlsx")), officetest::minimalXlsx(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"));
    const QByteArray valid = officetest::readBytes(path(QStringLiteral("valid.xlsx")));
    auto withoutWorkbook = officetest::minimalXlsx({});
    withoutWorkbook.erase(withoutWorkbook.begin() + 2);
    officetest::writeZip(path(QStringLiteral("noworkbook.xlsx")), withoutWorkbook);
    officetest::writeZip(
        path(QStringLiteral("badxml.xlsx")), officetest::minimalXlsx(R"(<row r="1"><c r="A1"><v>1</v></row>)"));
    officetest::writeZip(
        path(QStringLiteral("badref.xlsx")), officetest::minimalXlsx(R"(<row r="1"><c r="1A"><v>1</v></c></row>)"));
    officetest::writeZip(path(QStringLiteral("badstring.xlsx")),
        officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="s"><v>7</v></c></row>)"));
    officetest::writeZip(path(QStringLiteral("badnumber.xlsx")),
        officetest::minimalXlsx(R"(<row r="1"><c r="A1"><v>abc</v></c></row>)"));
    QByteArray flipped = valid;
    for (qsizetype i = 60; i < flipped.size() / 2; i += 7)
        flipped[i] = char(flipped[i] ^ 0x5A);
    QDir().mkpath(path(QStringLiteral("folder.xlsx")));
    const struct {
        const char* file;
        QByteArray bytes;
    } cases[] = {
        { "missing.xlsx", {} },
        { "folder.xlsx", {} },
        { "empty.xlsx", QByteArray("") },
        { "text.xlsx", "just some text" },
        { "binary.txt", QByteArray("\x01\x00\x02", 3) },
        { "truncated.xlsx", valid.left(valid.size() / 2) },
        { "flipped.xlsx", flipped },
        { "noworkbook.xlsx", {} },
        { "badxml.xlsx", {} },
        { "badref.xlsx", {} },
        { "badstring.xlsx", {} },
        { "badnumber.xlsx", {} },
        { "garbage.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x07') },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = path(QString::fromLatin1(c.file));
        if (!c.bytes.isNull())
            officetest::writeBytes(file, c.bytes);
        try {
            Workbook::open(file);
            ADD_FAILURE() << "opened without error";
        } catch (const WorkbookError& error) {
            EXPECT_FALSE(error.message().isEmpty());
            EXPECT_TRUE(error.message().contains(file)) << error.message().toStdString();
        }
    }
}

TEST_F(WorkbookReaderTest, CsvIsOneSheetThatAnswersToAnySheetName)
{
    officetest::writeBytes(path(QStringLiteral("订单.csv")), "a,b\r\n1,2\r\n");
    const auto workbook = Workbook::open(path(QStringLiteral("订单.csv")));
    EXPECT_EQ(workbook->sheetNames(), QStringList { QStringLiteral("订单") });
    for (const char* name : { "sheet1", "Sheet1", "订单", "任何名字", "" }) {
        SCOPED_TRACE(name);
        const office::Sheet* sheet = workbook->sheet(QString::fromUtf8(name));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->cellText(2, 2), QStringLiteral("2"));
    }
    // Workbooks with sheets of their own still find only those.
    officetest::writeZip(path(QStringLiteral("book.xlsx")), officetest::minimalXlsx({}));
    EXPECT_EQ(Workbook::open(path(QStringLiteral("book.xlsx")))->sheet(QStringLiteral("sheet1")), nullptr);
}

namespace {

// A sheet big enough to be inflated and read in many pieces, with the cells of row r holding
// known values: A text, B a shared string, C a number, D a date serial, then a gap to F.
QByteArray largeSheetData(int rows, const QByteArray& prefix)
{
    QByteArray data;
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        // Every tenth row is left out, so rows are not side by side.
        if (r % 10 == 0)
            continue;
        data += "<" + prefix + "row r=\"" + n + "\" spans=\"1:6\">";
        data += "<" + prefix + "c r=\"A" + n + "\" t=\"inlineStr\"><" + prefix + "is><" + prefix + "t>行" + n
            + " &amp; &#x4E2D;&lt;</" + prefix + "t></" + prefix + "is></" + prefix + "c>";
        data += "<" + prefix + "c r=\"B" + n + "\" t=\"s\"><" + prefix + "v>" + QByteArray::number(r % 2) + "</"
            + prefix + "v></" + prefix + "c>";
        data += "<" + prefix + "c r=\"C" + n + "\"><" + prefix + "v>" + n + ".25</" + prefix + "v></" + prefix + "c>";
        data += "<" + prefix + "c r=\"D" + n + "\" s=\"1\"><" + prefix + "v>" + QByteArray::number(46000 + r % 1000)
            + "</" + prefix + "v></" + prefix + "c>";
        data += "<" + prefix + "c r=\"F" + n + "\" s=\"1\"/>";
        data += "</" + prefix + "row>\n";
    }
    return data;
}

void expectLargeSheet(const office::Sheet& sheet, int rows)
{
    expectRange(sheet.usedRange(), 1, 1, rows - 1, 6);
    for (int r : { 1, 2, 9, 11, 2345, rows - 1 }) {
        SCOPED_TRACE(r);
        const QString date = office::detail::dateSerialText(46000 + r % 1000, false);
        expectCells(sheet,
            {
                { r, 1, QStringLiteral("行%1 & 中<").arg(r).toUtf8().constData(), CellKind::Text },
                { r, 2, r % 2 ? "奇" : "偶", CellKind::Text },
                { r, 3, QStringLiteral("%1.25").arg(r).toUtf8().constData(), CellKind::Number },
                { r, 4, date.toUtf8().constData(), CellKind::Date },
                { r, 5, "", CellKind::Empty },
                { r, 6, "", CellKind::Empty },
            });
    }
    expectCells(sheet, { { 10, 1, "", CellKind::Empty }, { rows + 5, 3, "", CellKind::Empty } });
}

} // namespace

TEST_F(WorkbookReaderTest, LargeSheetsReadPieceByPieceInEveryEncodingAndForm)
{
    constexpr int Rows = 4000;
    const QByteArray xfs = R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs>)";
    const QByteArray strings = "<si><t>偶</t></si><si><t>奇</t></si>";
    const QByteArray mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray plain = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + mainNs
        + "\"><dimension ref=\"A1:F" + QByteArray::number(Rows - 1) + "\"/><sheetData>" + largeSheetData(Rows, {})
        + "</sheetData></worksheet>";
    const QString utf16Text = QString::fromUtf8(plain);
    QByteArray utf16 = "\xFF\xFE";
    utf16.append(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
    const struct {
        const char* name;
        QByteArray sheet;
    } cases[] = {
        { "plain", plain },
        { "prefixed",
            "<?xml version=\"1.0\"?>\n<!-- written by hand -->\n<x:worksheet xmlns:x=\"" + mainNs
                + "\">\n  <x:sheetData>\n" + largeSheetData(Rows, "x:") + "  </x:sheetData>\n</x:worksheet>\n" },
        { "bom", "\xEF\xBB\xBF" + plain },
        { "utf16", utf16 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parts = officetest::minimalXlsx({}, xfs, strings);
        parts.back().second = c.sheet;
        const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".xlsx"));
        officetest::writeZip(file, parts);
        const auto workbook = Workbook::open(file);
        expectLargeSheet(*workbook->sheet(QStringLiteral("Data")), Rows);
    }
}

TEST_F(WorkbookReaderTest, TextLongerThanAReadPieceAndCdataReadWhole)
{
    // A cell holds 32,767 characters at most; written as character references they take more
    // XML than one piece the reader reads (256 KB).
    const QByteArray longXml = QByteArray("&#x00004E2D;").repeated(30000);
    const QString longText = QString(30000, QChar(0x4E2D));
    officetest::writeZip(path(QStringLiteral("long.xlsx")),
        officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + longXml
                + R"(</t></is></c><c r="B1" t="inlineStr"><is><t><![CDATA[<b>&amp;</b>]]></t></is></c>)"
                + R"(<c r="C1" t="s"><v>0</v></c></row>)",
            {}, "<si><t>" + longXml + "y</t></si>"));
    const auto workbook = Workbook::open(path(QStringLiteral("long.xlsx")));
    const office::Sheet* sheet = workbook->sheet(QStringLiteral("Data"));
    EXPECT_EQ(sheet->cellText(1, 1), longText);
    EXPECT_EQ(sheet->cellText(1, 2), QStringLiteral("<b>&amp;</b>"));
    EXPECT_EQ(sheet->cellText(1, 3), longText + QLatin1Char('y'));
}

TEST_F(WorkbookReaderTest, DamagedSheetsAreRefusedNamingTheFileAndThePlace)
{
    const QByteArray good = R"(<row r="1"><c r="A1"><v>0</v></c><c r="B1"><v>2</v></c></row>)"
                            R"(<row r="2"><c r="A2"><v>3</v></c><c r="B2"><v>4</v></c></row>)";
    auto cutOff = officetest::minimalXlsx(good);
    cutOff.back().second.chop(45); // ends inside row 2
    const struct {
        const char* file;
        officetest::Parts parts;
        const char* place;
        const char* what;
    } cases[] = {
        { "cut.xlsx", cutOff, "单元格A2之后", "内容不完整" },
        { "string.xlsx",
            officetest::minimalXlsx(R"(<row r="3"><c r="C3" t="s"><v>1</v></c></row>)", {}, "<si><t>a</t></si>"),
            "单元格C3", "共享字符串序号“1”超出范围（共1条）" },
        { "rows.xlsx", officetest::minimalXlsx(R"(<row r="5"><c r="A5"><v>1</v></c></row><row r="4"/>)"), "第4行",
            "顺序不对" },
        { "cell.xlsx",
            officetest::minimalXlsx(
                R"(<row r="5"><c r="A5"><v>1</v></c></row><row r="6"><c r="A4"><v>1</v></c></row>)"),
            "单元格A4", "顺序不对" },
        { "twice.xlsx", officetest::minimalXlsx(R"(<row r="5"><c r="B5"><v>1</v></c><c r="B5"><v>2</v></c></row>)"),
            "单元格B5", "顺序不对" },
        { "tags.xlsx", officetest::minimalXlsx(R"(<row r="1"><c r="A1"><v>1</v></c></rows>)"), "单元格A1之后",
            "结束标记" },
        { "entity.xlsx", officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="str"><v>&nbsp;</v></c></row>)"), "单元格A1",
            "未知的实体引用" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = path(QString::fromLatin1(c.file));
        officetest::writeZip(file, c.parts);
        try {
            Workbook::open(file);
            ADD_FAILURE() << "opened without error";
        } catch (const WorkbookError& error) {
            const QString message = error.message();
            EXPECT_TRUE(message.startsWith(QStringLiteral("文件已损坏，无法读取：") + file)) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("工作表“Data”（xl/worksheets/sheet1.xml）")))
                << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.place))) << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.what))) << message.toStdString();
        }
    }
}

TEST_F(WorkbookReaderTest, WorkbookTooLargeForMemoryIsRefused)
{
    const QString file = path(QStringLiteral("big.xlsx"));
    officetest::writeZip(
        file, officetest::minimalXlsx(largeSheetData(2000, {}), {}, "<si><t>偶</t></si><si><t>奇</t></si>"));
    EXPECT_NO_THROW(office::detail::readXlsx(file));
    const struct {
        size_t limit;
        const char* place;
    } cases[] = {
        { 20, "xl/sharedStrings.xml 第" },
        { 64 * 1024, "工作表“Data”（xl/worksheets/sheet1.xml） 第" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        try {
            office::detail::readXlsx(file, c.limit);
            ADD_FAILURE() << "read without error";
        } catch (const WorkbookError& error) {
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("工作簿太大，内存不足，无法读取：") + file))
                << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.place))) << error.message().toStdString();
        }
    }
}

TEST_F(WorkbookReaderTest, DamagedCompressedSheetIsRefusedNamingThePart)
{
    const QString good = path(QStringLiteral("good.xlsx"));
    officetest::writeZip(good, officetest::minimalXlsx(largeSheetData(2000, {})));
    QByteArray bytes = officetest::readBytes(good);
    // The sheet is the last entry: damage its compressed bytes, past the local header.
    const qsizetype sheetStart = bytes.indexOf("xl/worksheets/sheet1.xml") + 200;
    for (qsizetype i = sheetStart; i < sheetStart + 64; i += 3)
        bytes[i] = char(bytes[i] ^ 0x5A);
    const QString damaged = path(QStringLiteral("damaged.xlsx"));
    officetest::writeBytes(damaged, bytes);
    try {
        Workbook::open(damaged);
        ADD_FAILURE() << "opened without error";
    } catch (const WorkbookError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("文件已损坏，无法读取：") + damaged))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("xl/worksheets/sheet1.xml")))
            << error.message().toStdString();
    }
}

namespace {

struct XmlTextCase {
    const char* name;
    const char* raw; // the text as the part holds it
    const char* text; // as read; null: the workbook is refused as damaged
};

void PrintTo(const XmlTextCase& c, std::ostream* out) { *out << c.name; }

const XmlTextCase XmlTextCases[] = {
    { "Plain", "订单 T2026", "订单 T2026" },
    // Line ends inside text read as "\n", as every XML reader gives them.
    { "CrLf", "a\r\nb\r\n", "a\nb\n" },
    { "LoneCr", "a\rb\r", "a\nb\n" },
    { "CrBeforeCr", "a\r\r\nb", "a\n\nb" },
    { "Entities", "&lt;&gt;&amp;&quot;&apos;", "<>&\"'" },
    { "References", "&#20013;&#x6587;&#x4e2d;&#65;&#0065;", "中文中AA" },
    { "EveryUtf8Length", "&#x7F;&#x80;&#x7FF;&#x800;&#xFFFF;&#x10000;&#x10FFFF;",
        "\x7F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF" },
    { "ReferencesBetweenText", "x&#20013;\r\ny&amp;z", "x中\ny&z" },
    { "UnknownEntity", "a&nbsp;b", nullptr },
    { "Surrogate", "&#xD800;", nullptr },
    { "PastUnicode", "&#x110000;", nullptr },
    { "Zero", "&#0;", nullptr },
    { "NoDigits", "&#;", nullptr },
    { "NotADigit", "&#12a;", nullptr },
    // XML writes a hexadecimal reference with a small x only.
    { "CapitalX", "&#X41;", nullptr },
    { "Unclosed", "a&#20013", nullptr },
};

class XlsxTextDecodingTest : public ::testing::TestWithParam<XmlTextCase> {
protected:
    QTemporaryDir m_dir;
};

} // namespace

// A text of a sheet, inline and in the shared-string table, decoded as XML decodes it; a damaged
// reference refuses the workbook.
TEST_P(XlsxTextDecodingTest, ReadsTheTextAsXmlDecodesIt)
{
    const XmlTextCase& c = GetParam();
    const QByteArray raw(c.raw);
    const QString inlineFile = m_dir.filePath(QStringLiteral("inline.xlsx"));
    const QString sharedFile = m_dir.filePath(QStringLiteral("shared.xlsx"));
    officetest::writeZip(inlineFile,
        officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + raw + "</t></is></c></row>"));
    officetest::writeZip(sharedFile,
        officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", {}, "<si><t>" + raw + "</t></si>"));
    for (const QString& file : { inlineFile, sharedFile }) {
        SCOPED_TRACE(file.toStdString());
        if (!c.text) {
            EXPECT_THROW(office::Workbook::open(file), office::WorkbookError);
            continue;
        }
        const auto workbook = office::Workbook::open(file);
        const office::Sheet* sheet = workbook->sheet(workbook->sheetNames().first());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->cellText(1, 1), QString::fromUtf8(c.text));
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, XlsxTextDecodingTest, ::testing::ValuesIn(XmlTextCases),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });
