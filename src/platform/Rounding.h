#pragma once

// Banker's rounding, the one rounding rule of the program: to the nearest whole number, a half
// to the even neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2). Report layouts, money totals
// and waybill offsets all round with it.

namespace platform {

// Rounds a double. A value within 1e-9 of a half counts as a half: 1.015 * 100 is
// 101.49999999999999 in binary, and the decimal text it came from meant the half. Infinities and
// NaN come back unchanged.
double roundHalfEven(double value);

// roundHalfEven as an int; values beyond int's range are held at its ends, NaN gives 0.
int roundHalfEvenToInt(double value);

// numerator / denominator rounded by the same rule, exactly, in whole numbers of any width (the
// decimal type divides 128-bit products with it). The denominator must be positive.
template <typename Int> Int divideRoundHalfEven(Int numerator, Int denominator)
{
    const Int quotient = numerator / denominator;
    const Int rest = numerator % denominator;
    if (rest == 0)
        return quotient;
    // The rest against what is left to the next multiple, so nothing overflows.
    const Int kept = rest < 0 ? -rest : rest;
    const Int left = denominator - kept;
    if (kept > left || (kept == left && quotient % 2 != 0))
        return numerator < 0 ? quotient - 1 : quotient + 1;
    return quotient;
}

} // namespace platform
