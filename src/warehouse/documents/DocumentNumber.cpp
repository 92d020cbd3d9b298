/*
 * Works out document numbers and reserves them by inserting a row into the claims table. A window
 * first gets a proposal from numberNewDocument, which stores nothing. At save time
 * claimDocumentNumber tests that proposal against both the claims and the stored rows, then keeps
 * it or moves on to a free one; a document that had no proposal goes through
 * claimNewDocumentNumber. No function here opens a transaction, so the claim and the rows stored
 * under it stand or fall together when the caller wraps them in one.
 */
#include "warehouse/documents/DocumentNumber.h"

#include "platform/Refusal.h"
#include "platform/db/Database.h"
#include "warehouse/DocumentTypes.h"
#include "warehouse/WarehouseSchema.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace warehouse {

QString serialText(qint64 serial) { return QStringLiteral("%1").arg(serial, 2, 10, QLatin1Char('0')); }

QString documentNumber(const NumberingRule& rule, qint64 serial, const QDate& day)
{
    QString number = rule.prefix;
    if (rule.withDate)
        number += day.toString(QStringLiteral("yyyyMMdd"));
    return number + serialText(serial);
}

// No row and an empty prefix are different answers: the first gives nullopt, which leaves the type
// without numbers, the second is a usable rule.
std::optional<NumberingRule> numberingRule(db::Database& database, const QString& documentType)
{
    db::Statement query
        = database.prepare(QStringLiteral("SELECT 编号规则, 是否加日期 FROM Basic_Bhset WHERE 单据类型 = ?"));
    query.bind(1, documentType);
    if (!query.step())
        return std::nullopt;
    return NumberingRule { query.columnText(0), query.columnInt64(1) != 0 };
}

namespace {

    // Whether a document of `table` holds or claimed `number`, or holds `serial`. The table itself
    // is asked too: rows stored by an earlier version, or straight into the table, count as taken.
    bool numberTaken(db::Database& database, const QString& table, const QString& number)
    {
        // A table name cannot be bound as a parameter, so it goes into the text; the claiming
        // functions pass it through requireDocumentTable before they get here.
        return db::scalar(database,
                   QStringLiteral("SELECT 1 FROM %1 WHERE 单据类型 = ? AND 单据编号 = ?")
                       .arg(QString::fromUtf8(NumberClaimsTable)),
                   { table, number })
            || db::scalar(
                database, QStringLiteral("SELECT 1 FROM %1 WHERE 单据编号 = ? LIMIT 1").arg(table), { number });
    }

    bool serialTaken(db::Database& database, const QString& table, qint64 serial)
    {
        return db::scalar(database, QStringLiteral("SELECT 1 FROM %1 WHERE 编号 = ? LIMIT 1").arg(table), { serial })
            .has_value();
    }

    // A plain INSERT, so a key already present fails the statement and with it the save, instead
    // of being passed over.
    void claim(db::Database& database, const QString& table, const QString& number)
    {
        db::exec(database,
            QStringLiteral("INSERT INTO %1 (单据类型, 单据编号) VALUES (?, ?)")
                .arg(QString::fromUtf8(NumberClaimsTable)),
            { table, number });
    }

    // The first free number of `table`'s rule from its next serial on.
    ClaimedNumber nextFreeNumber(db::Database& database, const QString& table, const QDate& today)
    {
        const std::optional<NumberingRule> rule = numberingRule(database, table);
        if (!rule)
            throw platform::Refusal(table + QStringLiteral("没有编号规则,不能保存!请先在“仓库模块设置”中设置") + table
                    + QStringLiteral("的编号规则。"),
                {}, platform::MessageIcon::Information);
        // The loop tests the number alone, as a serial past the largest stored one is free. Prefix
        // and serial are joined without a separator, so different rules can meet: "A" with 101 and
        // "A1" with 1 both give "A101".
        ClaimedNumber next { nextSerial(database, table), {}, true };
        // A rule changed since older documents were numbered can meet their numbers again.
        while (numberTaken(database, table, next.number = documentNumber(*rule, next.serial, today)))
            ++next.serial;
        return next;
    }

} // namespace

qint64 nextSerial(db::Database& database, const QString& documentTable)
{
    requireDocumentTable(documentTable);
    const std::optional<QVariant> largest
        = db::scalar(database, QStringLiteral("SELECT MAX(编号) FROM %1").arg(documentTable));
    // MAX over an empty table yields a row holding NULL, hence the second test; a largest serial
    // of 41 gives 42.
    return largest && !largest->isNull() ? largest->toLongLong() + 1 : 1;
}

std::optional<QString> numberNewDocument(
    db::Database& database, const QString& table, qint64& serial, const QDate& today)
{
    // The two steps fail separately: if the serial cannot be read, the caller's value stays and
    // the number is still built from it.
    try {
        serial = nextSerial(database, table);
    } catch (const std::exception&) {
    }
    try {
        if (const std::optional<NumberingRule> rule = numberingRule(database, table))
            return documentNumber(*rule, serial, today);
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

ClaimedNumber claimDocumentNumber(db::Database& database, const QString& table, qint64 proposedSerial,
    const QString& proposedNumber, const QDate& today)
{
    requireDocumentTable(table);
    ClaimedNumber claimed { proposedSerial, proposedNumber, false };
    // If "A05" with serial 5 was proposed and another document has since been stored under both,
    // the result is "A06" with serial 6, marked as renumbered. If only serial 5 is gone, "A05"
    // stays and the digits in it no longer match the stored serial.
    if (proposedNumber.isEmpty() || numberTaken(database, table, proposedNumber))
        claimed = nextFreeNumber(database, table, today);
    else if (proposedSerial <= 0 || serialTaken(database, table, proposedSerial))
        // The number shown is still free; only the serial behind it moves on.
        claimed.serial = nextSerial(database, table);
    claim(database, table, claimed.number);
    return claimed;
}

ClaimedNumber claimNewDocumentNumber(db::Database& database, const QString& table, const QDate& today)
{
    requireDocumentTable(table);
    ClaimedNumber claimed = nextFreeNumber(database, table, today);
    // nextFreeNumber marks its result as renumbered, but no number was shown here, so
    // renumberedNote has to stay silent.
    claimed.renumbered = false;
    claim(database, table, claimed.number);
    return claimed;
}

QString renumberedNote(const QString& proposed, const ClaimedNumber& claimed)
{
    if (!claimed.renumbered)
        return {};
    return QStringLiteral("单据编号%1已被其它单据使用,本单据保存为%2。\n").arg(proposed, claimed.number);
}

} // namespace warehouse
