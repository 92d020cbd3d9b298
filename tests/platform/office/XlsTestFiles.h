// Legacy .xls workbooks made record by record: the records of a BIFF8 (Excel 97 and later) or
// BIFF5 (Excel 95) workbook stream, and a compound file holding the stream.
#pragma once

#include "support/LittleEndian.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace officetest::biff {

enum class Version : quint16 {
    Biff5 = 0x0500, // texts in the code page a CODEPAGE record names, in a stream named "Book"
    Biff8 = 0x0600, // texts in UTF-16 or Latin-1, in a stream named "Workbook"
};

using testsupport::u16;
using testsupport::u32;
QByteArray f64(double value);

QByteArray record(quint16 type, const QByteArray& data);
// The row, column and cell format that start every cell record.
QByteArray cellHead(int row, int column, int format = 0);
using testsupport::wide;
// A BIFF8 text with a 16-bit length, its characters two bytes wide.
QByteArray text16(const QString& text);

QByteArray number(int row, int column, double value, int format = 0);
// A text cell (LABEL): BIFF8 in UTF-16, BIFF5 in the code page's bytes as given.
QByteArray label(int row, int column, const QString& text);
QByteArray label5(int row, int column, const QByteArray& bytes);
// A number format (FORMAT) with its code, and a cell format (XF) that uses number format `id`.
QByteArray format(quint16 id, const QString& code, Version version = Version::Biff8);
QByteArray cellFormat(quint16 id, Version version = Version::Biff8);
QByteArray codePage(quint16 page);

QByteArray bof(quint16 part, Version version = Version::Biff8);
QByteArray eof();

struct SheetPart {
    QString name; // BIFF5: Latin-1
    quint8 kind; // 0 worksheet, 2 chart
    QByteArray records;
};

// A workbook stream: the globals (BOF, `globals`, a BOUNDSHEET per sheet, EOF), then each sheet
// from its BOF to its EOF; `shiftOffsets` moves where the BOUNDSHEET records place the sheets;
// `globalsBof`, when given, stands in place of the plain BOF of the globals (a writer's own).
QByteArray workbookStream(const QByteArray& globals, const std::vector<SheetPart>& sheets, quint32 shiftOffsets = 0,
    Version version = Version::Biff8, const QByteArray& globalsBof = {});

// A compound file of 512-byte sectors holding the stream as "Workbook" ("Book" for BIFF5), in
// regular sectors (the stream is padded to the size below which streams would go to the mini
// stream); `loop` makes the stream's chain come back to its start.
QByteArray compoundFile(QByteArray stream, bool loop = false, Version version = Version::Biff8);

// A stream of a compound file: one the root storage holds, or one inside an embedded object's
// storage (as a workbook embedded in another keeps its own "Workbook").
struct CompoundStream {
    QString name;
    QByteArray data;
    bool inObject = false;
};
// A compound file holding these streams, each in regular sectors as above; `loop` makes the
// first one's chain come back to its start.
QByteArray compoundFile(const std::vector<CompoundStream>& streams, bool loop = false);

} // namespace officetest::biff
