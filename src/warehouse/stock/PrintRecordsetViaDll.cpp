/*
 * Reads the stock rows into a plain in-memory recordset and feeds such a recordset to the
 * print-preview library cell by cell. The library calls keep a fixed order: clear, set the column
 * count, add the field names, add the records, then show. Cells go over as one flat run without
 * row marks, so each record has to supply exactly as many cells as the column count.
 */
#include "warehouse/stock/PrintRecordsetViaDll.h"

#include "platform/Decimal.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "warehouse/stock/QuillonBinding.h"

namespace warehouse {

RecordsetControl::Recordset allStockRows(db::Database& database)
{
    RecordsetControl::Recordset recordset;
    recordset.fields = { QStringLiteral("编号"), QStringLiteral("货物编号"), QStringLiteral("货物名称"),
        QStringLiteral("货物类别"), QStringLiteral("货物规格"), QStringLiteral("计量单位"), QStringLiteral("库存数量"),
        QStringLiteral("最低限量"), QStringLiteral("最高限量"), QStringLiteral("存放仓库") };
    // The inner joins drop a stock row whose goods or warehouse does not exist.
    db::Statement query = database.prepare(QStringLiteral(
        "SELECT s.编号, s.货物编号, g.货物名称, g.货物类别, g.货物规格, g.计量单位, s.库存数量, g.最低限量, g.最高限量,"
        " w.仓库名称 FROM 库存状况 s JOIN 货物信息 g ON g.编号 = s.货物编号 JOIN 仓库 w ON w.编号 = s.仓库编号"
        " ORDER BY s.rowid"));
    while (query.step()) {
        QVariantList record;
        for (int column = 0; column < int(recordset.fields.size()); ++column) {
            // Columns 6 to 8 (库存数量, 最低限量, 最高限量) are stored as integer units and need Decimal to
            // become readable text; these numbers must follow any change to the order of the
            // selected columns.
            const bool quantity = column >= 6 && column <= 8;
            if (quantity && !query.isNull(column))
                record << platform::Decimal::fromUnits(query.columnInt64(column)).toString();
            else
                record << query.columnValue(column);
        }
        recordset.records.push_back(std::move(record));
    }
    return recordset;
}

void PrintRecordsetViaDll(RecordsetControl& control, const QString& title, QuillonBinding& library, QWidget* parent)
{
    auto missing = [&] { ui::message(PrintDataMissingText, {}, ui::Icon::Information, ui::Buttons::Ok, parent); };
    try {
        library.ClearPrintData();
        if (!control.recordset) {
            missing();
            return;
        }
        const RecordsetControl::Recordset& recordset = *control.recordset;
        const int fields = int(recordset.fields.size());
        if (fields <= 0) {
            ui::message(NothingToPrintText, {}, ui::Icon::Information, ui::Buttons::Ok, parent);
            return;
        }
        library.SetPrintDataWidth(fields);
        // Moving to the first record of an empty recordset fails.
        if (recordset.records.empty()) {
            missing();
            return;
        }
        for (const QString& field : recordset.fields)
            library.AddPrintData(field);
        for (const QVariantList& record : recordset.records) {
            for (int i = 0; i < fields; ++i) {
                // A record shorter than the field list is padded: with 10 fields and 8 values,
                // cells 8 and 9 go out empty and the next record still begins in the first column.
                const QVariant& value = i < record.size() ? record[i] : QVariant();
                library.AddPrintData(value.isNull() ? QString() : value.toString());
            }
        }
        // The records are read without moving the control, so its current record stays.
        library.ShowPrint(title);
    } catch (const QuillonUnavailable&) {
        missing();
    }
}

void PrintRecordsetViaDll(RecordsetControl& control, const QString& title, QWidget* parent)
{
    PrintRecordsetViaDll(control, title, QuillonBinding::instance(), parent);
}

} // namespace warehouse
