#include "waybill/WaybillPage.h"

#include "report/PagePainter.h"

namespace waybill {

namespace {
    // A character's rectangle, in twips: wider and higher than any character cell at 10 points,
    // so no glyph is clipped; the text sits at its top-left corner.
    constexpr int GlyphBoxTwips = 800;
} // namespace

report::PageDrawing waybillPage(const std::vector<Glyph>& glyphs, double fontSize)
{
    report::PageDrawing page;
    const report::FontSpec font { QStringLiteral("宋体"), fontSize, false };
    const int format = report::TextFlags::Left | report::TextFlags::SingleLine | report::TextFlags::NoPrefix;
    page.texts.reserve(glyphs.size());
    for (const Glyph& glyph : glyphs) {
        const report::PrintRect rect { glyph.x, glyph.y, glyph.x + GlyphBoxTwips, glyph.y + GlyphBoxTwips };
        page.texts.push_back({ font, report::PageText { rect, glyph.text, format } });
    }
    return page;
}

void paintGlyphs(QPainter& painter, const std::vector<Glyph>& glyphs, double fontSize)
{
    report::paint(waybillPage(glyphs, fontSize), painter);
}

} // namespace waybill
