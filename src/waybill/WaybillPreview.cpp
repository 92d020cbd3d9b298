/*
 * Keeps the last glyphs handed over and repaints them on white at each paint event.
 */
#include "waybill/WaybillPreview.h"

#include "waybill/WaybillPage.h"

#include <QPainter>

namespace waybill {

WaybillPreview::WaybillPreview(QWidget* parent)
    : QWidget(parent)
{
    // Qt then skips clearing the background, so paintEvent has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void WaybillPreview::showGlyphs(std::vector<Glyph> glyphs)
{
    m_glyphs = std::move(glyphs);
    update();
}

void WaybillPreview::clear()
{
    m_glyphs.clear();
    update();
}

void WaybillPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintGlyphs(painter, m_glyphs);
}

} // namespace waybill
