#pragma once

// The on-screen preview picture (Picture2): white, showing a laid-out waybill's glyphs where the
// paper would get them, measured from its top-left corner. It keeps the glyphs it was given, so
// the drawing survives being covered and uncovered until the next preview replaces it.

#include "waybill/DirectPrintLayout.h"

#include <QWidget>

#include <vector>

namespace waybill {

class WaybillPreview : public QWidget {
    Q_OBJECT
public:
    explicit WaybillPreview(QWidget* parent = nullptr);

    void showGlyphs(std::vector<Glyph> glyphs);
    void clear();
    const std::vector<Glyph>& glyphs() const { return m_glyphs; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Glyph> m_glyphs;
};

} // namespace waybill
