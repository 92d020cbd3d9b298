#pragma once

// A laid-out waybill (DirectPrintLayout) as a page for the one page painter, which draws it on
// any device: the printer, a PDF, the on-screen preview.

#include "report/PageDrawing.h"
#include "waybill/DirectPrintLayout.h"

#include <vector>

class QPainter;

namespace waybill {

// Each glyph as a text in 宋体 at the size in points, the top-left corner of its character cell
// at the glyph's point; the page's unit is the twip.
report::PageDrawing waybillPage(const std::vector<Glyph>& glyphs, double fontSize = WaybillFontSize);

// Paints the glyphs on the painter's device, the page's origin where the painter's transform
// puts it (the identity: the device's top-left corner, on a printer the printable area's).
void paintGlyphs(QPainter& painter, const std::vector<Glyph>& glyphs, double fontSize = WaybillFontSize);

} // namespace waybill
