#pragma once

// Printing one waybill directly on the default printer, and its on-screen preview: the offsets
// read from the two offset boxes, the whole waybill laid out and checked before a printer job
// opens, the glyphs painted in twips on the default printer of report::printerSource(), and the
// record appended after the job has ended. No widgets here.
//
// Every way it can fail is a platform::Refusal worded for the operator, thrown before anything
// is printed or stored, except WaybillNotRecorded, which comes after the page has gone out.

#include "platform/Refusal.h"
#include "waybill/DirectPrintLayout.h"
#include "waybill/carriers/WaybillBoxes.h"

#include <QDateTime>

#include <vector>

namespace db {
class Database;
}

namespace waybill {

struct CarrierDefinition;

// The printer is missing or failed, or the waybill cannot be drawn (a position beyond the 16-bit
// range): "打印机未准备好或有故障!" under "错误". Nothing has reached the printer.
class PrinterNotReady : public platform::Refusal {
public:
    PrinterNotReady();
};

// The waybill went to the printer but its record could not be stored.
class WaybillNotRecorded : public platform::Refusal {
public:
    // Under "提示" with the exclamation icon, or under `title` without an icon for a carrier that
    // shows its direct print's failures in a box of its own.
    explicit WaybillNotRecorded(const QString& reason, const QString& title = {});
};

// The offsets of the two offset boxes' texts. A box left empty (a layout without stored offsets)
// counts as 0. Throws platform::Refusal for a text that is not a number of millimetres or an
// offset beyond the print range.
PrintOffsets offsetsFromBoxes(const QString& allupText, const QString& allleftText);

// The whole waybill laid out from the boxes and the offset boxes. Throws platform::Refusal for an
// offset, PrinterNotReady when a position leaves the 16-bit range.
std::vector<Glyph> layOutFromBoxes(
    const CarrierDefinition& carrier, const WaybillBoxes& boxes, const QString& allupText, const QString& allleftText);

// The direct print: lays out (refused before any job opens), prints, then appends the record with
// the time taken once the job has ended. Returns that time. Throws the refusals above, and
// WaybillNotRecorded when the record is refused after the print.
QDateTime directPrint(db::Database& database, const CarrierDefinition& carrier, const WaybillBoxes& boxes,
    const QString& allupText, const QString& allleftText);

} // namespace waybill
