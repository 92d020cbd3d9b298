#pragma once

// A stored document as the document query reads it back: what the re-opening rules and the
// windows both speak of (with the approval kinds and window states of DocumentTypes.h). No widgets
// here.

#include "platform/db/LoadedRow.h"
#include "warehouse/DocumentTypes.h"

#include <QString>
#include <vector>

namespace warehouse {

// A stored document as the document query shows it again.
struct StoredDocumentLine {
    QString goods, name, specification, unit, price, quantity, remark, supplier;
};
struct StoredDocument {
    QString number, warehouseName, handlerName, department, approver, year, month, day;
    std::vector<StoredDocumentLine> lines;
    // The stored rows the lines were read from, each as it was read: the document's own, whatever
    // else shares its number.
    std::vector<db::LoadedRow> rows;
};

} // namespace warehouse
