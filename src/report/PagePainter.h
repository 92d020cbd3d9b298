#pragma once

#include "report/PageDrawing.h"

class QPainter;
class QFont;
class QString;

namespace report {

// How far a cell's text keeps from the cell's left and right sides, in points, so that it never
// touches the text of the next cell.
constexpr double CellTextMarginPoints = 2.0;

// How small a cell's text may be drawn, against its font, before it is cut at its end.
constexpr double CellTextFloor = 0.6;

// Draws a laid-out page on whatever the painter paints on: a printer, a PDF, an image, a widget.
// The painter's transform on entry places the page (the identity puts the page's origin at the
// device's top-left corner); paint scales page units to device pixels from the device's
// resolution (on the screen 15 twips to a logical pixel, as in every window), so a page laid out
// for one device can be drawn on any other. Cell outlines are one
// device pixel wide; a cell's text keeps CellTextMarginPoints from the cell's sides. A cell text
// wider than its cell is drawn smaller until it fits, down to CellTextFloor of its font, and only
// then cut, at its end (it is then drawn from the cell's left side); a figure (isFigureText) is
// never cut, only drawn smaller. Free texts are drawn in their rectangles as laid out (a waybill's field stays where it
// was calibrated). The painter's state is as it was afterwards.
void paint(const PageDrawing& page, QPainter& painter);

// Whether a text is a figure: a number, an amount, a telephone number or an account, whose every
// character counts.
bool isFigureText(const QString& text);
// The flags of a cell or band as Qt text flags (alignment, single line or word wrap, tabs).
int qtTextFlags(int textFormat);
// The mapped font of a spec, sized in page units.
QFont pageFont(const FontSpec& spec, const DeviceScale& scale);

} // namespace report
