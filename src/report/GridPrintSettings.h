#pragma once

#include "report/PageDrawing.h"

#include <QString>

namespace report {

// The report's settings: one record per print dialog, completed and updated in place by the
// engine. Page sizes and body edges are twips; the three bands are device units of the output
// from the page's top-left corner. Orientation is the orientation code chosen (1 upright,
// 2 landscape) and PaperSize the paper code (8 A3, 9 A4, 12 B4, 13 B5, 0 = none); the printer
// itself is given paper of the page's own size and shape (see printerPageLayout).
struct GridPrintSettings {
    QString Title1Text;
    int Title1Size = 0;
    bool Title1Bold = false;
    QString Title1Font;
    PrintRect Title1Rect;
    QString Title2Text;
    int Title2Size = 0;
    bool Title2Bold = false;
    QString Title2Font;
    PrintRect Title2Rect;
    QString FootText;
    QString PageText;
    QString DateText;
    QString TimeText;
    PrintRect FootRect;
    int FootSize = 0;
    bool FootBold = false;
    QString FootFont;
    QString PrinterName;
    float PageWidth = 0;
    float PageHeight = 0;
    int BodyLeft = 0;
    int BodyTop = 0;
    int BodyRight = 0;
    int BodyBottom = 0;
    int Orientation = 0;
    int PaperSize = 0;
};

// Twips per centimetre; page sizes typed in centimetres become twips as 32-bit floats.
constexpr int TwipsPerCm = 567;
float cmToTwips(double cm);

// Completes the settings (the printer-independent part): a zero page becomes A4 upright, the
// paper code follows a known page size, empty fonts and zero sizes get their defaults, an
// unknown orientation becomes 1, and the body edges are computed from the page.
void NormalizePrintSettings(GridPrintSettings& settings);

} // namespace report
