#pragma once

// The purchase request 请购单 and its posting as goods-in 入库单.
//
// Publishing checks the request (date, goods, requester, warehouse, on a re-opened pending request
// the approver, then the requested quantities and prices, the number), for a new one also the
// goods' maximum (each line against what the earlier lines of the same goods bring), and then,
// with the approval prompt's answer, stores one 请购单 row per filled line ("已批准/未审核" or
// "待批准"; approving a new request needs the approver). A re-opened pending request only has its
// stored lines' status, and on approval their approver, rewritten. Posting takes each line's
// received quantity and supplier, checks the maximum again, numbers a new goods-in document from
// the 入库单 rule and today, writes one 入库单 row per filled line ("已审核", delivered by the
// approver), raises the stock and marks the request lines "已审核".
//
// Each publish and each posting is one transaction: a refusal or a failure changes nothing. The
// request's number and the goods-in number are claimed inside the transaction (DocumentNumber.h);
// a line received as 0 writes its 入库单 row but changes no stock. A
// stored request's warehouse, handler, approver, prices and remarks are taken from its stored
// lines, never looked up by name. Refusals throw platform::Refusal (LineRefusal when a line box is
// to blame); engine failures throw db::DbError. No widgets here.

#include "warehouse/documents/DocumentLines.h"

namespace warehouse {

struct PostedReceipt {
    qint64 serial = 0; // the new 入库单's 编号
    QString number; // its 单据编号, ReceiptDocNumber
    int rowsWritten = 0;
};

class PurchaseRequest {
public:
    explicit PurchaseRequest(db::Database& database)
        : m_database(&database)
    {
    }

    // The checks before the approval prompt. `reopened`: the window shows a stored "待批准"
    // request (PendingDocReopened). Sets the keys of a new request.
    void checkPublish(DocumentInput& document, bool reopened) const;

    // Checks again and stores, in one transaction. Approval::None stores nothing; approving a new
    // request without an approver is refused. A new request's number is claimed (renumbered from
    // `today`'s rule when it was taken); returned.
    ClaimedNumber publish(DocumentInput& document, Approval approval, bool reopened, const QDate& today) const;

    // Posts the stored "已批准/未审核" request shown in the window as a goods-in document dated
    // `today`, in one transaction. Sets the document's department to the stored handler's and the
    // lines' supplier keys to those stored.
    PostedReceipt post(DocumentInput& document, const QDate& today) const;

private:
    std::vector<CheckedLine> checked(DocumentInput& document, bool reopened) const;

    db::Database* m_database;
};

} // namespace warehouse
