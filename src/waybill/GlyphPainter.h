#pragma once

// Draws a laid-out waybill (DirectPrintLayout) on any QPainter: the printer, a PDF, the preview
// picture. The painter's user unit must be the twip; useTwips sets that up for a device.

#include "waybill/DirectPrintLayout.h"

#include <vector>

class QPainter;

namespace waybill {

// Scales the painter so that one user unit is one twip of its device (1440 to the inch), from the
// device's top-left corner.
void useTwips(QPainter& painter);

// Draws each glyph in 宋体 (through the font map) at the size in points, the top-left corner of
// its character cell at the glyph's point, in black.
void paintGlyphs(QPainter& painter, const std::vector<Glyph>& glyphs, double fontSize = WaybillFontSize);

} // namespace waybill
