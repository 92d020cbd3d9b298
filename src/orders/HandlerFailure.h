#pragma once

// The shipping-item list and the customer archive still name the handler-failure report by its
// earlier place; it lives in the platform now (platform/ui/HandlerFailure.h).

#include "platform/ui/HandlerFailure.h"

namespace orders {

using ui::reportHandlerFailure;

} // namespace orders
