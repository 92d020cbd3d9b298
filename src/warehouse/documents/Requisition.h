#pragma once

// The requisition 领料单 and its posting as goods-out 出库单.
//
// Publishing checks the requisition (date, goods, handler, warehouse, quantities and prices, the
// number), for a new one also the stock and the safety limit, and then, with the approval prompt's
// answer, stores one 领料单 row per filled line ("已批准/未审核" or "待批准") under a claimed number
// (DocumentNumber.h); a re-opened pending
// requisition only has its stored lines' status changed. Posting checks the quantities handed out
// against the stock, numbers a new 出库单, writes one row per line whose quantity is not "0",
// lowers the stock and marks the requisition lines "已审核".
//
// Each publish and each posting is one transaction: a refusal or a failure changes nothing. A
// stored requisition's warehouse and handler are taken from its stored lines, never looked up by
// name (names are not unique); each window line takes the first of the document's own stored
// lines (the rows read when it was opened) of its goods still in the state the window shows, so two
// lines of the same goods change two stored lines, and another document of the same number none.
//
// Quantities and prices are plain decimals as typed (StockService's plainQuantity), stored as
// ten-thousandths. Refusals throw platform::Refusal (LineRefusal when a line box is to blame);
// engine failures throw db::DbError. No widgets here.

#include "warehouse/documents/DocumentLines.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace warehouse {

using RequisitionLine = DocumentLine;
using RequisitionDocument = DocumentInput;

struct PostedIssue {
    qint64 serial = 0; // the new 出库单's 编号
    QString number; // its 单据编号, IssueDocNumber
    int rowsWritten = 0; // 出库单 rows; none when every line handed out "0"
};

class Requisition {
public:
    explicit Requisition(db::Database& database)
        : m_database(&database)
    {
    }

    // The checks before the approval prompt. `reopened`: the window shows a stored "待批准"
    // requisition (PendingDocReopened). `rights`: CurrentUserRights.
    void checkPublish(RequisitionDocument& document, bool reopened, const QString& rights) const;

    // Checks again and stores, in one transaction. Approval::None stores nothing. A new
    // requisition's number is claimed (renumbered from `today`'s rule when it was taken); returned.
    ClaimedNumber publish(RequisitionDocument& document, Approval approval, bool reopened, const QString& rights,
        const QDate& today) const;

    // Posts the stored "已批准/未审核" requisition shown in the window as a goods-out document dated
    // `today`, in one transaction. Sets the document's serial to the goods-out serial and its
    // department to the stored handler's.
    PostedIssue post(RequisitionDocument& document, const QString& rights, const QDate& today) const;

private:
    std::vector<CheckedLine> checked(RequisitionDocument& document, bool reopened, const QString& rights) const;

    db::Database* m_database;
};

} // namespace warehouse
