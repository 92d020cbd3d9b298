// A grid print's settings: body edges from the page, paper codes, fonts, sizes and orientation.
#include "report/GridPrintSettings.h"
#include "platform/Nz.h"
#include "report/PaperTable.h"

#include <gtest/gtest.h>

using namespace report;

TEST(GridPrintSettings, BodyEdgesFollowThePage)
{
    // The right edge is the page width less 10: 20298.6 gives 20289 after rounding. The bottom
    // edge leaves as much room below the body as there is above it: 15932.7 - 1226 rounds to
    // 14707.
    const struct {
        float width;
        float height;
        int top, right, bottom;
    } cases[] = {
        { 0, 0, 1295, 11897, 15545 }, // no page: A4 upright
        { 20298.6f, 15932.7f, 1226, 20289, 14707 }, // the print dialog's default page
    };
    for (const auto& c : cases) {
        GridPrintSettings s;
        s.PageWidth = c.width;
        s.PageHeight = c.height;
        NormalizePrintSettings(s);
        EXPECT_EQ(s.BodyLeft, 10);
        EXPECT_EQ(s.BodyTop, c.top);
        EXPECT_EQ(s.BodyRight, c.right);
        EXPECT_EQ(s.BodyBottom, c.bottom);
    }
}

TEST(GridPrintSettings, PaperCodeFromThePageSize)
{
    // A size that matches a known paper sets its code over whatever was there, as 5 becomes 13. A
    // size that matches none leaves the code alone, which is why those cases start from a code
    // other than 0.
    const struct {
        double widthCm;
        double heightCm;
        int before;
        int expected;
    } cases[] = {
        { 0, 0, 0, 9 }, // defaults to A4
        { 29.7, 21.0, 0, 9 }, // A4 either way round
        { 42.0, 29.7, 0, 8 }, { 25.0, 35.4, 0, 12 }, { 18.2, 25.7, 0, 13 }, { 25.7, 18.2, 5, 13 }, // the dialog's B5
        { 36.4, 25.7, 12, 12 }, // the dialog's B4 matches no rule and keeps its code
        { 35.8, 28.1, 8, 8 }, // a custom page keeps what was there
    };
    for (const auto& c : cases) {
        GridPrintSettings s;
        s.PageWidth = cmToTwips(c.widthCm);
        s.PageHeight = cmToTwips(c.heightCm);
        s.PaperSize = c.before;
        NormalizePrintSettings(s);
        EXPECT_EQ(s.PaperSize, c.expected) << c.widthCm << " x " << c.heightCm;
    }
    // With no size given, the page itself is filled in as well as the code: 21.0 by 29.7 cm at 567
    // twips a centimetre.
    GridPrintSettings zero;
    NormalizePrintSettings(zero);
    EXPECT_EQ(zero.PageWidth, 11907.0f);
    EXPECT_EQ(zero.PageHeight, 16839.9f);
}

TEST(GridPrintSettings, FontsSizesAndOrientationAreCompleted)
{
    // 1 and 2 are the valid orientations and stay; 0 and 3 both fall back to 1.
    for (const auto& [given, expected] : std::vector<std::pair<int, int>> { { 0, 1 }, { 3, 1 }, { 1, 1 }, { 2, 2 } }) {
        GridPrintSettings s;
        s.Orientation = given;
        NormalizePrintSettings(s);
        EXPECT_EQ(s.Orientation, expected);
    }
    // The footer's font and size are given and must survive, while the titles' are left unset and
    // get the defaults. The bold flags stay as given.
    GridPrintSettings s;
    s.Title1Bold = true;
    s.FootFont = QStringLiteral("黑体");
    s.FootSize = 11;
    NormalizePrintSettings(s);
    EXPECT_EQ(s.Title1Font, QStringLiteral("宋体"));
    EXPECT_EQ(s.Title2Font, QStringLiteral("宋体"));
    EXPECT_EQ(s.FootFont, QStringLiteral("黑体"));
    EXPECT_EQ(s.Title1Size, 12);
    EXPECT_EQ(s.Title2Size, 10);
    EXPECT_EQ(s.FootSize, 11);
    EXPECT_TRUE(s.Title1Bold);
    EXPECT_FALSE(s.Title2Bold);
}

TEST(PaperTable, EntriesSetThePage)
{
    // Each named entry sets the page wider than high, so A4 comes out as 16839.9 by 11907, the
    // reverse of the upright default.
    const struct {
        const char* entry;
        float width;
        float height;
        int paper;
    } cases[] = {
        { "A3", 23814.0f, 16839.9f, 8 }, { "A4", 16839.9f, 11907.0f, 9 }, { "B4", 20638.8f, 14571.9f, 12 },
        { "B5", 14571.9f, 10319.4f, 3 }, // B5 leaves the code alone
        { "自定义", 20298.6f, 15932.7f, 3 }, // "宽" 35.8 gives the width, "长" 28.1 the height
    };
    for (const auto& c : cases) {
        GridPrintSettings s;
        // Starting from code 3 shows which entries set a code and which leave it.
        s.PaperSize = 3;
        // The two size texts are passed for every entry but count for the custom one alone: 35.8 *
        // 567 = 20298.6 and 28.1 * 567 = 15932.7.
        applyPaper(s, QString::fromUtf8(c.entry), QStringLiteral("35.8"), QStringLiteral("28.1"));
        EXPECT_EQ(s.PageWidth, c.width) << c.entry;
        EXPECT_EQ(s.PageHeight, c.height) << c.entry;
        EXPECT_EQ(s.PaperSize, c.paper) << c.entry;
    }
}

TEST(PaperTable, NonNumbersLeaveTheirDimension)
{
    GridPrintSettings s;
    s.PageWidth = 100;
    s.PageHeight = 200;
    // Each dimension is read by itself: "abc" leaves the width at 100, while "10" still sets the
    // height to 10 * 567 = 5670.
    applyPaper(s, QStringLiteral("自定义"), QStringLiteral("abc"), QStringLiteral("10"));
    EXPECT_EQ(s.PageWidth, 100.0f);
    EXPECT_EQ(s.PageHeight, 5670.0f);
    // An entry that names no paper ignores the size texts, even though both are numbers; read as
    // custom, the width would be 567.
    applyPaper(s, QString(), QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_EQ(s.PageWidth, 100.0f);
}

TEST(PaperTable, OrientationCodesAndTrimming)
{
    EXPECT_EQ(orientationCode(QStringLiteral("横打")), 1);
    EXPECT_EQ(orientationCode(QStringLiteral("竖打")), 2);
    // Just the spaces at both ends go. The line break stays, and so do tabs in the next case,
    // along with the spaces they enclose.
    EXPECT_EQ(trimBlanks(QStringLiteral("  日期:2026\r\n  ")), QStringLiteral("日期:2026\r\n"));
    EXPECT_EQ(trimBlanks(QStringLiteral("\t a \t")), QStringLiteral("\t a \t"));
    // A text of nothing but spaces trims to an empty one.
    EXPECT_EQ(trimBlanks(QStringLiteral("   ")), QString());
}
