#pragma once

// Opening a line of the document page in its window, by the re-opening rules of its type and status,
// and a new document of a type in the window that makes it.

#include "warehouse/DocumentTypes.h"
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

// Opens the window that makes documents of `type`, modally over `parent`, for a new document; a
// type made by no window opens nothing.
void openNewDocument(const WarehouseContext& context, const DocumentTypeDefinition& type, QWidget* parent = nullptr);

} // namespace warehouse
