#pragma once

// The approval documents: the write-off 报损单, the requisition 领料单 (posted as goods-out 出库单) and
// the purchase request 请购单 (posted as goods-in 入库单). What sets one apart is its definition's
// ApprovalSave (DocumentTypes.h); the checks, the publishing and the posting are written once here.
//
// Publishing checks the header, the line boxes, the number and, for a new document (a re-opened
// write-off too, each line against its own stored warehouse), the stock or the goods' maximum,
// each line against what the earlier lines of the document leave; then, with the approval prompt's
// answer, it stores one row per filled line ("已批准/未审核" or "待批准") under a claimed number
// (DocumentNumber.h), or, for a re-opened pending document, changes only its stored lines' status
// (and approver). Posting needs every filled line to be one of the document's own stored
// "已批准/未审核" lines, checks the quantities the window shows against the stock, and then either
// posts those lines in place with that quantity, or numbers a new document of the type it is
// posted as and writes one row per line, and moves the stock.
//
// Each publish and each posting is one transaction: a refusal or a failure changes nothing. A
// re-opened document is published or posted only while every line the window loaded is still as
// loaded (another program may have approved, cancelled, posted, changed or deleted it meanwhile);
// otherwise db::RecordChanged, and nothing is written. A
// stored document's warehouse and handler are taken from its stored lines, never looked up by name
// (names are not unique); each window line takes the first of the document's own stored lines of
// its goods still in the state the window shows. Quantities and prices are plain decimals as typed,
// stored as ten-thousandths. Refusals throw platform::Refusal (LineRefusal when a line box is to
// blame); engine failures throw db::DbError. No widgets here.

#include "warehouse/DocumentTypes.h"
#include "warehouse/documents/DocumentLines.h"

namespace warehouse {

// What a posting did: the document it wrote (none when the rows were posted in place), and how many
// rows it wrote and lines it posted.
struct ApprovalPosting {
    qint64 serial = 0; // the new document's 编号
    QString number; // its 单据编号
    int rowsWritten = 0; // its rows: none when every line handed out "0"
    int linesPosted = 0;
};

class ApprovalDocuments {
public:
    // The documents of `type` (one of documentTypes() with an ApprovalSave), checked with the
    // user's `rights` (the safety limit lets "高级用户" through). Throws std::logic_error for a type
    // without an ApprovalSave.
    ApprovalDocuments(db::Database& database, const DocumentTypeDefinition& type, const QString& rights);

    // The checks before the approval prompt. `reopened`: the window shows a stored "待批准"
    // document. Sets the keys of a new document.
    void checkPublish(DocumentInput& document, bool reopened) const;

    // Checks again and stores, in one transaction. Approval::None stores nothing. A new document's
    // number is claimed (renumbered from `today`'s rule when it was taken); returned.
    ClaimedNumber publish(DocumentInput& document, Approval approval, bool reopened, const QDate& today) const;

    // Posts the stored "已批准/未审核" document shown in the window, dated `today`, in one
    // transaction. Sets the document's department to the stored handler's, the lines' supplier keys
    // to those resolved, and its serial to the new document's when one was written.
    ApprovalPosting post(DocumentInput& document, const QDate& today) const;

private:
    std::vector<CheckedLine> checked(DocumentInput& document, bool reopened) const;

    db::Database* m_database;
    const DocumentTypeDefinition* m_type;
    const ApprovalSave* m_save;
    QString m_rights;
};

} // namespace warehouse
