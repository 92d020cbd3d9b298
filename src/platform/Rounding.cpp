#include "platform/Rounding.h"

#include <cmath>
#include <limits>

namespace platform {

double roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double below = std::floor(value);
    constexpr double Noise = 1e-9;
    if (std::fabs(value - below - 0.5) < Noise)
        return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
    return std::round(value);
}

int roundHalfEvenToInt(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = roundHalfEven(value);
    if (rounded <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (rounded >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(rounded);
}

} // namespace platform
