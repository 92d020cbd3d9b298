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

void applyPaper(GridPrintSettings& s, const QString& entry, const QString& widthCmText, const QString& heightCmText)
{
    if (entry == QStringLiteral("自定义")) {
        readCm(widthCmText, s.PageWidth);
        readCm(heightCmText, s.PageHeight);
    } else if (entry == QStringLiteral("A3")) {
        s.PageWidth = cmToTwips(42.0);
        s.PageHeight = cmToTwips(29.7);
        s.PaperSize = 8;
    } else if (entry == QStringLiteral("A4")) {
        s.PageWidth = cmToTwips(29.7);
        s.PageHeight = cmToTwips(21.0);
        s.PaperSize = 9;
    } else if (entry == QStringLiteral("B4")) {
        s.PageWidth = cmToTwips(36.4);
        s.PageHeight = cmToTwips(25.7);
        s.PaperSize = 12;
    } else if (entry == QStringLiteral("B5")) {
        s.PageWidth = cmToTwips(25.7);
        s.PageHeight = cmToTwips(18.2);
    }
}

int orientationCode(const QString& entry) { return entry == QStringLiteral("竖打") ? 2 : 1; }

QString trimSpaces(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace report
