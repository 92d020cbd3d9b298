#pragma once

#include "report/PageLayout.h"

class QPainter;
class QFont;

namespace report {

// Draws a laid-out page with a QPainter whose user units are the layout's device units (the
// caller sets the one transform from those units to the paint device). Cell outlines are one
// device pixel wide; texts are clipped at their rectangles. unitsPerTwip sizes the fonts.
class PagePainter {
public:
    PagePainter(QPainter& painter, double unitsPerTwip);

    void paint(const PageDrawing& page);

    // The flags of a cell or band as Qt text flags (alignment, single line or word wrap, tabs).
    static int qtTextFlags(int textFormat);
    // The mapped font of a spec at the layout's unit size.
    QFont fontFor(const FontSpec& spec) const;

private:
    void drawText(const PageText& text);

    QPainter& m_painter;
    double m_unitsPerTwip;
};

} // namespace report
