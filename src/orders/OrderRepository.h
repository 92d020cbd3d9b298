#pragma once

// Storing, changing, deleting and listing the orders of Basic_Khgl. Every value is bound; texts are
// trimmed and the payment time is brought to 'yyyy-MM-dd HH:mm:ss' before they are stored, so the
// order query's period comparisons never miss an order (an unpaid order's empty time falls in no
// period). Writes of more than one statement run in
// one db::Transaction.
//
// Throws OrderError for a payment time that is no date or a key text that is no number, and
// db::DbError for what the engine refuses.
//
// Statements are prepared on the connection given; keep a repository only as long as one
// operation (the shared connection is reopened around compaction).

#include "orders/OrderSchema.h"
#include "platform/ErrorText.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace orders {

// The twelve order texts, in the order of orderFieldColumns().
using OrderFields = std::array<QString, OrderFieldCount>;

// A check of the program's own refused the texts (its source is the program's).
class OrderError : public platform::SourcedError {
public:
    explicit OrderError(const QString& description);
};

// The texts as they are stored: trimmed, the payment time in the stored form, or empty for an
// order not paid yet. Throws OrderError when the payment time is neither empty nor a date.
OrderFields storableOrder(const OrderFields& typed);

// A key text as a box or the list holds it. Throws OrderError when it is no whole number.
qint64 parseOrderKey(const QString& text);

class OrderRepository {
public:
    explicit OrderRepository(db::Database& database);

    // Stores a new order and returns the key the database gave it.
    qint64 insert(const OrderFields& fields);
    // Deletes the order `key` and stores the fields as a new order (new key, returned), in one
    // transaction: when the insert fails the old order is still there.
    qint64 change(qint64 key, const OrderFields& fields);
    // Deletes the orders of these keys, all or none. Returns how many rows went.
    int remove(const std::vector<qint64>& keys);
    int removeAll();

    std::optional<qint64> highestKey();
    qint64 count();

    // Every order, by key, in the record list's row shape: the key, the twelve texts (Null as ""),
    // and the key again for the list's hidden key column.
    std::vector<QStringList> listRows();

private:
    db::Database& m_db;
    std::optional<db::Statement> m_insert;
};

} // namespace orders
