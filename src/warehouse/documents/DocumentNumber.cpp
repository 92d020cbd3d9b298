#include "warehouse/documents/DocumentNumber.h"

#include "platform/db/Database.h"
#include "warehouse/documents/DocumentTables.h"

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

std::optional<NumberingRule> numberingRule(db::Database& database, const QString& documentType)
{
    db::Statement query
        = database.prepare(QStringLiteral("SELECT 编号规则, 是否加日期 FROM Basic_Bhset WHERE 单据类型 = ?"));
    query.bind(1, documentType);
    if (!query.step())
        return std::nullopt;
    return NumberingRule { query.columnText(0), query.columnInt64(1) != 0 };
}

qint64 nextSerial(db::Database& database, const QString& documentTable)
{
    // Table names come from the fixed list only.
    const auto known = std::find_if(std::begin(DocumentTables), std::end(DocumentTables),
        [&](const char* name) { return documentTable == QString::fromUtf8(name); });
    if (known == std::end(DocumentTables))
        throw std::invalid_argument("not a document table: " + documentTable.toStdString());
    const std::optional<QVariant> largest
        = db::scalar(database, QStringLiteral("SELECT MAX(编号) FROM %1").arg(documentTable));
    return largest && !largest->isNull() ? largest->toLongLong() + 1 : 1;
}

std::optional<QString> numberNewDocument(
    db::Database& database, const QString& table, qint64& serial, const QDate& today)
{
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

void addMissingNumberingRules(db::Database& database)
{
    for (const DefaultRule& rule : DefaultNumberingRules)
        db::exec(database,
            QStringLiteral("INSERT INTO Basic_Bhset (单据类型, 编号规则, 是否加日期) SELECT ?, ?, 1"
                           " WHERE NOT EXISTS (SELECT 1 FROM Basic_Bhset WHERE 单据类型 = ?)"),
            { QString::fromUtf8(rule.type), QString::fromUtf8(rule.prefix), QString::fromUtf8(rule.type) });
}

} // namespace warehouse
