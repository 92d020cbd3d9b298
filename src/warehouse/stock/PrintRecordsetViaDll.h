#pragma once

// Handing a data control's records to the print-preview library: the field names as the heading
// row, then every record, a NULL or empty value as an empty cell, and the preview under a title.
// The data control's current record is the same afterwards.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

class QWidget;

namespace db {
class Database;
}

namespace warehouse {

class QuillonBinding;

// A data control: the recordset it holds (none until loaded) and its current record.
struct RecordsetControl {
    struct Recordset {
        QStringList fields;
        std::vector<QVariantList> records;
    };
    std::optional<Recordset> recordset;
    int currentRecord = 0;
};

// The stock page's hidden data control: every stock row of every warehouse, quantities as text.
RecordsetControl::Recordset allStockRows(db::Database& database);

inline const QString NothingToPrintText = QStringLiteral("没有需打印的数据");
inline const QString PrintDataMissingText = QStringLiteral("没有打印数据或打印数据未初始化!");

// Sends the records to `library` and opens its preview titled `title`. A control without records,
// or a library or function that cannot be found, shows "没有打印数据或打印数据未初始化!" and makes
// no further call; a recordset without fields shows "没有需打印的数据".
void PrintRecordsetViaDll(
    RecordsetControl& control, const QString& title, QuillonBinding& library, QWidget* parent = nullptr);
void PrintRecordsetViaDll(RecordsetControl& control, const QString& title, QWidget* parent = nullptr);

} // namespace warehouse
