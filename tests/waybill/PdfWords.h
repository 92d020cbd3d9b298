// The words pdftotext finds in a PDF, with their boxes in points.
#pragma once

#include "report/ReportTestSupport.h"

#include <QRegularExpression>
#include <QString>

#include <vector>

namespace waybilltest {

struct PdfWord {
    QString text;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
};

// The words pdftotext finds, with their boxes in points from the page's top-left corner.
inline std::vector<PdfWord> pdfWords(const QString& file)
{
    const QString html
        = reporttest::runTool(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), file, QStringLiteral("-") });
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.push_back(
            { m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble() });
    }
    return words;
}

// The word that starts with `text`'s first character nearest to the point (x, y) in points, within
// 5 points; nullptr when there is none.
inline const PdfWord* wordAt(const std::vector<PdfWord>& words, const QString& text, double x, double y)
{
    const PdfWord* found = nullptr;
    double best = 5;
    for (const PdfWord& w : words) {
        if (w.text.isEmpty() || w.text.at(0) != text.at(0))
            continue;
        const double distance = std::max(std::abs(w.xMin - x), std::abs(w.yMin - y));
        if (distance < best) {
            best = distance;
            found = &w;
        }
    }
    return found;
}

} // namespace waybilltest
