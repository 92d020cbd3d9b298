// Twips to pixels: fractional edges to the nearest pixel, whole-pixel moves keeping the size.
#include "platform/Geometry.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct PixelCase {
    double left, top, width, height;
    QRect expected;
};

TEST(GeometryTest, FractionalTwipsGoToTheNearestPixelAtEachEdge)
{
    const std::vector<PixelCase> cases = {
        { 3480, 240, 5055, 270, QRect(232, 16, 337, 18) },
        // A handle centred on an edge: 227.5 pixels, a half upwards.
        { 3412.5, 172.5, 135, 135, QRect(228, 12, 9, 9) },
        { 3427.5, 187.5, 135, 135, QRect(229, 13, 9, 9) },
        { -67.5, -67.5, 135, 135, QRect(-4, -4, 9, 9) },
        { 100.4, 7.4, 29.9, 7.6, QRect(7, 0, 2, 1) },
    };
    for (const PixelCase& c : cases)
        EXPECT_EQ(platform::twipsRect(c.left, c.top, c.width, c.height), c.expected) << c.left << ", " << c.top;
}

TEST(GeometryTest, MovingByWholePixelsOfTwipsKeepsThePixelSize)
{
    // A control dragged pixel by pixel must move by one pixel each time, whatever its fractions.
    const double fractions[] = { 0, 3.25, 7.5, 11.75 };
    for (double fraction : fractions) {
        const QRect start = platform::twipsRect(1000 + fraction, 2000 + fraction, 1000.5, 270.25);
        for (int step = -40; step <= 40; ++step) {
            const double travel = step * platform::TwipsPerPixel;
            EXPECT_EQ(platform::twipsRect(1000 + fraction + travel, 2000 + fraction - travel, 1000.5, 270.25),
                start.translated(step, -step))
                << fraction << " by " << step;
        }
    }
}

} // namespace
