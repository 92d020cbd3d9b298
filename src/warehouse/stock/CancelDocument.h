#pragma once

// Cancelling one stored line of a requisition, write-off or purchase request from the document
// page: its status becomes "已取消", every other value and the stock stay as they are. The line is
// named by its key (the rowid the document list keeps for each row), so two lines with equal names
// cannot be mixed up, and it is changed only while its status in the database it is given is
// neither "已审核" nor "已取消". No widgets here.

#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Database;
}

namespace warehouse {

// Whether lines of `type` can be cancelled from the document page.
bool canCancelDocumentType(const QString& type);

// Cancels line `lineKey` of `type` in one transaction and returns the success message
// ("单据编号：QG001 已取消此请购业务成功。"), or nothing when the type cannot be cancelled or the line
// is gone, posted or already cancelled (then nothing changes). With `listed` (the texts the list
// showed of the line), only while the line still shows them: db::RecordChanged otherwise, and
// nothing changes.
std::optional<QString> cancelDocumentLine(
    db::Database& database, const QString& type, qint64 lineKey, const QStringList& listed = {});

} // namespace warehouse
