#pragma once

// The order export template: a workbook whose sheet "资料信息表" carries a title and the column
// headings in rows 1 to 8; the export writes its orders from row 9 on, one column per field. Its
// payment-time column shows dates with their time, its amount and postage columns numbers in
// General, every other column text.

#include <QString>
#include <QStringList>

namespace orders {

inline const QString OrderExportTemplateName = QStringLiteral("资料信息模板.xlsx");
inline const QString OrderExportWorkingCopyName = QStringLiteral("temp.xlsx");
inline const QString OrderExportSheetName = QStringLiteral("资料信息表");
constexpr int OrderExportFirstDataRow = 9;

// The headings of columns A to K in row 8, in the order the export writes the fields.
QStringList orderExportHeadings();

// Builds the template from scratch at `path`, replacing a file there. Throws WorkbookError.
void writeOrderExportTemplate(const QString& path);

// The operator's copy of the template in the data folder: copied from the shipped one on first
// use (or built when none is shipped), and left alone afterwards so that edits to it last.
// Returns its path; throws WorkbookError when it cannot be made, platform::PlantedAtName when a
// link, pipe or folder stands in its place.
QString ensureOrderExportTemplate();

} // namespace orders
