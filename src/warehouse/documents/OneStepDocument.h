#pragma once

// The one-step documents: a transfer 调拔单, a lend-out 借出单, a borrow-in 借入单, a goods-in
// 入库单 and a return 退库单. Saving one checks the header, then every filled line (a line whose
// goods code is not empty), then the stock of every filled line against what the document's
// earlier lines leave (StockService::checkMoves), and then stores one row per filled line and moves
// its stock: out of the line's warehouse, into it, or both for a transfer. The number is claimed
// inside the save's transaction (DocumentNumber.h).
//
// A save is one transaction: a refusal or a failure stores nothing. Keys are those the pickers
// chose; a box whose text has no key counts as not chosen. Quantities are plain decimals above 0,
// prices plain decimals (an empty price is "0"), both stored as ten-thousandths; the date is stored
// as yyyy-MM-dd. Refusals throw platform::Refusal (LineRefusal when a line box is to blame); a
// failure of the engine, or a maximum stock that cannot be read, throws OneStepFailure with the
// document's own failure message. No widgets here.

#include "platform/Decimal.h"
#include "warehouse/DocumentTypes.h"
#include "warehouse/documents/DocumentNumber.h"
#include "warehouse/documents/DocumentRefusal.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace warehouse {

// One line row of the window, as its boxes and keys read.
struct OneStepLine {
    QString goods; // 货物编号
    QString quantity; // 数量
    QString price; // 单价: goods-in and return
    QString remark; // 备注
    // The line's warehouse (lend-out, borrow-in) or the transfer's source, shown and chosen.
    QString warehouseName, warehouseId;
    // The transfer's target.
    QString targetName, targetId;
    // The goods-in line's supplier.
    QString supplierName, supplierId;

    bool filled() const { return !goods.isEmpty(); }
};

// A filled line as the check leaves it: what the store takes, parsed once.
struct CheckedOneStepLine {
    QString goods;
    platform::Decimal quantity;
    platform::Decimal price;
    QString remark;
    // The warehouse the goods leave and the one they enter, as the kind has them.
    std::optional<qint64> from, to;
    QString supplierId;
};

// The window's header and footer boxes and keys. Saving writes back the empty prices as "0".
struct OneStepDocument {
    // The type saved: one of documentTypes() with a OneStepSave.
    const DocumentTypeDefinition* type = nullptr;
    QString number; // 编号
    qint64 serial = 0; // DocSequence
    QString year, month, day;
    QString handlerName, handlerId; // 经办人, HandlerId
    // The header warehouse of goods-in and return (存放仓库, WarehouseId).
    QString warehouseName, warehouseId;
    // The lend-out's receiving department (供应商, SupplierId); empty elsewhere.
    QString receiverId;
    // The goods-in's deliverer (送料人).
    QString deliverer;
    std::vector<OneStepLine> lines;
};

// What the windows say and log of each kind, from its type's definition.
struct OneStepTexts {
    QString documentType; // "调拔单", the numbering rule and the document table
    QString success; // "新增调拔单成功!"
    QString failure; // "新增调拔单失败!"
    QString logEntry; // "新增调拔单"; empty: the kind writes no log entry
};
OneStepTexts oneStepTexts(const DocumentTypeDefinition& type);

// A save that failed on the way: nothing is stored; the message is the document's failure text.
class OneStepFailure : public platform::Refusal {
public:
    explicit OneStepFailure(const QString& text)
        : platform::Refusal(text)
    {
    }
};

class OneStepDocuments {
public:
    explicit OneStepDocuments(db::Database& database)
        : m_database(&database)
    {
    }

    // Checks and stores `document` in one transaction, under its number claimed (another, by
    // `today`'s rule, when it was taken meanwhile): the document's number and serial become those
    // stored, and the claim is returned.
    ClaimedNumber save(OneStepDocument& document, const QDate& today) const;

private:
    std::vector<CheckedOneStepLine> check(OneStepDocument& document) const;
    void store(const OneStepDocument& document, const std::vector<CheckedOneStepLine>& lines) const;

    db::Database* m_database;
};

} // namespace warehouse
