#pragma once

// The approval documents' kinds and the states a window shows one in, and a stored document as the
// document query reads it back: what the re-opening rules and the windows both speak of. No widgets
// here.

#include <QString>
#include <vector>

namespace warehouse {

enum class DocKind { WriteOff, Requisition, PurchaseRequest };

// The states an opener can show a window in.
enum class DocState {
    NewWriteOff,
    NewRequisition,
    NewPurchaseRequest,
    Pending, // "待批准", any of the three
    Approved, // "已批准/未审核", any of the three
    PostedWriteOff,
    PostedRequisition,
    PostedGoodsOut,
    Cancelled, // "已取消" write-off or purchase request
    CancelledRequisition,
    PostedGoodsIn,
};

// A stored document as the document query shows it again.
struct StoredDocumentLine {
    QString goods, name, specification, unit, price, quantity, remark, supplier;
};
struct StoredDocument {
    QString number, warehouseName, handlerName, department, approver, year, month, day;
    std::vector<StoredDocumentLine> lines;
    // The stored rows (rowids) the lines were read from: the document's own, whatever else shares
    // its number.
    std::vector<qint64> rows;
};

} // namespace warehouse
