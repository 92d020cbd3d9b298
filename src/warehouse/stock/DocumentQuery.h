#pragma once

// The document page's list: the stored lines of one kind of warehouse document, narrowed by date,
// handler, goods, quantity, other amount, remarks, warehouse and status, newest number first. One
// statement per call with every typed value bound; it runs on the database it is given (the live
// one, or a backup opened as history database). Each row keeps the line's key (its rowid in the
// document table) beside the shown cells, so that later actions reach exactly that line.
// Throws platform::Refusal for input the list cannot take, db::DbError when the statement fails.
// No widgets here.

#include "platform/db/KeyedRows.h"
#include "report/GridTexts.h"
#include "report/KeyedGridRows.h"
#include "warehouse/stock/StockQueries.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace warehouse {

inline const QString NoDocumentTypeText = QStringLiteral("请选择单据名称!");

// The types the page's selector offers, in its order.
QStringList documentQueryTypes();

// The radios of the status filter, by index; the last one restricts nothing.
enum class DocumentStatusFilter { Pending = 0, Approved = 1, Cancelled = 2, Posted = 3, All = 4 };
QString documentStatusCaption(DocumentStatusFilter status);

struct DocumentQueryFilter {
    QString type {};
    QDate date {};
    // One of ">", "<", "=", ">=", "<=" or "无限制" for the date, the quantity and the other amount.
    QString dateComparison = QStringLiteral("无限制");
    QString handler {};
    QString goods {};
    QString quantityComparison = QStringLiteral("无限制");
    QString quantity {};
    QString amountComparison = QStringLiteral("无限制");
    QString amount {};
    QString remarks {};
    // The warehouse this page chose; nothing lists every warehouse.
    std::optional<qint64> warehouseId {};
    DocumentStatusFilter status = DocumentStatusFilter::All;
};

// What a type makes of the page: the two lines above the grid (help lines in dark red for the
// approval types), the status radios, the cancel button and the shaded status column.
struct DocumentPageLayout {
    QString title;
    QString helpLine;
    bool helpColoured = false;
    bool statusEnabled = false;
    bool cancelEnabled = false;
    // Empty when the type keeps the button's former caption.
    QString cancelCaption;
    int shadedColumn = -1;
    // Whether the type's table has the other-amount column the filter compares.
    bool hasOtherAmount = true;
};
DocumentPageLayout documentPageLayout(const QString& type);

// The listed lines for the grid: the heading row, the column widths in twips and the data rows'
// texts row after row, kept in one store that the grid shares instead of copying (every cell
// centred).
struct DocumentList {
    QStringList headers;
    std::vector<int> widths;
    report::GridTexts cells;
    bool centred = true;

    int rowCount() const { return headers.isEmpty() ? 0 : int(cells.size() / headers.size()); }
    QStringList row(int index) const { return cells.mid(qsizetype(index) * headers.size(), headers.size()); }
};

struct DocumentQueryResult {
    DocumentList list;
    // The rowid of each row's line in its document table, row by row.
    std::vector<qint64> lineKeys;
    QString type;
};

// The heading row and widths of `type`'s list, without rows.
StockList documentLayout(const QString& type);

// The statement queryDocuments runs for `filter`, with its bound values; refuses as it does. The
// lines come newest document first; within a document the engine gives them last stored first
// (it reads the number's index backwards and sorts nothing) and queryDocuments turns each
// document's lines round, unless `order` has the engine sort them in the order they were stored.
struct DocumentQuerySql {
    QString sql;
    QVariantList params;
};
enum class DocumentLineOrder { LastStoredFirst, AsStored };
DocumentQuerySql buildDocumentQuerySql(
    const DocumentQueryFilter& filter, DocumentLineOrder order = DocumentLineOrder::LastStoredFirst);

// The lines of `filter.type` that pass the filter, newest document first and each document's lines
// in the order they were stored, as the page shows them: the heading, and rows that hold each
// line's key (its rowid, 8 bytes a line) and read the line's texts by key when a grid asks for them
// (a line stored no longer shows empty; a list of the live database reads a snapshot,
// db::readSnapshot, where every listed line stays). One pass over the lines keeps their keys. No
// type: "请选择单据名称!"; an unknown sign or a value that is no number: refused before the
// statement runs.
struct DocumentQueryList {
    StockList layout;
    std::shared_ptr<report::KeyedGridRows> rows;
    QString type;
};
DocumentQueryList listDocuments(const db::DatabaseAccess& database, const DocumentQueryFilter& filter);

// The texts line `lineKey` of `type` shows in the list now, read through `database` (empty texts for
// a line stored no longer).
QStringList documentLineTexts(db::Database& database, const QString& type, qint64 lineKey);

// The same lines with every row's texts read at once.
DocumentQueryResult queryDocuments(db::Database& database, const DocumentQueryFilter& filter);
// The same lines as the engine gives them in `order`, each document's lines left as they come.
DocumentQueryResult queryDocuments(db::Database& database, const DocumentQueryFilter& filter, DocumentLineOrder order);

} // namespace warehouse
