/*
 * Adds one printed waybill to its carrier's record table. The column list, the parameter marks and
 * the bound values all follow the same stored-field list, so each text lands in its own column.
 */
#include "waybill/WaybillRecords.h"

#include "platform/db/Database.h"
#include "waybill/WaybillSchema.h"
#include "waybill/carriers/CarrierDefinition.h"

#include <QStringList>

namespace waybill {

QString recordTime(const QDateTime& printedAt) { return printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

void appendRecord(db::Database& database, const CarrierDefinition& carrier, const QDateTime& printedAt,
    const QHash<QString, QString>& texts)
{
    const QStringList fields = carrier.storedFields();
    QStringList columns { QStringLiteral("jilutime") };
    for (const QString& field : fields)
        columns << quotedIdentifier(field);
    // One mark per column: with jilutime and two fields there are 3 columns, so "?, " is repeated
    // twice and the last "?" closes the list.
    const QString parameters = QStringLiteral("?, ").repeated(columns.size() - 1) + QStringLiteral("?");
    db::Statement insert = database.prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quotedIdentifier(carrier.recordTable()), columns.join(QStringLiteral(", ")), parameters));
    int index = 1;
    insert.bind(index++, recordTime(printedAt));
    // An empty box records an empty text, never Null.
    for (const QString& field : fields)
        insert.bind(index++, texts.value(field, QStringLiteral("")));
    insert.exec();
}

} // namespace waybill
