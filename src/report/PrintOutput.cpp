/*
 * Puts laid-out pages on paper or into the preview image. Both outputs follow the same order:
 * begin sets the page size, drawPage runs once for each page, and end closes the output. On a
 * printer the painter is created by the first drawPage, not by begin, so the painter's existence
 * tells whether the job has started. The picture instead opens a short-lived painter for each page
 * on an image that begin has already sized and cleared.
 */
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

// A page 29.7 cm wide and 21 cm high gives a short side of 210.0 mm and a long side of 297.0 mm,
// which matches A4 exactly, turned to landscape. A square page counts as portrait.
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

void PrinterOutput::begin(const ReportJob& job)
{
    // The printer can change only before painting starts, because the painter stays bound to the
    // device it began on. If the opener finds nothing, the current printer stays.
    if (!job.printerName.isEmpty() && !m_painter && m_opener) {
        if (auto other = m_opener(job.printerName))
            m_printer = std::move(other);
    }
    if (!job.title.isEmpty())
        m_printer->setDocName(job.title);
    if (job.pageWidthTwips > 0 && job.pageHeightTwips > 0) {
        m_printer->setFullPage(true);
        m_printer->setPageLayout(printerPageLayout(job.pageWidthTwips, job.pageHeightTwips));
    }
}

void PrinterOutput::drawPage(const PageDrawing& page)
{
    // Beginning the painter already provides the first sheet, so newPage is called only from the
    // second page on. After a failed begin the painter is dropped, so the next attempt begins
    // again instead of asking for a new sheet.
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_printer.get())) {
            m_painter.reset();
            throw PrintError(PrintError::PrinterFailure, QStringLiteral("Printer"),
                QStringLiteral("打印机“%1”无法打印。").arg(m_printer->printerName()));
        }
    } else if (!m_printer->newPage()) {
        throw PrintError(PrintError::PrinterFailure, QStringLiteral("Printer"), QStringLiteral("打印机无法换页。"));
    }
    paint(page, *m_painter);
}

void PrinterOutput::end()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
}

PictureOutput::PictureOutput() = default;
PictureOutput::~PictureOutput() = default;

void PictureOutput::begin(const ReportJob& job)
{
    m_job = job;
    const double factor = job.allPages ? 2.0 : 1.0;
    // A page of 12000 x 15000 twips gives 800 x 1000 pixels alone and 1600 x 2000 for all pages.
    // The minimum of 1 keeps the image from being null.
    const int w = std::max(1, int(std::lround(factor * job.pageWidthTwips / TwipsPerPixel)));
    const int h = std::max(1, int(std::lround(factor * job.pageHeightTwips / TwipsPerPixel)));
    m_image = QImage(w, h, QImage::Format_RGB32);
    // Screen pixels of 15 twips are 96 to the inch, whatever the screen says.
    const int dotsPerMeter = qRound(1440.0 / TwipsPerPixel / 0.0254);
    m_image.setDotsPerMeterX(dotsPerMeter);
    m_image.setDotsPerMeterY(dotsPerMeter);
    m_image.fill(m_background);
}

std::optional<QPointF> PictureOutput::pageCorner(PageRef page) const
{
    if (!m_job.allPages)
        return QPointF(0, 0);
    if (page.colPage > 2 || page.rowPage > 2)
        return std::nullopt;
    // Page numbers start at 1, so column page 2, row page 1 sits one page width to the right at
    // the top.
    return QPointF(m_job.pageWidthTwips * (page.colPage - 1), m_job.pageHeightTwips * (page.rowPage - 1));
}

void PictureOutput::drawPage(const PageDrawing& page)
{
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    report::paint(page, painter);
    painter.setPen(QColor(255, 0, 0));
    painter.setBrush(Qt::NoBrush);
    const QRectF& paper = page.paperTwips;
    const double s = 1.0 / TwipsPerPixel;
    painter.drawRect(QRectF(paper.left() * s, paper.top() * s, paper.width() * s, paper.height() * s));
}

} // namespace report
