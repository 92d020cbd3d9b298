#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace quillon {

// The list's font as a Windows font description keeps it: a face name (mapped to an installed
// family when used), a height in pixels (negative: the character height without the leading),
// a weight from 100 to 900 and the effects. The printing font is this one, six times as high.
struct ListFont {
    QString face = QStringLiteral("宋体");
    int height = -16;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    friend bool operator==(const ListFont&, const ListFont&) = default;

    // The font at `pixelHeight` pixels of its device (the list's font at its own height).
    QFont toFont(int pixelHeight) const;
    QFont toFont() const { return toFont(height); }
    // The description of a font chosen in the font dialog, its size taken at the screen's
    // resolution.
    static ListFont fromFont(const QFont& font, double screenDpi);
};

// How the preview prints its table: margins and indent in printer device units, the colours of
// the page, the line spacing (0 single, 1 one and a half, 2 double, 3 triple), the grid and the
// date line, and the list's font. A new preview starts with these values.
struct PrintSettings {
    int leftMargin = 100;
    int topMargin = 100;
    int rightMargin = 100;
    int bottomMargin = 100;
    QColor textColor = Qt::black;
    QColor backColor = Qt::white;
    int cellIndent = 5;
    bool drawGrid = true;
    bool drawDate = true;
    int lineSpacing = 0;
    ListFont logFont;
    friend bool operator==(const PrintSettings&, const PrintSettings&) = default;
};

} // namespace quillon
