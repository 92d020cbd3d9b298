#pragma once

#include "report/PageLayout.h"

#include <QImage>
#include <QPageLayout>
#include <QPointF>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QPrinter;

namespace report {

// What an output is told before the first page of a report.
struct ReportJob {
    double pageWidthTwips = 0;
    double pageHeightTwips = 0;
    // Every page of the report, or one page chosen by its number.
    bool allPages = true;
    // The device name of an installed printer to print on instead; empty keeps the output's own.
    QString printerName;
    // What the print job is called (the printer's queue, the PDF printer's file): the report's
    // title; empty keeps the output's own.
    QString title;
};

// Where PrintGrid puts a report's pages: sheets of a print job, one page each, or the preview
// picture, which holds the pages side by side and one under the other. Every page is drawn with
// the one page painter (paint, PagePainter.h).
class PrintOutput {
public:
    virtual ~PrintOutput() = default;

    // Page units per twip of the layouts made for this output.
    virtual DeviceScale scale() const = 0;
    // Gets ready for the report's pages.
    virtual void begin(const ReportJob& job) = 0;
    // The top-left corner of a page on the output, twips; nothing when the output has no room
    // for that page, which is then not laid out at all.
    virtual std::optional<QPointF> pageCorner(PageRef page) const = 0;
    virtual void drawPage(const PageDrawing& page) = 0;
    // After the last page.
    virtual void end() = 0;
};

// The printer page for a page laid out widthTwips x heightTwips: exactly that size (a named paper
// when the size is one, A4 or JIS B4 for instance, else a custom paper), landscape when the page
// is wider than high, no margins. The report's own orientation and paper codes are not used for
// this: handed to the printer they put a landscape layout on upright paper, or a custom layout on
// whatever paper the printer holds, and cut the page off.
QPageLayout printerPageLayout(double widthTwips, double heightTwips);

// Opens a printer by device name (the installed printers or a test stand-in).
using PrinterOpener = std::function<std::unique_ptr<QPrinter>(const QString& name)>;

// A print job on a QPrinter: every page on a sheet of its own, on paper of the laid-out page's
// size and shape (a paper the printer refuses leaves it with its own). The layout is kept in
// twips. The job starts with the first page drawn, so a print that fails before it sends
// nothing; end (or destruction after a failure) ends it with what was drawn, and ending it right
// after the last page adds no blank sheet.
// Throws PrintError when the printer cannot be painted on or cannot start a new sheet.
class PrinterOutput : public PrintOutput {
public:
    explicit PrinterOutput(std::unique_ptr<QPrinter> printer, PrinterOpener opener = {});
    ~PrinterOutput() override;

    DeviceScale scale() const override { return { 1.0, 1.0 }; }
    void begin(const ReportJob& job) override;
    std::optional<QPointF> pageCorner(PageRef) const override { return QPointF(0, 0); }
    void drawPage(const PageDrawing& page) override;
    void end() override;

private:
    std::unique_ptr<QPrinter> m_printer;
    PrinterOpener m_opener;
    std::unique_ptr<QPainter> m_painter;
};

// The preview picture: an image in screen pixels (15 twips each) of one page, or of two pages
// across and two down when the whole report is previewed; later pages find no room on it. It is
// cleared to its background at the start and every page is outlined in red.
class PictureOutput : public PrintOutput {
public:
    static constexpr double TwipsPerPixel = 15.0;

    PictureOutput();
    ~PictureOutput() override;

    DeviceScale scale() const override { return { 1.0 / TwipsPerPixel, 1.0 / TwipsPerPixel }; }
    void begin(const ReportJob& job) override;
    std::optional<QPointF> pageCorner(PageRef page) const override;
    void drawPage(const PageDrawing& page) override;
    // The picture is complete as its pages are drawn.
    void end() override { }

    const QImage& image() const { return m_image; }
    void setBackground(const QColor& color) { m_background = color; }

private:
    ReportJob m_job;
    QImage m_image;
    QColor m_background = Qt::white;
};

} // namespace report
