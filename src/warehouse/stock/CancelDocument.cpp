#include "warehouse/stock/CancelDocument.h"

#include "warehouse/DocumentTypes.h"
#include "warehouse/stock/DocumentQuery.h"

#include "platform/db/Database.h"
#include "platform/db/LoadedRow.h"

namespace warehouse {

namespace {

    // The word of the success message for each type that can be cancelled.
    QString business(const QString& type)
    {
        const DocumentTypeDefinition* definition = documentTypeNamed(type);
        return definition ? QString::fromUtf8(definition->cancelWord) : QString();
    }

} // namespace

bool canCancelDocumentType(const QString& type) { return !business(type).isEmpty(); }

std::optional<QString> cancelDocumentLine(
    db::Database& database, const QString& type, qint64 lineKey, const QStringList& listed)
{
    const QString word = business(type);
    if (word.isEmpty())
        return std::nullopt;
    db::Transaction transaction(database);
    // A line another program changed or deleted since it was listed is not cancelled over that.
    if (!listed.isEmpty() && documentLineTexts(database, type, lineKey) != listed)
        throw db::RecordChanged();
    // The type is a defined one that can be cancelled, so it is safe in the statement's text. The status
    // is tested by the update itself, so a line posted since the list was read stays as it is.
    const int changed = db::exec(database,
        QStringLiteral("UPDATE %1 SET 定单状况 = '已取消' WHERE rowid = ? AND COALESCE(定单状况, '') NOT IN ('已审核', "
                       "'已取消')")
            .arg(type),
        { lineKey });
    if (changed == 0)
        return std::nullopt;
    const QVariant number
        = db::scalar(database, QStringLiteral("SELECT 单据编号 FROM %1 WHERE rowid = ?").arg(type), { lineKey })
              .value_or(QVariant());
    transaction.commit();
    return QStringLiteral("单据编号：%1 已取消此%2业务成功。").arg(number.toString(), word);
}

} // namespace warehouse
