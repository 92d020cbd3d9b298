// Box geometry shown as {left, top, width, height} in failed comparisons.
#pragma once

#include "waybill/carriers/CarrierDefinition.h"

#include <ostream>

namespace waybill {

// Failed comparisons show the geometry as {left, top, width, height}.
inline void PrintTo(const BoxGeometry& g, std::ostream* os)
{
    *os << "{" << g.left << ", " << g.top << ", " << g.width << ", " << g.height << "}";
}

} // namespace waybill
