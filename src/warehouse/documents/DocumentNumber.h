#pragma once

// Document numbers: the type's rule in Basic_Bhset (a prefix, and whether the date goes between
// prefix and serial), the serial (the largest stored 编号 of the document table + 1) and the day.
// The number itself is a pure function of these three. No widgets here; look-ups throw db::DbError.

#include <QDate>
#include <QString>
#include <optional>

namespace db {
class Database;
}

namespace warehouse {

struct NumberingRule {
    QString prefix; // 编号规则; may be empty
    bool withDate = false; // 是否加日期
};

// The serial in decimal, at least two digits: "01", "09", "10", "123".
QString serialText(qint64 serial);

// prefix, then (with the date on) yyyyMMdd, then the serial text.
QString documentNumber(const NumberingRule& rule, qint64 serial, const QDate& day);

// The rule of a document type ("领料单", …); nothing when the type has no rule row.
std::optional<NumberingRule> numberingRule(db::Database& database, const QString& documentType);

// The next serial of a document table (one of documentTables()): the largest stored 编号 + 1, 1 when
// none is stored.
qint64 nextSerial(db::Database& database, const QString& documentTable);

// Numbers a new document of `table` (a document table that is also its type): the next serial
// goes into `serial`, and the type's rule, when there is one, gives the number returned. Unlike the
// look-ups above this never throws: a step that fails leaves what it would have set as it was, so
// a window opens with what could be found and the save refuses a missing number.
std::optional<QString> numberNewDocument(
    db::Database& database, const QString& table, qint64& serial, const QDate& today);

// The number a new document is stored under. The number shown when the window opened is only a
// proposal: the save claims it inside its own transaction, and when another document took it (or
// its serial) meanwhile, the next free serial numbered by the type's rule and `today` is claimed
// instead (a number still free keeps itself and only takes the next serial). A claim is a row of the claims table,
// whose key refuses a second document with the same number, whichever program stores it.
struct ClaimedNumber {
    qint64 serial = 0;
    QString number;
    // Whether the proposal was taken and another number was claimed.
    bool renumbered = false;
};
// `table` is a document table (also its type). Runs inside the caller's transaction; a type
// without a rule whose proposal was taken is refused (platform::Refusal).
ClaimedNumber claimDocumentNumber(db::Database& database, const QString& table, qint64 proposedSerial,
    const QString& proposedNumber, const QDate& today);
// A document made by a posting (出库单, 入库单): the next free number of the type's rule.
ClaimedNumber claimNewDocumentNumber(db::Database& database, const QString& table, const QDate& today);

// What a success message says before its own text when the number shown was taken meanwhile.
QString renumberedNote(const QString& proposed, const ClaimedNumber& claimed);

} // namespace warehouse
