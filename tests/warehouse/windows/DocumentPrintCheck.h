// Reads back a document window printed to a PDF file: one page, and a picture that renders.
#pragma once

// Reads back a document window printed to a PDF file: one page, and a picture that renders.

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace warehousetest {

// The page count pdfinfo reports; 0 when it reports none.
inline int pdfPages(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { pdf });
    info.waitForFinished();
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages: +([0-9]+)\\n"))
                                              .match(QString::fromUtf8(info.readAllStandardOutput()));
    return pages.hasMatch() ? pages.captured(1).toInt() : 0;
}

// The first page rendered by pdftoppm at 50 dpi into `folder`.
inline QImage pdfPicture(const QString& pdf, const QString& folder)
{
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
            folder + QStringLiteral("/page") });
    render.waitForFinished();
    return QImage(folder + QStringLiteral("/page.png"));
}

} // namespace warehousetest
