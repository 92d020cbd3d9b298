#include "report/PagePainter.h"
#include "report/PrintClsMod.h"
#include "report/ReportTestSupport.h"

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
        EXPECT_EQ(PagePainter::qtTextFlags(c.format), c.flags) << std::hex << c.format;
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
