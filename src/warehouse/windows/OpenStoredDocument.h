#pragma once

// Opening a line of the document page in its window, by the re-opening rules of its type and status.

#include "warehouse/WarehouseContext.h"
#include "warehouse/stock/DocumentQuery.h"

class QWidget;

namespace warehouse {

// Opens row `row` of `list` modally over `parent`, in the window and state its type and status
// allow, on `context` (whose connection is the live database the lines are read from), and returns
// whether the list should be read again. The type is the one the list was made for. A row of a
// type or status without a rule opens nothing and returns false.
bool OpenDocumentFromQuery(
    const WarehouseContext& context, const DocumentQueryResult& list, int row, QWidget* parent = nullptr);

} // namespace warehouse
