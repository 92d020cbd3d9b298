// Rounding: halves to the even neighbour, non-finite and out-of-range values, whole-number division.
#include "platform/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using platform::divideRoundHalfEven;
using platform::roundHalfEven;
using platform::roundHalfEvenToInt;

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    const struct {
        double value;
        double rounded;
    } cases[] = {
        { 0.5, 0 }, { 1.5, 2 }, { 2.5, 2 }, { 3.5, 4 }, { -0.5, 0 }, { -1.5, -2 }, { -2.5, -2 }, { 2.4999, 2 },
        { 2.5001, 3 }, { -2.5001, -3 }, { 7, 7 }, { 0, 0 }, { 0.49, 0 }, { 1295.38, 1295 }, { 16829.9, 16830 },
        // Halves only up to the noise of binary fractions: the decimal text meant the half.
        { 1.005 * 100, 100 }, { 1.015 * 100, 102 }, { 2.675 * 100, 268 },
        // The report's page sizes: 16839.9 / 13 and 20298.6 - 10.
        { double(16839.9f) / 13.0, 1295 }, { double(20298.6f) - 10.0, 20289 }, { 112.5 / 15.0, 8 }, // 7.5 pixels
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
        EXPECT_EQ(roundHalfEvenToInt(c.value), int(c.rounded)) << c.value;
    }
}

TEST(Rounding, NonFiniteAndOutOfRangeValues)
{
    EXPECT_TRUE(std::isnan(roundHalfEven(std::nan(""))));
    EXPECT_EQ(roundHalfEven(INFINITY), INFINITY);
    EXPECT_EQ(roundHalfEvenToInt(std::nan("")), 0);
    EXPECT_EQ(roundHalfEvenToInt(1e12), std::numeric_limits<int>::max());
    EXPECT_EQ(roundHalfEvenToInt(-1e12), std::numeric_limits<int>::min());
    EXPECT_EQ(roundHalfEven(1e300), 1e300);
}

TEST(Rounding, WholeNumberDivision)
{
    const struct {
        std::int64_t numerator;
        std::int64_t denominator;
        std::int64_t quotient;
    } cases[] = {
        { 25, 10, 2 },
        { 35, 10, 4 },
        { 26, 10, 3 },
        { 24, 10, 2 },
        { -25, 10, -2 },
        { -35, 10, -4 },
        { -26, 10, -3 },
        { 20, 10, 2 },
        { 0, 10, 0 },
        { 5, 10, 0 },
        { 15, 10, 2 },
        { 1, 3, 0 },
        { 2, 3, 1 },
        { std::numeric_limits<std::int64_t>::max(), 2, std::numeric_limits<std::int64_t>::max() / 2 + 1 },
        { std::numeric_limits<std::int64_t>::min(), 10000, -922337203685478 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(divideRoundHalfEven(c.numerator, c.denominator), c.quotient) << c.numerator << " / " << c.denominator;
    const __int128 big = __int128(std::numeric_limits<std::int64_t>::max()) * 10 + 5;
    EXPECT_TRUE(divideRoundHalfEven<__int128>(big, 10) == std::numeric_limits<std::int64_t>::max() + __int128(1));
}
