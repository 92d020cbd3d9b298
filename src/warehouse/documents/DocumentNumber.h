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

// The next serial of a document table (one of DocumentTables): the largest stored 编号 + 1, 1 when
// none is stored.
qint64 nextSerial(db::Database& database, const QString& documentTable);

// Numbers a new document of `table` (a document table that is also its type): the next serial
// goes into `serial`, and the type's rule, when there is one, gives the number returned. Unlike the
// look-ups above this never throws: a step that fails leaves what it would have set as it was, so
// a window opens with what could be found and the save refuses a missing number.
std::optional<QString> numberNewDocument(
    db::Database& database, const QString& table, qint64& serial, const QDate& today);

// The rules a new database starts with, one per document type, the date on.
struct DefaultRule {
    const char* type;
    const char* prefix;
};
inline constexpr DefaultRule DefaultNumberingRules[]
    = { { "请购单", "QG" }, { "入库单", "RK" }, { "领料单", "LL" }, { "出库单", "CK" }, { "借入单", "JR" },
          { "借出单", "JC" }, { "调拔单", "DB" }, { "报损单", "BS" }, { "退库单", "TK" } };

// Adds the default rule of every type that has no rule row.
void addMissingNumberingRules(db::Database& database);

} // namespace warehouse
