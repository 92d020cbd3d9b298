// Dates as typed becoming the stored form that sorts as time, and the forms that are refused.
#include "platform/DateText.h"

#include <gtest/gtest.h>

namespace {

// Runs typed dates through normalizeDateTimeText, where an empty optional means refusal, and
// checks the results by value, by order and against Qt's own formatting. A table pairs typed texts
// with stored ones, and its loop picks the check for a row by whether the stored text is null. The
// order test compares two results as plain strings, and the last test gives storedDateTimeText
// ready QDateTime values instead of typed text.
struct DateCase {
    const char* typed;
    const char* stored; // nullptr: refused
};

// Minutes need two digits while the hour may have one, so 9:07 is taken and 10:5 is not. Missing
// time parts become zero, a fraction of a second is cut off, and a zone suffix is refused rather
// than converted.
const DateCase Cases[] = {
    { "2026-12-12 10:11:12", "2026-12-12 10:11:12" },
    { "2026-3-5", "2026-03-05 00:00:00" },
    { "2026/3/5", "2026-03-05 00:00:00" },
    { "2026/3/5 9:07", "2026-03-05 09:07:00" },
    { "2026-03-05 9:07:08", "2026-03-05 09:07:08" },
    { "  2026-03-05   23:59:59  ", "2026-03-05 23:59:59" },
    { "2026-03-05T08:00:00", "2026-03-05 08:00:00" },
    { "2026-03-05 08:00:00.250", "2026-03-05 08:00:00" },
    { "2024-2-29", "2024-02-29 00:00:00" },
    { "2026.3.5", "2026-03-05 00:00:00" },
    { "2026.12.12 10:30", "2026-12-12 10:30:00" },
    { "2026年3月5日", "2026-03-05 00:00:00" },
    { "2026年12月12日 10:30:05", "2026-12-12 10:30:05" },
    { "2026年12月12日9:05", "2026-12-12 09:05:00" },
    { "2026-12-12T10:30", "2026-12-12 10:30:00" },
    { "2026-12-12T10:30:00.123", "2026-12-12 10:30:00" },
    // What the workbook reader shows for date cells.
    { "2026-12-12", "2026-12-12 00:00:00" },
    { "", nullptr },
    { "   ", nullptr },
    { "abc", nullptr },
    { "' or ''='", nullptr },
    { "2023-2-29", nullptr },
    { "2026-13-01", nullptr },
    { "2026-3/5", nullptr },
    { "26-3-5", nullptr },
    { "2026-03-05 24:00", nullptr },
    { "2026-03-05 10:60", nullptr },
    { "2026-03-05 10:5", nullptr },
    { "2026-03-05 10", nullptr },
    { "2026-03-05x", nullptr },
    { "20260305", nullptr },
    { "2026.3-5", nullptr },
    { "2026年3月5", nullptr },
    { "2026年3-5日", nullptr },
    { "2026年2月30日", nullptr },
    { "2026.3.5T", nullptr },
    { "2026-12-12T10:30:00Z", nullptr },
    { "2026-12-12T10:30:00+08:00", nullptr },
    { "45000", nullptr },
};

TEST(DateTextTest, UsualFormsBecomeTheStoredFormAndOthersAreRefused)
{
    for (const DateCase& c : Cases) {
        const std::optional<QString> stored = platform::normalizeDateTimeText(QString::fromUtf8(c.typed));
        if (c.stored) {
            // Ends the test at a row wrongly refused, because the next line reads the optional's
            // value.
            ASSERT_TRUE(stored.has_value()) << c.typed;
            EXPECT_EQ(*stored, QString::fromUtf8(c.stored)) << c.typed;
        } else {
            EXPECT_FALSE(stored.has_value()) << c.typed;
        }
    }
}

TEST(DateTextTest, StoredFormSortsAsTime)
{
    const QString early = *platform::normalizeDateTimeText(QStringLiteral("2026-9-30 23:59"));
    const QString late = *platform::normalizeDateTimeText(QStringLiteral("2026/10/1 0:00"));
    // Holds only through the zero padding: "2026-09-30" sorts before "2026-10-01", while an
    // unpadded "2026-9-30" would sort after "2026-10-1".
    EXPECT_LT(early, late);
}

TEST(DateTextTest, StoredTextIsTheStoredFormatForEveryYear)
{
    // Years 1000 and 9999 are the ends of the four-digit range, with 999 and 10000 just outside.
    // The invalid QDateTime must give the empty text Qt gives, and the 999 milliseconds must not
    // round up into the next year.
    const QDateTime cases[] = {
        QDateTime(QDate(2026, 3, 5), QTime(9, 7, 8), Qt::UTC),
        QDateTime(QDate(1000, 1, 1), QTime(0, 0, 0), Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(999, 12, 31), QTime(23, 59, 59), Qt::UTC),
        QDateTime(QDate(10000, 1, 1), QTime(0, 0, 0), Qt::UTC),
        QDateTime(QDate(2026, 3, 5), QTime(9, 7, 8)),
        QDateTime(),
    };
    for (const QDateTime& value : cases)
        EXPECT_EQ(platform::storedDateTimeText(value), value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            << value.toString(Qt::ISODate).toStdString();
}

} // namespace
