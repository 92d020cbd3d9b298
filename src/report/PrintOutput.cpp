#include "report/PrintOutput.h"

#include "report/GridPrintSettings.h"
#include "report/PagePainter.h"
#include "report/PrintError.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace report {

PrinterOutput::PrinterOutput(std::unique_ptr<QPrinter> printer, PrinterOpener opener)
    : m_printer(std::move(printer))
    , m_opener(std::move(opener))
{
}

PrinterOutput::~PrinterOutput()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

void PrinterOutput::switchPrinter(const QString& name)
{
    if (m_painter || !m_opener)
        return;
    if (auto other = m_opener(name))
        m_printer = std::move(other);
}

QPageLayout printerPageLayout(double widthTwips, double heightTwips)
{
    // Millimetres to a tenth, so a page typed in centimetres finds its named paper.
    const auto mm = [](double twips) { return std::round(twips / (TwipsPerCm / 10.0) * 10.0) / 10.0; };
    const double shortSide = mm(std::min(widthTwips, heightTwips));
    const double longSide = mm(std::max(widthTwips, heightTwips));
    const QPageSize size(QSizeF(shortSide, longSide), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, widthTwips > heightTwips ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool PrinterOutput::setPage(double widthTwips, double heightTwips)
{
    if (widthTwips <= 0 || heightTwips <= 0)
        return false;
    m_printer->setFullPage(true);
    return m_printer->setPageLayout(printerPageLayout(widthTwips, heightTwips));
}

void PrinterOutput::drawPage(const PageDrawing& page)
{
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_printer.get())) {
            m_painter.reset();
            throw PrintError(PrintError::PrinterFailure, QStringLiteral("Printer"),
                QStringLiteral("打印机“%1”无法打印。").arg(m_printer->printerName()));
        }
    } else if (m_pendingNewPage) {
        if (!m_printer->newPage())
            throw PrintError(PrintError::PrinterFailure, QStringLiteral("Printer"), QStringLiteral("打印机无法换页。"));
    }
    m_pendingNewPage = false;
    m_painter->resetTransform();
    m_painter->scale(m_printer->logicalDpiX() / 1440.0, m_printer->logicalDpiY() / 1440.0);
    PagePainter(*m_painter, 1.0).paint(page);
}

void PrinterOutput::newPage()
{
    // The page is started only when something is drawn on it, so ending the document right
    // after the last page adds no blank sheet.
    m_pendingNewPage = true;
}

void PrinterOutput::endDoc()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_pendingNewPage = false;
}

PictureOutput::PictureOutput() = default;
PictureOutput::~PictureOutput() = default;

void PictureOutput::sizePicture(double widthTwips, double heightTwips)
{
    const int w = std::max(1, int(widthTwips / TwipsPerPixel + 0.5));
    const int h = std::max(1, int(heightTwips / TwipsPerPixel + 0.5));
    m_image = QImage(w, h, QImage::Format_RGB32);
    m_image.fill(m_background);
}

void PictureOutput::clear()
{
    if (m_image.isNull())
        sizePicture(TwipsPerPixel, TwipsPerPixel);
    m_image.fill(m_background);
}

void PictureOutput::drawPage(const PageDrawing& page)
{
    if (m_image.isNull())
        sizePicture(TwipsPerPixel, TwipsPerPixel);
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PagePainter(painter, 1.0 / TwipsPerPixel).paint(page);
}

void PictureOutput::outlinePage(double leftTwips, double topTwips, double rightTwips, double bottomTwips)
{
    QPainter painter(&m_image);
    painter.setPen(QColor(255, 0, 0));
    painter.setBrush(Qt::NoBrush);
    const double s = 1.0 / TwipsPerPixel;
    painter.drawRect(QRectF(leftTwips * s, topTwips * s, (rightTwips - leftTwips) * s, (bottomTwips - topTwips) * s));
}

} // namespace report
