// Painting a laid-out page on any device: text flags, preview pictures, cell margins.
#include "report/PagePainter.h"
#include "report/PrintClsMod.h"
#include "report/ReportTestSupport.h"

#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <gtest/gtest.h>

using namespace report;

TEST(PagePainter, DrawingFlagsBecomeQtTextFlags)
{
    const struct {
        int format;
        int flags;
    } cases[] = {
        { 0x870, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs },
        { 0x875, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs },
        { 0x876, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs },
        // Without one-line the text wraps from the top edge, whatever the bottom flag says.
        { 0x858, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs },
        { 0x859, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs },
        { 0x85A, Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs },
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtTextFlags(c.format), c.flags) << std::hex << c.format;
}

TEST(PagePainter, PreviewPictureShowsOutlinedPages)
{
    FlexGridModel grid;
    reporttest::fillGrid(grid, 30, 3, 2000, 300);
    GridPrintSettings s;
    s.Title1Text = QStringLiteral("预览");
    PictureOutput picture;
    PrintGrid(s, &grid, picture, 0);
    const QImage& image = picture.image();
    // Two A4 pages across and two down at 15 twips a pixel.
    EXPECT_EQ(image.size(), QSize(1588, 2245));
    EXPECT_EQ(image.pixelColor(0, 500), QColor(255, 0, 0));
    // The page's right edge, 11907 twips = 793.8 pixels across.
    EXPECT_TRUE(image.pixelColor(793, 500) == QColor(255, 0, 0) || image.pixelColor(794, 500) == QColor(255, 0, 0));
    // The first cell's outline at the body's top-left corner, in black.
    EXPECT_EQ(image.pixelColor(40, 86), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(40, 106), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(1200, 1800), QColor(255, 255, 255)); // pages with nothing to draw stay blank
}

// The same page goes on any device: laid out in twips (a printer layout) or in preview pixels, it
// lands on an image at the image's own resolution, an inch being an inch on each, and on the
// screen at 15 twips a pixel, as the windows are laid out.
TEST(PagePainter, OnePageOnAnyDevice)
{
    const struct {
        double unitsPerTwip; // the layout's units
        int dpi; // the image's
        int left; // where the cell's left and right sides land, pixels
        int right;
    } cases[] = {
        { 1.0, 96, 96, 192 }, // a printer layout on the screen's resolution
        { 1.0, 192, 192, 384 }, { 1.0 / 15, 96, 96, 192 }, // a preview layout
        { 1.0 / 15, 288, 288, 576 }, { 1.0, 0, 96, 192 }, // a printer layout on a screen pixmap
    };
    for (const auto& c : cases) {
        PageDrawing page;
        page.scale = { c.unitsPerTwip, c.unitsPerTwip };
        const auto u = [&](double twips) { return int(std::lround(twips * c.unitsPerTwip)); };
        // One inch in from the left, one inch wide, half an inch high.
        page.cells.push_back({ { u(1440), u(720), u(2880), u(1440) }, QString(), 0x875 });
        QImage image;
        if (c.dpi > 0) {
            image = QImage(c.dpi * 4, c.dpi * 2, QImage::Format_RGB32);
            image.setDotsPerMeterX(qRound(c.dpi / 0.0254));
            image.setDotsPerMeterY(qRound(c.dpi / 0.0254));
            image.fill(Qt::white);
            QPainter painter(&image);
            paint(page, painter);
        } else {
            QPixmap pixmap(384, 192);
            pixmap.fill(Qt::white);
            QPainter painter(&pixmap);
            paint(page, painter);
            painter.end();
            image = pixmap.toImage();
        }
        const int middle = (c.dpi > 0 ? c.dpi : 96) * 3 / 4;
        const std::string label = std::to_string(c.unitsPerTwip) + " at " + std::to_string(c.dpi);
        EXPECT_EQ(image.pixelColor(c.left, middle), QColor(Qt::black)) << label;
        EXPECT_EQ(image.pixelColor(c.right, middle), QColor(Qt::black)) << label;
        EXPECT_EQ(image.pixelColor((c.left + c.right) / 2, middle), QColor(Qt::white)) << label;
        EXPECT_EQ(image.pixelColor(c.left - 2, middle), QColor(Qt::white)) << label;
    }
}

// A cell's text keeps its margin from both sides, and a text too long for its cell is cut there,
// never drawn over the next cell.
TEST(PagePainter, CellTextsStayInsideTheirMargins)
{
    PageDrawing page;
    page.scale = { 1.0 / 15, 1.0 / 15 };
    page.cellFont = { QStringLiteral("宋体"), 12, false };
    const QString longText(40, QLatin1Char('8'));
    page.cells.push_back({ { 10, 10, 110, 40 }, longText, 0x876 }); // right-aligned, far too long
    page.cells.push_back({ { 110, 10, 210, 40 }, QString(), 0x874 });
    QImage image(230, 50, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(96 / 0.0254));
    image.setDotsPerMeterY(qRound(96 / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(page, painter);
    painter.end();
    constexpr int margin = 2; // 2 points are 2.67 pixels at 96 dpi
    const auto inkBetween = [&](int from, int to) {
        for (int x = from; x <= to; ++x)
            for (int y = 12; y < 39; ++y)
                if (image.pixelColor(x, y) != QColor(Qt::white))
                    return true;
        return false;
    };
    EXPECT_TRUE(inkBetween(12 + margin, 108 - margin)); // the text is there
    EXPECT_FALSE(inkBetween(11, 10 + margin - 1)); // but not in the margins
    EXPECT_FALSE(inkBetween(110 - margin + 1, 109));
    EXPECT_FALSE(inkBetween(111, 209)); // nor in the next cell
}
