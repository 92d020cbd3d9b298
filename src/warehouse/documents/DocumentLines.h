#pragma once

// What the three approval documents share below their windows: the boxes of a document window as
// read (DocumentInput), the checks of the date and of the line boxes, the keys of the handler,
// warehouse and supplier a new document names, and the stored lines a re-opened document is
// matched with. Refusals throw platform::Refusal (LineRefusal when a line box is to blame);
// engine failures throw db::DbError. No widgets here.

#include "platform/Decimal.h"
#include "platform/db/LoadedRow.h"
#include "warehouse/documents/DocumentNumber.h"
#include "warehouse/documents/DocumentRefusal.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace warehouse {

inline const QString StatusApproved = QStringLiteral("已批准/未审核");
inline const QString StatusPending = QStringLiteral("待批准");
inline const QString StatusPosted = QStringLiteral("已审核");
inline const QString StatusCancelled = QStringLiteral("已取消");

// "货物编号：", the lead of every line refusal.
inline const QString CodeLead = QStringLiteral("货物编号：");

// One line row of a document window, as its boxes read.
struct DocumentLine {
    QString goods {}; // 货物编号
    QString requested {}; // 申请数量
    QString quantity {}; // 数量: handed out, written off or received
    QString price {}; // 单价
    QString remark {}; // 备注
    QString supplier {}; // 供应商, the name
    QString supplierId {}; // RowSupplierIds

    bool filled() const { return !goods.isEmpty(); }
};

// The window's header boxes and fields. The operations may write back: empty prices become "0",
// the keys a new document names, the serial and the department.
struct DocumentInput {
    QString number; // 编号
    qint64 serial = 0; // DocSerial
    QString year;
    QString month;
    QString day;
    QString warehouseName; // 存放仓库
    QString warehouseId; // DocWarehouseId
    qint64 warehouseKey = 0; // the warehouse a new document's check resolved: what it stores
    QString handlerName; // 经办人
    QString handlerId; // DocHandlerId
    QString department; // Text1
    QString approver; // 客户
    std::vector<DocumentLine> lines;
    // The stored lines the window read when it opened a stored document, each as it was read
    // (documentLineShape): re-publishing and posting go ahead only while every one of them is still
    // so, and match the window's lines among these only, so another document that shares the
    // number is never touched. Empty for a new document.
    std::vector<db::LoadedRow> storedRows;
};

// The approval prompt's answer.
enum class Approval { None, Granted, Pending };

// The date of the three boxes; nothing when they do not make a real day.
std::optional<QDate> documentDate(const QString& year, const QString& month, const QString& day);

// The header checks of a requisition or purchase request, in this order: a real date, goods in the
// first line, the handler (`handlerRefusal` when empty), the warehouse.
void checkHeader(const DocumentInput& document, const QString& handlerRefusal);

// A value's stored form: its ten-thousandths.
QVariant unitsOf(platform::Decimal value);

// A filled line as its check leaves it: the values the store takes, parsed once.
struct CheckedLine {
    int row = 0; // the window's line row
    QString goods;
    // The checked quantity box (申请数量 or 数量): its value, and the text as typed for the stock
    // refusals, which quote it.
    platform::Decimal quantity;
    QString quantityText;
    platform::Decimal price;
    QString remark;
    QString supplierId; // set where a posting resolves the line's supplier
};

// How the line boxes of one operation are checked, filled lines only: the quantity box `box`
// (`emptyWords` after the code when it is empty; " 请填写数值类型!" when it must be and is not a
// plain quantity), then the supplier when one is required, then the price. Every empty price
// becomes "0", filled line or not, up to the refused line. Returns the filled lines, checked; a
// quantity that need not be a number and is not one is 0 there (the stock check refuses it by its
// text).
struct LineRules {
    LineBox box;
    QString emptyWords;
    bool numberRequired = true;
    bool supplierRequired = false;
};
std::vector<CheckedLine> checkLines(DocumentInput& document, const LineRules& rules);

// The key of what a box names: the picked one while the box still shows its name, else the first
// registered under the typed name; `refusal` when none is.
QString resolveHandler(db::Database& database, const QString& id, const QString& name, const QString& refusal);
qint64 resolveWarehouse(db::Database& database, const QString& id, const QString& name);
QString resolveSupplier(db::Database& database, const QString& id, const QString& name, const QString& refusal);

// A line of document table `table` (one of documentTables()) as a window loads it: keyed by its
// rowid, with every column of the line, so a line another program changed in any way (its status,
// quantity, approver …) is not as loaded any more. The header of a document is stored in each of
// its lines: the lines' versions are the document's.
db::RowShape documentLineShape(const QString& table);

// The rows `rowids` of `table` as they are now, in that order; a row that is gone is left out.
std::vector<db::LoadedRow> loadDocumentLines(
    db::Database& database, const QString& table, const std::vector<qint64>& rowids);

// Inside the transaction of a publish or a posting of a stored document: throws db::RecordChanged
// unless every line the window loaded (DocumentInput::storedRows) is still as it was loaded.
void requireLoadedLines(db::Database& database, const DocumentInput& document);

// A stored line of a document table: its row, its own keys and the `columns` asked for.
struct StoredLine {
    qint64 rowid = 0;
    QString handlerId;
    qint64 warehouseId = 0;
    QVariantList values;
};

// For each window line, the first of the document's stored rows (DocumentInput::storedRows) of
// `table` (one of documentTables()) with the document's number, the line's goods and `status` that no
// earlier window line took; nothing for an empty or unmatched line. `columns` are fixed names of the code, never typed
// text.
std::vector<std::optional<StoredLine>> matchStoredLines(db::Database& database, const QString& table,
    const DocumentInput& document, const QString& status, const QStringList& columns = {});

void setLineStatus(db::Database& database, const QString& table, qint64 rowid, const QString& status);

// Publishing a re-opened pending document: each window line's stored pending line takes `status`,
// and the approver too when `approver` is given; a line without one is passed over.
void restatePendingLines(db::Database& database, const QString& table, const DocumentInput& document,
    const QString& status, const QString* approver = nullptr);

// The columns of a document table that a new document's lines fill besides the shared ones.
struct NewLineColumns {
    const char* date; // the document's date, yyyy-MM-dd
    const char* price;
    const char* quantity; // the checked quantity
    bool approver; // 批准人 from the 客户 box
};

// Publishing a new document: claims its number (the one shown, or the next free one when another
// document took it meanwhile; ClaimedNumber) and stores one row of `table` per filled line, with
// the serial, number, keys, date, `status` and each line's price, quantity and remark. The
// document's serial and number become those stored.
ClaimedNumber storeNewLines(db::Database& database, const QString& table, const NewLineColumns& columns,
    DocumentInput& document, const std::vector<CheckedLine>& lines, const QString& status, const QDate& today);

// A posting's new document of `type` ("出库单", "入库单"): the next free number of its rule and
// `today`, claimed. A type without a rule is refused.
ClaimedNumber numberPostedDocument(db::Database& database, const QString& type, const QDate& today);

// For each filled window line, its stored line; a line without one is refused, naming the
// document kind (`kind`: "领料单", "请购单").
void requireStoredLines(
    const DocumentInput& document, const std::vector<std::optional<StoredLine>>& stored, const QString& kind);

// The department of a handler, when it has one.
std::optional<QString> departmentOf(db::Database& database, const QString& handlerId);

} // namespace warehouse
