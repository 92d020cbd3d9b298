#pragma once

// The write-off 报损单: goods lost or damaged leave the stock through approval.
//
// Publishing checks the date, handler, warehouse and first line, the quantities and prices, the
// number and the stock (each line against what the earlier lines of the same goods leave; a
// quantity that is no number is refused with the stock message), and then, with the approval
// prompt's answer, stores one 报损单 row per filled line ("已批准/未审核" or "待批准") under a claimed
// number (DocumentNumber.h); a re-opened pending write-off, checked against its own stored
// warehouse, only has its stored lines' status changed. Posting needs every filled line to be one
// of the document's own stored "已批准/未审核" lines, checks the quantities the window shows against
// the stock, moves each line to "已审核" with that quantity, and lowers the stock by it.
//
// Each publish and each posting is one transaction: a refusal or a failure changes nothing. A
// stored write-off's warehouse and handler are taken from its stored lines, never looked up by
// name. Refusals throw platform::Refusal (LineRefusal when a line box is to blame); engine failures
// throw db::DbError. No widgets here.

#include "warehouse/documents/DocumentLines.h"

namespace warehouse {

class WriteOff {
public:
    explicit WriteOff(db::Database& database)
        : m_database(&database)
    {
    }

    // The checks before the approval prompt. `reopened`: the window shows a stored "待批准"
    // write-off (PendingDocReopened). Sets the keys of a new write-off.
    void checkPublish(DocumentInput& document, bool reopened) const;

    // Checks again and stores, in one transaction. Approval::None stores nothing. A new write-off's
    // number is claimed (renumbered from `today`'s rule when it was taken); returned.
    ClaimedNumber publish(DocumentInput& document, Approval approval, bool reopened, const QDate& today) const;

    // Posts the stored "已批准/未审核" write-off shown in the window, in one transaction; sets the
    // document's department to the stored handler's. Returns the number of lines posted: every
    // filled line, or a refusal.
    int post(DocumentInput& document) const;

private:
    std::vector<CheckedLine> checked(DocumentInput& document, bool reopened) const;

    db::Database* m_database;
};

} // namespace warehouse
