// The print library's page layout: row and band heights, page breaks, fonts, columns, title and date line.
#include "printdll/TablePrintLayout.h"
#include "printdll/CPrintFrame.h"
#include "report/PagePainter.h"

#include <gtest/gtest.h>

using namespace quillon;

namespace {

constexpr int PageHeight = 6000;
constexpr int PageWidth = 4000;

TableLayoutInput input(int rows, bool title = true, std::vector<int> widths = { 100, 100 }, int tm = 100)
{
    TableLayoutInput in;
    in.pageWidth = PageWidth;
    in.pageHeight = PageHeight;
    in.tm = tm;
    in.columnWidths = std::move(widths);
    in.hasTitle = title;
    in.rowCount = rows;
    return in;
}

std::vector<int> verticalInnerLines(const TablePrintLayout& l, int top)
{
    std::vector<int> xs;
    for (const report::PageLine& g : l.gridLines) {
        if (g.width == InnerLineWidth && g.x1 == g.x2 && g.y1 == top)
            xs.push_back(g.x1);
    }
    return xs;
}

// The frame's four sides on the page whose frame starts at `top`, as its top-left and
// bottom-right corners.
std::optional<report::PrintRect> frameFrom(const TablePrintLayout& l, int top)
{
    for (const report::PageLine& g : l.gridLines) {
        if (g.width == FrameLineWidth && g.y1 == top && g.y2 == top)
            for (const report::PageLine& side : l.gridLines) {
                if (side.width == FrameLineWidth && side.x1 == g.x2 && side.x2 == g.x2 && side.y1 == top)
                    return report::PrintRect { g.x1, top, g.x2, side.y2 };
            }
    }
    return std::nullopt;
}

} // namespace

TEST(TablePrintLayoutTest, LineSpacingGivesLineRowAndBandHeights)
{
    struct Case {
        int spacing;
        int lineH, rowH, band;
    };
    const Case cases[] = { { 0, 100, 150, 225 }, { 1, 150, 225, 337 }, { 2, 200, 300, 450 }, { 3, 350, 525, 787 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        PrintSettings s;
        s.lineSpacing = c.spacing;
        const TablePrintLayout l = layoutTable(s, input(1));
        EXPECT_EQ(l.tm, 100);
        EXPECT_EQ(l.lineH, c.lineH);
        EXPECT_EQ(l.rowH, c.rowH);
        EXPECT_EQ(l.band, c.band);
        EXPECT_EQ(l.limit, PageWidth - 100);
    }
}

// Title 100..325, headings 325..550, rows of 150 from 550: the row ending at 5800 leaves
// 200 < 150 + 100 on the page, so the next row starts on page 2 after its top margin.
TEST(TablePrintLayoutTest, ARowThatLeavesTooLittleRoomMovesTheNextToTheNextPage)
{
    const TablePrintLayout l = layoutTable(PrintSettings {}, input(40));
    ASSERT_EQ(l.rowTops.size(), 40u);
    EXPECT_EQ(l.rowTops[0], 550);
    EXPECT_EQ(l.rowTops[34] + l.rowH, 5800);
    EXPECT_EQ(l.rowTops[35], 6100);
    EXPECT_EQ(l.pageBreaks, std::vector<int> { 35 });
    EXPECT_EQ(l.pagesDown, 2);

    // Page 2 is framed anew from its top margin down to the last row.
    const auto second = frameFrom(l, 6100);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->bottom, l.rowTops[39] + l.rowH);
    EXPECT_EQ(second->left, 90);
}

TEST(TablePrintLayoutTest, PagesDownCountsAStartedPage)
{
    EXPECT_EQ(pagesDown(12000, 6000), 2);
    EXPECT_EQ(pagesDown(12001, 6000), 3);
    EXPECT_EQ(pagesDown(5999, 6000), 1);
}

TEST(TablePrintLayoutTest, TheListFontSetsTheScaleAndThePrintingFont)
{
    PrintSettings s;
    s.logFont.height = -20;
    const TablePrintLayout l = layoutTable(s, input(1, true, { 100, 30 }));
    EXPECT_EQ(l.k, 5.0);
    EXPECT_EQ(l.printWidths, (std::vector<int> { 500, 150 }));
    EXPECT_EQ(printFontHeight(s.logFont), -120);

    // Drawn at 600 dots an inch, the page's font is 120 device pixels high.
    const report::DeviceScale scale { 600 / 1440.0, 600 / 1440.0 };
    const std::vector<QStringList> rows { { QStringLiteral("x"), QStringLiteral("y") } };
    const report::PageDrawing page = tablePage(
        l, s, { QStringLiteral("标题"), { QStringLiteral("A"), QStringLiteral("B") }, &rows }, 1, scale, {});
    ASSERT_FALSE(page.texts.empty());
    EXPECT_EQ(report::pageFont(page.texts.front().first, scale).pixelSize(), 120);
}

// Columns of 100, 0, 150, 500 and 100 pixels, times 4, on a page whose right limit is 1900: the
// hidden column is neither printed nor ruled; the 2000 units wide column does not count in the
// table width, is printed cut at the limit, and the last column gets no width.
TEST(TablePrintLayoutTest, HiddenAndOverlongColumns)
{
    TableLayoutInput in = input(2, false, { 100, 0, 150, 500, 100 });
    in.pageWidth = 2000;
    const TablePrintLayout l = layoutTable(PrintSettings {}, in);
    EXPECT_EQ(l.tableWidth, 1400);
    EXPECT_EQ(l.tableRight, 1500);
    EXPECT_EQ(l.columns,
        (std::vector<ColumnSpan> { { 0, 100, 500 }, { 2, 500, 1100 }, { 3, 1100, 1900 }, { 4, 1900, 1900 } }));
    EXPECT_EQ(verticalInnerLines(l, 100), (std::vector<int> { 490, 1090, 1900 }));

    const std::vector<QStringList> rows { { "r1a", "r1b", "r1c", "r1d", "r1e" },
        { "r2a", "r2b", "r2c", "r2d", "r2e" } };
    const report::PageDrawing page = tablePage(
        l, PrintSettings {}, { {}, { "A", "B", "C", "D", "E" }, &rows }, 1, { 1.0, 1.0 }, QDate(2024, 5, 7));
    QStringList drawn;
    for (const auto& [font, text] : page.texts)
        drawn << text.text;
    EXPECT_EQ(drawn,
        (QStringList { "A", "C", "D", "E", "r1a", "r1c", "r1d", "r1e", "r2a", "r2c", "r2d", "r2e", "2024年5月7日" }));
}

// Without a title the heading row and the frame start at the top margin; with one, a band lower.
TEST(TablePrintLayoutTest, TitleBandAndWhereTheFrameStarts)
{
    struct Case {
        bool title;
        int headingTop;
        int frameTop;
    };
    for (const Case& c : { Case { true, 325, 325 }, Case { false, 100, 100 } }) {
        SCOPED_TRACE(c.title);
        const TablePrintLayout l = layoutTable(PrintSettings {}, input(3, c.title));
        EXPECT_EQ(l.headingTop, c.headingTop);
        EXPECT_EQ(l.hasTitle, c.title);
        const auto frame = frameFrom(l, c.frameTop);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->left, 90);
        EXPECT_EQ(frame->right, 100 + 800);
        EXPECT_EQ(frame->bottom, l.rowTops.back() + l.rowH);
    }
}

// The date line takes one and a half rows. Where that and the bottom margin no longer fit below
// the last row, it moves to the next page, whole; the grid still ends at the last row.
TEST(TablePrintLayoutTest, TheDateLineIsNeverCutOrPrintedInTheBottomMargin)
{
    struct Case {
        int rows;
        int dateTop;
        int tableHeight;
    };
    // With a top margin of 150 the rows start at 600. 33 rows end at 5550 (room 450); 34 rows at
    // 5700, where one more row and the margin would fit (300 >= 250) but the date and the margin
    // do not (< 325); 35 rows end at 5850 and move on themselves.
    const Case cases[] = { { 33, 5550 + 75, 5775 }, { 34, 6150 + 75, 6375 }, { 35, 6150 + 75, 6375 } };
    PrintSettings s;
    s.topMargin = 150;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        const TablePrintLayout l = layoutTable(s, input(c.rows));
        ASSERT_TRUE(l.hasDate);
        EXPECT_EQ(l.dateRect.top, c.dateTop);
        EXPECT_EQ(l.tableHeight, c.tableHeight);
        EXPECT_EQ(l.dateRect.top / PageHeight, (l.dateRect.bottom - 1) / PageHeight);
        EXPECT_LE(l.dateRect.bottom % PageHeight, PageHeight - 100);
        EXPECT_EQ(l.gridEnd, c.rows < 35 ? 600 + 150 * c.rows : 6150);
    }
}

TEST(TablePrintLayoutTest, EachPageDrawsOnlyItsOwnBandMovedToItsOrigin)
{
    const int records = 40;
    std::vector<QStringList> rows;
    for (int r = 0; r < records; ++r)
        rows.push_back({ QStringLiteral("row%1").arg(r), QString() });
    const TablePrintLayout l = layoutTable(PrintSettings {}, input(records));
    const TableTexts texts { QStringLiteral("库存查询"), { QStringLiteral("编号"), QStringLiteral("名称") }, &rows };

    const report::PageDrawing first = tablePage(l, PrintSettings {}, texts, 1, { 1.0, 1.0 }, QDate(2024, 5, 7));
    const report::PageDrawing second = tablePage(l, PrintSettings {}, texts, 2, { 1.0, 1.0 }, QDate(2024, 5, 7));
    auto textsOf = [](const report::PageDrawing& page) {
        QStringList out;
        for (const auto& [font, text] : page.texts)
            out << text.text;
        return out;
    };
    QStringList onFirst { QStringLiteral("库存查询"), QStringLiteral("编号"), QStringLiteral("名称") };
    for (int r = 0; r < 35; ++r)
        onFirst << QStringLiteral("row%1").arg(r);
    EXPECT_EQ(textsOf(first), onFirst);
    EXPECT_EQ(textsOf(second), (QStringList { "row35", "row36", "row37", "row38", "row39", "2024年5月7日" }));
    EXPECT_EQ(second.texts.front().second.rect.top, 100);
    EXPECT_EQ(second.background, QColor(Qt::white));
    for (const report::PageLine& g : second.lines) {
        EXPECT_GE(std::min(g.y1, g.y2), 0);
        EXPECT_LT(std::max(g.y1, g.y2), PageHeight);
    }
}

TEST(TablePrintLayoutTest, CellsArePrintedUpTo254Characters)
{
    const std::vector<QStringList> rows { { QString(300, QLatin1Char('x')) } };
    const TablePrintLayout l = layoutTable(PrintSettings {}, input(1, false, { 100 }));
    const report::PageDrawing page
        = tablePage(l, PrintSettings {}, { {}, { QString(260, QLatin1Char('h')) }, &rows }, 1, { 1.0, 1.0 }, {});
    ASSERT_GE(page.texts.size(), 2u);
    EXPECT_EQ(page.texts[0].second.text.size(), 254);
    EXPECT_EQ(page.texts[1].second.text.size(), 254);
}

TEST(TablePrintLayoutTest, DateLineHasNoLeadingZeros)
{
    EXPECT_EQ(dateLineText(QDate(2024, 5, 7)), QStringLiteral("2024年5月7日"));
    EXPECT_EQ(dateLineText(QDate(2026, 12, 12)), QStringLiteral("2026年12月12日"));
}

TEST(TablePrintLayoutTest, ThePreviewWindowIsCentredOnTheScreen)
{
    struct Case {
        QSize screen;
        int left, right, top, bottom;
    };
    const Case cases[] = { { { 1024, 768 }, 212, 812, 159, 609 }, { { 1280, 1024 }, 340, 940, 287, 737 } };
    for (const Case& c : cases) {
        const QRect r = CPrintFrame::windowRect(c.screen);
        EXPECT_EQ(r.left(), c.left);
        EXPECT_EQ(r.left() + r.width(), c.right);
        EXPECT_EQ(r.top(), c.top);
        EXPECT_EQ(r.top() + r.height(), c.bottom);
    }
}
