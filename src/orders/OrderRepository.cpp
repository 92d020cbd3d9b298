/*
 * Checks typed order texts and moves orders in and out of Basic_Khgl. checkOrder comes first, and
 * its CheckedOrder is what insert and change take; load and loadedRow give the LoadedRow that
 * change and remove need to delete an order. The field names come from orderFieldColumns, so
 * position i means the same field in the texts, the bound values and the rows read. insert keeps
 * its prepared statement for the repository's life, while load prepares its own at each call.
 */
#include "orders/OrderRepository.h"

#include "platform/DateText.h"

#include <numeric>

namespace orders {

OrderError::OrderError(const QString& description)
    : platform::SourcedError(QString::fromLatin1(platform::ProgramErrorSource), description)
{
}

namespace {

    // An amount as typed: none when empty; refused, naming its column, when it is no number. An
    // amount beyond what money holds is no amount the shop can mean either. "¥80.50" and "80元"
    // are 80.50 and 80, and are kept as those numbers, which the sums read.
    std::optional<platform::Decimal> checkedAmount(OrderFields& texts, int field)
    {
        // A reference into the caller's array: an accepted amount rewrites the text that will be
        // stored, not a copy of it.
        QString& text = texts[size_t(field)];
        if (text.isEmpty())
            return std::nullopt;
        try {
            const platform::Decimal amount = platform::amountValue(text);
            text = platform::amountNumberText(text);
            return amount;
        } catch (const platform::DecimalError&) {
            // The assignment above has not happened when either call throws, so the message quotes
            // the text as it was entered. Both values go into one arg call, which keeps a "%1"
            // typed by the operator from being taken for a placeholder.
            throw orderRefusal(QStringLiteral("%1“%2”不是数字，可用的写法：80.5、1280、1,280.00")
                                   .arg(orderFieldColumns()[size_t(field)], text));
        }
    }

} // namespace

platform::Refusal orderRefusal(const QString& text)
{
    return platform::Refusal(text, QStringLiteral("提示"), platform::MessageIcon::Exclamation);
}

// The row number is filled in before the refusal's text, so percent signs within that text are
// never replaced. Title, icon and buttons pass through unchanged.
platform::Refusal refusalOfRow(qint64 row, const platform::Refusal& refusal)
{
    // Named by its row, so the operator finds it in a sheet of thousands.
    return platform::Refusal(
        QStringLiteral("第%1行：%2").arg(row).arg(refusal.text()), refusal.title(), refusal.icon(), refusal.buttons());
}

CheckedOrder checkOrder(const OrderFields& typed)
{
    CheckedOrder order;
    // Trimming comes before the checks, so a text of blanks counts as empty: no payment time, or
    // no amount.
    for (size_t i = 0; i < order.texts.size(); ++i)
        order.texts[i] = typed[i].trimmed();
    // An order not paid yet has no payment time: it is stored empty, and no period holds it.
    QString& paidText = order.texts[PaymentTimeField];
    if (!paidText.isEmpty()) {
        const std::optional<QString> paid = platform::normalizeDateTimeText(paidText);
        if (!paid)
            throw orderRefusal(QStringLiteral("订单付款时间“%1”不是有效的日期时间，%2")
                                   .arg(paidText, platform::acceptedDateTimeForms()));
        paidText = *paid;
    }
    // The checks stop at the first refusal, in the order payment time, payable, amount, postage;
    // an order with two bad fields names only the earlier one.
    order.payable = checkedAmount(order.texts, PayableField);
    order.amount = checkedAmount(order.texts, AmountField);
    order.postage = checkedAmount(order.texts, PostageField);
    return order;
}

qint64 parseOrderKey(const QString& text)
{
    bool ok = false;
    // An empty text, a fraction such as "12.5" and a number beyond 64 bits all leave ok false; "
    // 12 " is read as 12.
    const qint64 key = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw OrderError(QStringLiteral("用户编号“%1”不是整数").arg(text));
    return key;
}

OrderRepository::OrderRepository(db::Database& database)
    : m_db(database)
{
}

qint64 OrderRepository::insert(const CheckedOrder& order)
{
    const OrderFields& stored = order.texts;
    // Prepared at the first insert and used again for the later ones, so an import of many orders
    // builds the statement once. The key is not among the columns, which leaves its numbering to
    // the database.
    if (!m_insert) {
        QStringList columns;
        QStringList marks;
        for (const QString& column : orderFieldColumns()) {
            columns << column;
            marks << QStringLiteral("?");
        }
        m_insert.emplace(m_db.prepare(QStringLiteral("INSERT INTO Basic_Khgl (%1) VALUES (%2)")
                                          .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))));
    }
    // The statement may still stand where the last exec left it, and SQLite refuses new values
    // until it is reset. Resetting here, before binding, also covers an exec that threw.
    m_insert->reset();
    // Parameters count from 1 and the texts from 0: stored[0] goes to the first mark, stored[11]
    // to the twelfth.
    for (size_t i = 0; i < stored.size(); ++i)
        m_insert->bind(static_cast<int>(i) + 1, stored[i]);
    m_insert->exec();
    // Read straight after the insert, because the next insert on this connection replaces the
    // value.
    return m_db.lastInsertId();
}

namespace {
    // The order columns every window shows, named by 用户编号.
    const db::RowShape& orderShape()
    {
        static const db::RowShape shape { QStringLiteral("Basic_Khgl"), QStringLiteral("用户编号"),
            QStringList(orderFieldColumns().begin(), orderFieldColumns().end()) };
        return shape;
    }
} // namespace

db::LoadedRow OrderRepository::loadedRow(qint64 key, const OrderFields& shown)
{
    return { orderShape(), QVariant::fromValue(key), QStringList(shown.begin(), shown.end()) };
}

std::optional<db::LoadedRow> OrderRepository::load(qint64 key)
{
    db::Statement statement = m_db.prepare(QStringLiteral("SELECT %1 FROM Basic_Khgl WHERE 用户编号 = ?")
                                               .arg(orderShape().columns.join(QLatin1Char(','))));
    statement.bind(1, static_cast<int64_t>(key));
    if (!statement.step())
        return std::nullopt;
    OrderFields texts;
    // The key is not selected, so result column i is order field i with no offset.
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = statement.columnText(static_cast<int>(i));
    return loadedRow(key, texts);
}

qint64 OrderRepository::change(const db::LoadedRow& loaded, const CheckedOrder& order)
{
    // Deleting and inserting share the transaction, and commit comes last: an exception from
    // either step leaves before it. As keys are not used twice, changing order 12 when 40 was the
    // highest key ever given stores it as 41.
    db::Transaction transaction(m_db);
    loaded.remove(m_db);
    const qint64 newKey = insert(order);
    transaction.commit();
    return newKey;
}

int OrderRepository::remove(const std::vector<db::LoadedRow>& loaded)
{
    // This throws unless every row went, which is why the size of the list can serve as the number
    // deleted.
    db::removeLoadedRows(m_db, loaded);
    return static_cast<int>(loaded.size());
}

int OrderRepository::removeAll() { return db::exec(m_db, QStringLiteral("DELETE FROM Basic_Khgl")); }

std::optional<qint64> OrderRepository::highestKey()
{
    const std::optional<QVariant> value = db::scalar(m_db, QStringLiteral("SELECT MAX(用户编号) FROM Basic_Khgl"));
    // MAX over an empty table still returns one row, holding NULL, so a missing value alone would
    // not detect it. The next key cannot be derived from the result: with 40 deleted this gives
    // 39, yet the next order gets 41.
    if (!value || value->isNull())
        return std::nullopt;
    return value->toLongLong();
}

qint64 OrderRepository::count()
{
    return db::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM Basic_Khgl")).value_or(QVariant(0)).toLongLong();
}

QString orderListSelect()
{
    return QStringLiteral("SELECT 用户编号, %1 FROM Basic_Khgl ORDER BY 用户编号")
        .arg(QStringList(orderFieldColumns().begin(), orderFieldColumns().end()).join(QLatin1Char(',')));
}

platform::TextColumns OrderRepository::listRows()
{
    // The list calls back through `this`, which is sound because it does not outlive this call.
    const std::unique_ptr<db::KeyedRecordRows> list = orderListRows([this]() -> db::Database& { return m_db; });
    std::vector<qsizetype> rows(size_t(list->rowCount()));
    // Asks for all rows by position: three orders give 0, 1, 2.
    std::iota(rows.begin(), rows.end(), qsizetype(0));
    return list->readRows(rows);
}

std::unique_ptr<db::KeyedRecordRows> orderListRows(db::DatabaseAccess database)
{
    // The keys are fixed here, so an order stored later is not in this list until it is built
    // again.
    std::vector<qint64> keys;
    db::Statement statement = database().prepare(QStringLiteral("SELECT 用户编号 FROM Basic_Khgl ORDER BY 用户编号"));
    while (statement.step())
        keys.push_back(statement.columnInt64(0));
    // The list holds the keys as long as it lives, so the spare room left by push_back is given
    // back.
    keys.shrink_to_fit();
    // The key, the twelve texts and the key again for the list's hidden key column.
    std::vector<int> fieldOfColumn { db::KeyedRecordRows::KeyColumn };
    // Gives fourteen columns: the key in column 0, fields 0 to 11 in columns 1 to 12, the key in
    // column 13.
    for (int field = 0; field < OrderFieldCount; ++field)
        fieldOfColumn.push_back(field);
    fieldOfColumn.push_back(db::KeyedRecordRows::KeyColumn);
    return std::make_unique<db::KeyedRecordRows>(std::move(database), QStringLiteral("Basic_Khgl"),
        QStringLiteral("用户编号"), QStringList(orderFieldColumns().begin(), orderFieldColumns().end()),
        std::move(fieldOfColumn), std::move(keys));
}

} // namespace orders
