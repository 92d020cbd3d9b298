#pragma once

// The comma-separated export of a page's list: the file in the data folder's OutPut folder named
// after the list, its bytes in GBK (three CRs, N commas and "<title>明细数据", CR LF LF LF, then one
// line per grid row ending in CR LF, and a last CR LF), and the write itself, which replaces an
// earlier file only when the whole new one is written. No widgets here.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace warehouse {

inline const QString ExportFolderName = QStringLiteral("OutPut");

// The export's full path: OutPut/<title>报表<yyyymmdd>.csv, created folder included. A "/" in the
// title becomes "_", so the file stays inside OutPut.
QString exportFilePath(const QString& title, const QDate& today);

// One cell as the file holds it: unchanged, or quoted with inner quotes doubled when it holds a
// comma or a line break, so a spreadsheet reads it back as one cell.
QString csvCell(const QString& text);

// The file's bytes for the rows of a grid (heading row first) under `title` after `commas` commas.
QByteArray gridCsvBytes(const QString& title, int commas, const std::vector<QStringList>& rows);

// Writes `bytes` to `path` in one piece; the earlier file stays as it was when the write fails.
// Throws (all refusals naming the file) platform::WriteTargetRefused for a file the program holds or
// a backup, platform::PlantedAtName for a link, pipe or folder at the name or at OutPut, and
// std::runtime_error with the system's reason in the shop's words.
void writeExportFile(const QString& path, const QByteArray& bytes);

} // namespace warehouse
