// Numbers under date, time and duration formats in .xlsx files that other programs wrote, in both
// date systems, read as a spreadsheet shows them: a duration counts its hours past 24, a time of
// day shows no date in either system, a date past 9999-12-31 shows its number.
#include "OfficeTestFiles.h"
#include "platform/office/Workbook.h"
#include "support/LibreOfficeRun.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using office::CellKind;

constexpr double Day = 86400;

struct DateCase {
    const char* name;
    bool date1904;
    double serial;
    const char* format;
    const char* text;
    CellKind kind;
    // Whether LibreOffice shows the same text; where it does not, the row says why.
    bool asLibreOffice;
};

// 255:10:10 is ten days, 15 hours, 10 minutes and 10 seconds.
constexpr double TenDaysAndTime = 10 + (15 * 3600 + 10 * 60 + 10) / Day;

const DateCase Cases[] = {
    // Both writers store "[h]:mm:ss" as the built-in format 46; "[hh]:mm:ss" is a format of the
    // file's own.
    { "BuiltInDuration", false, TenDaysAndTime, "[h]:mm:ss", "255:10:10", CellKind::Date, true },
    { "OwnDuration", false, TenDaysAndTime, "[hh]:mm:ss", "255:10:10", CellKind::Date, true },
    { "DurationUnderADay", false, 0.25, "[h]:mm:ss", "6:00:00", CellKind::Date, true },
    { "DurationIn1904", true, TenDaysAndTime, "[h]:mm:ss", "255:10:10", CellKind::Date, true },
    // Clocks that count on past a day or an hour, or show no hours, as their codes lay them out;
    // "mm:ss" and "mm:ss.0" are the built-in formats 45 and 47.
    { "ElapsedHoursAndMinutes", false, 1 + (3600 + 5 * 60 + 59) / Day, "[h]:mm", "25:05", CellKind::Date, true },
    { "ElapsedMinutes", false, (3600 + 5 * 60 + 10) / Day, "[mm]:ss", "65:10", CellKind::Date, true },
    { "ElapsedSeconds", false, (3600 + 5 * 60 + 10) / Day, "[ss]", "3910", CellKind::Date, true },
    // A clock that counts on in one unit alone shows that unit alone.
    { "ElapsedHoursAlone", false, 1 + (3600 + 60 + 5) / Day, "[h]", "25", CellKind::Date, true },
    { "ElapsedMinutesAlone", false, 1 + (3600 + 60 + 5) / Day, "[mm]", "1501", CellKind::Date, true },
    { "MinutesAndSeconds", false, 3 + (2 * 3600 + 5 * 60 + 10) / Day, "mm:ss", "05:10", CellKind::Date, true },
    { "MinutesSecondsAndTenths", false, (2 * 3600 + 5 * 60 + 10.3) / Day, "mm:ss.0", "05:10.3", CellKind::Date, true },
    // A time of day shows the units its code shows: hours alone, hours and minutes (the seconds
    // cut off, not rounded), fractions of a second; an hour pads to two digits where the code
    // doubles it. "h:mm" is the built-in format 20, the others are the file's own.
    { "HourOfALaterDay", false, 46368 + (13 * 3600 + 60 + 5) / Day, "h", "13", CellKind::Date, true },
    { "HourUnpadded", false, (9 * 3600 + 5 * 60 + 7) / Day, "h", "9", CellKind::Date, true },
    { "HourPadded", false, (9 * 3600 + 5 * 60 + 7) / Day, "hh", "09", CellKind::Date, true },
    { "HoursAndMinutes", false, 46368 + (13 * 3600 + 60 + 59) / Day, "h:mm", "13:01", CellKind::Date, true },
    { "HoursAndMinutesUnpadded", false, (9 * 3600 + 5 * 60 + 7) / Day, "h:mm", "9:05", CellKind::Date, true },
    { "HoursAndMinutesPadded", false, (9 * 3600 + 5 * 60 + 7) / Day, "hh:mm", "09:05", CellKind::Date, true },
    { "HoursAndMinutesIn1904", true, 46368 + (13 * 3600 + 60 + 5) / Day, "h:mm", "13:01", CellKind::Date, true },
    { "TimeWithTenths", false, (9 * 3600 + 5 * 60 + 7.5) / Day, "hh:mm:ss.0", "09:05:07.5", CellKind::Date, true },
    { "TimeWithHundredths", false, 46368 + (13 * 3600 + 60 + 5.27) / Day, "hh:mm:ss.00", "13:01:05.27", CellKind::Date,
        true },
    { "TimeWithThousandthsIn1904", true, (9 * 3600 + 5 * 60 + 7.5) / Day, "hh:mm:ss.000", "09:05:07.500",
        CellKind::Date, true },
    // An hour the code writes once shows one digit below ten.
    { "TimeUnpadded", false, (9 * 3600 + 5 * 60 + 7) / Day, "h:mm:ss", "9:05:07", CellKind::Date, true },
    { "TimeUnpaddedWithHundredths", true, 3 + (9 * 3600 + 5 * 60 + 7.25) / Day, "h:mm:ss.00", "9:05:07.25",
        CellKind::Date, true },
    // A 12-hour clock, its marks as the shop's Chinese locale shows them, however the file writes
    // them. Both writers store "h:mm AM/PM" and "h:mm:ss AM/PM" as the built-in formats 18 and 19.
    { "TwelveHourClock", false, 46368 + (13 * 3600 + 60 + 59) / Day, "h:mm AM/PM", "1:01 下午", CellKind::Date, true },
    { "TwelveHourClockAtMidnight", false, (5 * 60 + 7) / Day, "h:mm am/pm", "12:05 上午", CellKind::Date, true },
    { "TwelveHourClockAtNoon", false, (12 * 3600 + 5 * 60 + 7) / Day, "h:mm:ss AM/PM", "12:05:07 下午", CellKind::Date,
        true },
    { "TwelveHourClockPaddedIn1904", true, (9 * 3600 + 5 * 60 + 7) / Day, "hh:mm:ss AM/PM", "09:05:07 上午",
        CellKind::Date, true },
    { "TwelveHourMarkFirst", false, (13 * 3600 + 60 + 5) / Day, "AM/PM h:mm", "下午 1:01", CellKind::Date, true },
    { "TwelveHourLetter", false, (13 * 3600 + 60 + 5) / Day, "h:mm a/p", "1:01 p", CellKind::Date, true },
    // Marks in another language keep the one form; LibreOffice shows that language's ("1:01 PM").
    { "TwelveHourClockInEnglish", false, (13 * 3600 + 60 + 5) / Day, "[$-409]h:mm AM/PM", "13:01:05", CellKind::Date,
        false },
    // Chinese dates and times; the file's own codes, as the spreadsheet program writes them for a
    // Chinese locale.
    { "ChineseDate", false, 46368.75, "yyyy\"年\"m\"月\"d\"日\"", "2026年12月12日", CellKind::Date, true },
    { "ChineseDateWithLocale", true, 46054, "[$-804]yyyy\"年\"m\"月\"d\"日\";@", "2030年2月2日", CellKind::Date, true },
    // A year and month, or a month and day, keep the one form: a text without its year or day is
    // no date the order import could store. LibreOffice shows 2026年2月 and 2月1日.
    { "ChineseYearAndMonth", false, 46054, "yyyy\"年\"m\"月\"", "2026-02-01", CellKind::Date, false },
    { "ChineseMonthAndDay", false, 46054, "m\"月\"d\"日\"", "2026-02-01", CellKind::Date, false },
    { "ChineseHoursAndMinutes", false, (9 * 3600 + 5 * 60 + 7) / Day, "h\"时\"mm\"分\"", "9时05分", CellKind::Date,
        true },
    { "ChineseTime", false, 46368 + (13 * 3600 + 60 + 5) / Day, "h\"时\"mm\"分\"ss\"秒\"", "13时01分05秒",
        CellKind::Date, true },
    // LibreOffice 7.4 reads no 上午/下午 from a file's code and shows the number; its own built-in
    // formats 34 and 35 show these texts.
    { "ChineseTwelveHourClock", false, (13 * 3600 + 60 + 5) / Day, "上午/下午h\"时\"mm\"分\"", "下午1时01分",
        CellKind::Date, false },
    { "ChineseTwelveHourTime", false, (9 * 3600 + 5 * 60 + 7) / Day, "上午/下午h\"时\"mm\"分\"ss\"秒\"",
        "上午9时05分07秒", CellKind::Date, false },
    // Numbers in Chinese words keep the one form, which the order import reads; LibreOffice shows
    // 二〇二六年十二月十二日.
    { "ChineseDateInWords", false, 46368, "[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\"", "2026-12-12", CellKind::Date,
        false },
    // A fraction rounds as the seconds do, carrying into the minute and hour shown, as in the
    // spreadsheet program; LibreOffice 7.4 cuts the digits past the ones shown (09:59:59.99).
    { "HundredthsRoundingIntoTheHour", false, (9 * 3600 + 59 * 60 + 59.996) / Day, "hh:mm:ss.00", "10:00:00.00",
        CellKind::Date, false },
    // Day 0 of the 1900 system is the 0th of January 1900 in the spreadsheet program, which counts
    // 1900-01-01 as day 1; LibreOffice counts its days from 1899-12-30 and shows that day.
    { "DateOfZero", false, 0, "yyyy-mm-dd", "1900-01-00", CellKind::Date, false },
    { "DateOfZeroIn1904", true, 0, "yyyy-mm-dd", "1904-01-01", CellKind::Date, true },
    { "TimeOfALaterDay", false, TenDaysAndTime, "hh:mm:ss", "15:10:10", CellKind::Date, true },
    { "TimeAloneIn1904", true, (15 * 3600 + 10 * 60 + 10) / Day, "hh:mm:ss", "15:10:10", CellKind::Date, true },
    { "TimeOfALaterDayIn1904", true, TenDaysAndTime, "hh:mm:ss", "15:10:10", CellKind::Date, true },
    { "Date", false, 46368, "yyyy-mm-dd", "2026-12-12", CellKind::Date, true },
    { "DateAndTime", false, 46368.75, "yyyy-mm-dd hh:mm:ss", "2026-12-12 18:00:00", CellKind::Date, true },
    // A date shows the time units its code shows: no seconds under hours and minutes, a time at
    // midnight too, fractions of a second.
    { "DateAndMinutes", false, 46368 + (13 * 3600 + 60) / Day, "yyyy-mm-dd hh:mm", "2026-12-12 13:01", CellKind::Date,
        true },
    // Seconds the value holds stay, as the order import stores a payment time; LibreOffice shows
    // "2026-12-12 13:01".
    { "DateAndMinutesKeepsItsSeconds", false, 46368 + (13 * 3600 + 60 + 59) / Day, "yyyy-mm-dd hh:mm",
        "2026-12-12 13:01:59", CellKind::Date, false },
    { "MidnightAndMinutesIn1904", true, 46368, "yyyy-mm-dd hh:mm", "2030-12-13 00:00", CellKind::Date, true },
    { "DateAndTimeWithHundredths", false, 46368 + (13 * 3600 + 60 + 5.27) / Day, "yyyy-mm-dd hh:mm:ss.00",
        "2026-12-12 13:01:05.27", CellKind::Date, true },
    { "DateAndTimeWithTenthsIn1904", true, 46368 + (13 * 3600 + 60 + 5.27) / Day, "yyyy-mm-dd hh:mm:ss.0",
        "2030-12-13 13:01:05.3", CellKind::Date, true },
    // A date's 12-hour time keeps the one form's 24 hours, which the order import reads; LibreOffice
    // shows "2026/12/12 1:01 下午".
    { "DateAndTwelveHourClock", false, 46368 + (13 * 3600 + 60) / Day, "yyyy/m/d h:mm AM/PM", "2026-12-12 13:01",
        CellKind::Date, false },
    // Thousandths of a second, where the code shows them.
    { "DateAndTimeWithMilliseconds", false, 46368 + (13 * 3600 + 60 + 0.123) / Day, "yyyy-mm-dd hh:mm:ss.000",
        "2026-12-12 13:01:00.123", CellKind::Date, true },
    { "MidnightWithMillisecondsIn1904", true, 46368, "yyyy-mm-dd hh:mm:ss.000", "2030-12-13 00:00:00.000",
        CellKind::Date, true },
    { "DateIn1904", true, 46368, "yyyy-mm-dd", "2030-12-13", CellKind::Date, true },
    { "LastDay", false, 2958465, "yyyy-mm-dd", "9999-12-31", CellKind::Date, true },
    { "LastDayIn1904", true, 2957003, "yyyy-mm-dd", "9999-12-31", CellKind::Date, true },
    // The day of the week in Chinese, as the shop's locale shows it; the 1904 system's 2030-12-13 is
    // a Friday.
    { "ChineseWeekday", false, 46368.5, "aaa", "六", CellKind::Date, true },
    { "ChineseWeekdayLong", false, 46368.5, "aaaa", "星期六", CellKind::Date, true },
    { "ChineseWeekdayIn1904", true, 46368.5, "[$-804]aaaa", "星期五", CellKind::Date, true },
    // The Japanese calendar's era and its year in a Japanese code, as the spreadsheet program shows
    // them: the eras begin on 1912-07-30 (Taishō), 1926-12-25 (Shōwa), 1989-01-08 (Heisei) and
    // 2019-05-01 (Reiwa); 1900 is Meiji 33, and the 1904 system's 2024-05-07 is Reiwa 6 too.
    { "JapaneseEraYear", false, 45419, "[$-411]e", "6", CellKind::Date, true },
    { "JapaneseEraYearPadded", false, 45419, "[$-411]ee", "06", CellKind::Date, true },
    { "JapaneseEraLetter", false, 45419, "[$-411]g", "R", CellKind::Date, true },
    { "JapaneseEraCharacter", false, 45419, "[$-411]gg", "令", CellKind::Date, true },
    { "JapaneseEraName", false, 45419, "[$-411]ggg", "令和", CellKind::Date, true },
    { "JapaneseEraNameAndYear", false, 45419, "[$-411]ggge\"年\"", "令和6年", CellKind::Date, true },
    { "LastDayOfHeisei", false, 43585, "[$-411]ggge", "平成31", CellKind::Date, true },
    { "FirstDayOfReiwa", false, 43586, "[$-411]ggge", "令和1", CellKind::Date, true },
    { "LastDayOfShowa", false, 32515, "[$-411]ggge", "昭和64", CellKind::Date, true },
    { "FirstDayOfHeisei", false, 32516, "[$-411]ggge", "平成1", CellKind::Date, true },
    { "LastDayOfTaisho", false, 9855, "[$-411]ggge", "大正15", CellKind::Date, true },
    { "FirstDayOfShowa", false, 9856, "[$-411]ggge", "昭和1", CellKind::Date, true },
    { "LastDayOfMeiji", false, 4594, "[$-411]ggge", "明治45", CellKind::Date, true },
    { "FirstDayOfTaisho", false, 4595, "[$-411]ggge", "大正1", CellKind::Date, true },
    // LibreOffice counts serial 1 as 1899-12-31, Meiji 32.
    { "FirstDayOfTheCount", false, 1, "[$-411]ggge", "明治33", CellKind::Date, false },
    { "JapaneseEraIn1904", true, 43957, "[$-411]ggge", "令和6", CellKind::Date, true },
    // A Japanese date with its month and day is a date in the one form, which the order import
    // reads; LibreOffice shows it in Japanese.
    { "JapaneseEraDate", false, 45419, "[$-411]ggge\"年\"m\"月\"d\"日\"", "2024-05-07", CellKind::Date, false },
    // Minutes and seconds, and hours counted on, with the fraction of a second their codes show.
    { "MinutesSecondsAndHundredths", false, (2 * 3600 + 5 * 60 + 10.3456) / Day, "mm:ss.00", "05:10.35", CellKind::Date,
        true },
    { "MinutesSecondsAndThousandths", false, (2 * 3600 + 5 * 60 + 10.3456) / Day, "mm:ss.000", "05:10.346",
        CellKind::Date, true },
    { "DurationWithHundredths", false, TenDaysAndTime + 0.27 / Day, "[h]:mm:ss.00", "255:10:10.27", CellKind::Date,
        true },
    { "DurationWithThousandthsIn1904", true, TenDaysAndTime + 0.27 / Day, "[h]:mm:ss.000", "255:10:10.270",
        CellKind::Date, true },
    // The machine's own time: the spreadsheet program writes it with either code, and the shop's
    // locale shows it padded, on the 24-hour clock. LibreOffice 7.4 knows only the older code and
    // shows the number for the newer.
    { "SystemTime", false, (9 * 3600 + 5 * 60 + 7) / Day, "[$-F400]h:mm:ss\\ AM/PM", "09:05:07", CellKind::Date, true },
    { "SystemTimeNewerCode", false, (9 * 3600 + 5 * 60 + 7) / Day, "[$-x-systime]h:mm:ss\\ AM/PM", "09:05:07",
        CellKind::Date, false },
    // Past 9999-12-31 a spreadsheet shows no date; LibreOffice goes on to 10000-01-01.
    { "PastTheLastDay", false, 2958466, "yyyy-mm-dd", "2958466", CellKind::Number, false },
    { "PastTheLastDayIn1904", true, 2957004, "yyyy-mm-dd", "2957004", CellKind::Number, false },
    // The last moment of 9999-12-31, which rounds to the next second.
    { "RoundsPastTheLastDay", false, 2958465.99999999, "yyyy-mm-dd hh:mm:ss", "2958465.99999999", CellKind::Number,
        false },
};

struct XlsxWriter {
    const char* name;
    // Writes sys.argv[1], in the 1904 date system when sys.argv[2] is "1", one value a row in
    // column A of sheet 日期 from the JSON list of [serial, format] in sys.argv[3].
    const char* script;
};

void PrintTo(const XlsxWriter& writer, std::ostream* out) { *out << writer.name; }

const XlsxWriter Writers[] = {
    { "Openpyxl", R"py(
import json, sys, openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
wb = openpyxl.Workbook(); ws = wb.active; ws.title = "日期"
if sys.argv[2] == "1": wb.epoch = CALENDAR_MAC_1904
for row, (serial, form) in enumerate(json.loads(sys.argv[3]), start=1):
    cell = ws.cell(row=row, column=1, value=serial); cell.number_format = form
wb.save(sys.argv[1])
)py" },
    { "Xlsxwriter", R"py(
import json, sys, xlsxwriter
wb = xlsxwriter.Workbook(sys.argv[1], {"date_1904": sys.argv[2] == "1"}); ws = wb.add_worksheet("日期")
for row, (serial, form) in enumerate(json.loads(sys.argv[3])):
    ws.write_number(row, 0, serial, wb.add_format({"num_format": form}))
wb.close()
)py" },
};

class XlsxDateFormsTest : public ::testing::TestWithParam<XlsxWriter> {
protected:
    // The cases of one date system, in the order they are written.
    static std::vector<DateCase> casesOf(bool date1904)
    {
        std::vector<DateCase> cases;
        for (const DateCase& c : Cases) {
            if (c.date1904 == date1904)
                cases.push_back(c);
        }
        return cases;
    }

    QString write(bool date1904)
    {
        const QString file = m_dir.filePath(date1904 ? QStringLiteral("1904.xlsx") : QStringLiteral("1900.xlsx"));
        QJsonArray rows;
        for (const DateCase& c : casesOf(date1904))
            rows.append(QJsonArray { c.serial, QString::fromUtf8(c.format) });
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral("-c"), QString::fromUtf8(GetParam().script), file,
                date1904 ? QStringLiteral("1") : QStringLiteral("0"),
                QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)) });
        if (!python.waitForFinished(60000) || python.exitCode() != 0)
            ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
        return file;
    }

    // LibreOffice's reading of each file: its sheet saved as UTF-8 comma-separated text, as shown,
    // read by Python's csv module.
    std::vector<QList<QStringList>> libreOfficeRows(const QStringList& files)
    {
        const QString out = m_dir.filePath(QStringLiteral("csv"));
        const testsupport::OfficeRun run = testsupport::runLibreOffice(m_dir.filePath(QStringLiteral("profile")),
            QStringList { QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                QStringLiteral("--outdir"), out }
                + files,
            240000, testsupport::ShopLocale);
        if (!run.finished)
            ADD_FAILURE() << "soffice did not finish";
        std::vector<QList<QStringList>> shown;
        for (const QString& file : files)
            shown.push_back(officetest::csvRowsByPython(
                QDir(out).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".csv"))));
        return shown;
    }

    QTemporaryDir m_dir;
};

TEST_P(XlsxDateFormsTest, ShowsEachNumberAsItsFormatShowsIt)
{
    ASSERT_TRUE(m_dir.isValid());
    const QStringList files { write(false), write(true) };
    for (const bool date1904 : { false, true }) {
        const auto workbook = office::Workbook::open(files[date1904]);
        const office::Sheet* sheet = workbook->sheet(QStringLiteral("日期"));
        ASSERT_NE(sheet, nullptr);
        int row = 0;
        for (const DateCase& c : casesOf(date1904)) {
            ++row;
            SCOPED_TRACE(c.name);
            EXPECT_EQ(sheet->cellText(row, 1), QString::fromUtf8(c.text));
            EXPECT_EQ(sheet->cellKind(row, 1), c.kind);
        }
    }
}

// The table's texts checked against LibreOffice, where it shows what a spreadsheet shows.
TEST_P(XlsxDateFormsTest, ShowsWhatLibreOfficeShows)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_TRUE(m_dir.isValid());
    const QStringList files { write(false), write(true) };
    const std::vector<QList<QStringList>> shown = libreOfficeRows(files);
    for (const bool date1904 : { false, true }) {
        const auto workbook = office::Workbook::open(files[date1904]);
        const office::Sheet* sheet = workbook->sheet(QStringLiteral("日期"));
        ASSERT_NE(sheet, nullptr);
        const std::vector<DateCase> cases = casesOf(date1904);
        ASSERT_EQ(shown[date1904].size(), qsizetype(cases.size()));
        for (int row = 1; row <= int(cases.size()); ++row) {
            SCOPED_TRACE(cases[row - 1].name);
            if (cases[row - 1].asLibreOffice) {
                EXPECT_EQ(sheet->cellText(row, 1), shown[date1904][row - 1].value(0));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, XlsxDateFormsTest, ::testing::ValuesIn(Writers),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
