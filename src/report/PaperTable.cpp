/*
 * Sets the page size in the print settings from the paper chosen in the dialog, either from a
 * fixed table or from two typed sizes in cm.
 */
#include "report/PaperTable.h"

namespace report {

QStringList paperEntries()
{
    return { QStringLiteral("自定义"), QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("B4"),
        QStringLiteral("B5") };
}

namespace {

    bool readCm(const QString& text, float& twips)
    {
        bool ok = false;
        const double cm = text.trimmed().toDouble(&ok);
        if (ok)
            twips = cmToTwips(cm);
        return ok;
    }

} // namespace

namespace {

    struct ListedPaper {
        const char16_t* entry;
        double widthCm; // the long side
        double heightCm;
        int code; // 0: the paper code stays as it is
    };

    const ListedPaper listedPapers[] = {
        { u"A3", 42.0, 29.7, 8 }, { u"A4", 29.7, 21.0, 9 }, { u"B4", 36.4, 25.7, 12 },
        { u"B5", 25.7, 18.2, 0 }, // the engine finds its code from the size
    };

} // namespace

void applyPaper(GridPrintSettings& s, const QString& entry, const QString& widthCmText, const QString& heightCmText)
{
    // Each box is read on its own, so one bad number does not stop the other; the paper code is
    // left alone.
    if (entry == QStringLiteral("自定义")) {
        readCm(widthCmText, s.PageWidth);
        readCm(heightCmText, s.PageHeight);
        return;
    }
    for (const ListedPaper& paper : listedPapers) {
        if (entry == QStringView(paper.entry)) {
            s.PageWidth = cmToTwips(paper.widthCm);
            s.PageHeight = cmToTwips(paper.heightCm);
            if (paper.code > 0)
                s.PaperSize = paper.code;
            return;
        }
    }
}

int orientationCode(const QString& entry) { return entry == QStringLiteral("竖打") ? 2 : 1; }

} // namespace report
