#pragma once

// The shipping-item list still names the error wording by its earlier place; it lives in the
// platform now (platform/ErrorText.h).

#include "platform/ErrorText.h"

namespace orders {

using platform::labelledErrorMessage;
using platform::plainErrorMessage;

} // namespace orders
