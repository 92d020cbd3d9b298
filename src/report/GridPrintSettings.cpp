/*
 * Converts page sizes to twips and fills the gaps in a settings record before printing. The page
 * size is settled first because the paper code and the body edges are derived from it.
 */
#include "report/GridPrintSettings.h"

#include "platform/Rounding.h"

namespace report {

// Narrowing to float lets typed sizes match the paper rules exactly: 21 by 29.7 cm gives 11907 and
// 16839.9f, the first rule.
float cmToTwips(double cm) { return float(cm * TwipsPerCm); }

namespace {

    struct PaperRule {
        float a;
        float b;
        int code;
    };

    // Known page sizes and their paper codes, tried in this order; either orientation matches.
    const PaperRule paperRules[] = {
        { 11907.0f, 16839.9f, 9 },
        { 16839.9f, 23814.0f, 8 },
        { 14175.0f, 20071.8f, 12 },
        { 10319.4f, 14571.9f, 13 },
    };

} // namespace

void NormalizePrintSettings(GridPrintSettings& s)
{
    if (s.PageWidth == 0.0f && s.PageHeight == 0.0f) {
        s.PageWidth = 11907.0f;
        s.PageHeight = 16839.9f;
    }
    for (const PaperRule& rule : paperRules) {
        // A page that fits no rule keeps the paper code it came with.
        if ((s.PageWidth == rule.a && s.PageHeight == rule.b) || (s.PageWidth == rule.b && s.PageHeight == rule.a))
            s.PaperSize = rule.code;
    }
    if (s.Title1Font.isEmpty())
        s.Title1Font = QStringLiteral("宋体");
    if (s.Title2Font.isEmpty())
        s.Title2Font = QStringLiteral("宋体");
    if (s.FootFont.isEmpty())
        s.FootFont = QStringLiteral("宋体");
    if (s.Title1Size == 0)
        s.Title1Size = 12;
    if (s.Title2Size == 0)
        s.Title2Size = 10;
    if (s.FootSize == 0)
        s.FootSize = 10;
    if (s.Orientation != 2)
        s.Orientation = 1;
    // Overwrites any earlier body edges. Upright A4 gives top 1295, right 11897 and bottom 15545.
    s.BodyTop = platform::roundHalfEvenToInt(double(s.PageHeight) / 13.0);
    s.BodyLeft = 10;
    s.BodyRight = platform::roundHalfEvenToInt(double(s.PageWidth) - 10.0);
    s.BodyBottom = platform::roundHalfEvenToInt(double(s.PageHeight) - s.BodyTop);
}

} // namespace report
