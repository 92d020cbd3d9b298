#pragma once

// Storing, changing, deleting and listing the orders of Basic_Khgl. Every value is bound; texts are
// trimmed and the payment time is brought to 'yyyy-MM-dd HH:mm:ss' before they are stored, so the
// order query's period comparisons never miss an order (an unpaid order's empty time falls in no
// period). Writes of more than one statement run in
// one db::Transaction.
//
// Typed texts become a CheckedOrder first (checkOrder), which refuses a payment time that is no
// date and an amount that is no number; the repository stores only checked orders. Throws
// OrderError for a key text that is no number and db::DbError for what the engine refuses.
//
// Statements are prepared on the connection given; keep a repository only as long as one
// operation (the shared connection is reopened around compaction).

#include "orders/OrderSchema.h"
#include "platform/Decimal.h"
#include "platform/ErrorText.h"
#include "platform/RecordRowSource.h"
#include "platform/Refusal.h"
#include "platform/TextColumns.h"
#include "platform/db/Database.h"
#include "platform/db/KeyedRecordRows.h"
#include "platform/db/LoadedRow.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace orders {

// The twelve order texts, in the order of orderFieldColumns().
using OrderFields = std::array<QString, OrderFieldCount>;

// Indexes of the three amounts among the order texts.
constexpr int PayableField = 6; // 应付货款
constexpr int AmountField = 7; // 总金额
constexpr int PostageField = 11; // 实付邮费

// A key text that is no number: the program's own failure (its source is the program's).
class OrderError : public platform::SourcedError {
public:
    explicit OrderError(const QString& description);
};

// An order as the rules accept it. `texts` are what is stored: trimmed, the payment time in the
// stored form or empty for an order not paid yet, the amounts as typed (the text is what the
// lists show and the query reads again). The amounts as numbers, none where the text is empty.
struct CheckedOrder {
    OrderFields texts;
    std::optional<platform::Decimal> payable;
    std::optional<platform::Decimal> amount;
    std::optional<platform::Decimal> postage;
};

// Checks typed texts once, at the window's edge. Throws platform::Refusal (title "提示", the
// exclamation icon) naming the field and its text, when the payment time is neither empty nor a
// date or an amount is neither empty nor a number.
CheckedOrder checkOrder(const OrderFields& typed);

// The refusal of an order's text as checkOrder words it: title "提示", the exclamation icon.
platform::Refusal orderRefusal(const QString& text);
// The same refusal naming the sheet row an import read the order from ("第7行：…").
platform::Refusal refusalOfRow(qint64 row, const platform::Refusal& refusal);

// The statement of OrderRepository::listRows.
QString orderListSelect();

// A key text as a box or the list holds it. Throws OrderError when it is no whole number.
qint64 parseOrderKey(const QString& text);

class OrderRepository {
public:
    explicit OrderRepository(db::Database& database);

    // Stores a new order and returns the key the database gave it.
    qint64 insert(const CheckedOrder& order);
    // The order `key` as a window shows it: the twelve texts of its list row.
    static db::LoadedRow loadedRow(qint64 key, const OrderFields& shown);
    // The order `key` as it is now, none when there is no such order.
    std::optional<db::LoadedRow> load(qint64 key);
    // Deletes the order as loaded and stores the order anew (new key, returned), in one
    // transaction: when the insert fails the old order is still there. Throws db::RecordChanged,
    // writing nothing, when the order is gone or not as loaded any more.
    qint64 change(const db::LoadedRow& loaded, const CheckedOrder& order);
    // Deletes these orders as loaded, all or none (db::RecordChanged when one is not as loaded).
    // Returns how many rows went.
    int remove(const std::vector<db::LoadedRow>& loaded);
    int removeAll();

    std::optional<qint64> highestKey();
    qint64 count();

    // Every order, by key, in the record list's row shape: the key, the twelve texts (Null as ""),
    // and the key again for the list's hidden key column. The texts go straight from the engine's
    // bytes into the columns, with no string of their own.
    platform::TextColumns listRows();

private:
    db::Database& m_db;
    std::optional<db::Statement> m_insert;
};

// The order list of Basic_Khgl without its texts: every order's key, by key (8 bytes an order),
// and the rows read by key when the list asks for them, in listRows' row shape. An order stored no
// longer shows its key and empty texts. Throws db::DbError.
std::unique_ptr<db::KeyedRecordRows> orderListRows(db::DatabaseAccess database);

} // namespace orders
