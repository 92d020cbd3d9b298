#pragma once

#include "report/PageLayout.h"

#include <QImage>
#include <QPageLayout>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;

namespace report {

// Where PrintGrid draws: the printer (one print job per PrintGrid call) or the preview picture.
class PrintOutput {
public:
    virtual ~PrintOutput() = default;

    virtual bool isPrinter() const = 0;
    // The layout's device units per twip.
    virtual DeviceScale scale() const = 0;
    virtual void drawPage(const PageDrawing& page) = 0;

    // Printer only.
    virtual void switchPrinter(const QString& name) { Q_UNUSED(name); }
    // Puts the job on paper of the laid-out page (twips), turned the way the page is laid out.
    // False when the printer does not take it; it then keeps its own paper.
    virtual bool setPage(double widthTwips, double heightTwips)
    {
        Q_UNUSED(widthTwips);
        Q_UNUSED(heightTwips);
        return false;
    }
    virtual void newPage() { }
    virtual void endDoc() { }

    // Picture only: size in twips, clearing, the red page outline (twips).
    virtual void sizePicture(double widthTwips, double heightTwips)
    {
        Q_UNUSED(widthTwips);
        Q_UNUSED(heightTwips);
    }
    virtual void clear() { }
    virtual void outlinePage(double leftTwips, double topTwips, double rightTwips, double bottomTwips)
    {
        Q_UNUSED(leftTwips);
        Q_UNUSED(topTwips);
        Q_UNUSED(rightTwips);
        Q_UNUSED(bottomTwips);
    }
};

// The printer page for a page laid out widthTwips x heightTwips: exactly that size (a named paper
// when the size is one, A4 or JIS B4 for instance, else a custom paper), landscape when the page
// is wider than high, no margins. The report's own orientation and paper codes are not used for
// this: handed to the printer they put a landscape layout on upright paper, or a custom layout on
// whatever paper the printer holds, and cut the page off.
QPageLayout printerPageLayout(double widthTwips, double heightTwips);

// Opens a printer by device name (the installed printers or a test stand-in).
using PrinterOpener = std::function<std::unique_ptr<QPrinter>(const QString& name)>;

// A print job on a QPrinter. The layout is kept in twips and the painter scales twips to the
// printer's resolution. The job starts with the first page drawn, so a print that fails before
// it sends nothing; endDoc (or destruction after a failure) ends it with what was drawn.
// Throws PrintError when the printer cannot be painted on.
class PrinterOutput : public PrintOutput {
public:
    explicit PrinterOutput(std::unique_ptr<QPrinter> printer, PrinterOpener opener = {});
    ~PrinterOutput() override;

    bool isPrinter() const override { return true; }
    DeviceScale scale() const override { return { 1.0, 1.0 }; }
    void drawPage(const PageDrawing& page) override;
    void switchPrinter(const QString& name) override;
    bool setPage(double widthTwips, double heightTwips) override;
    void newPage() override;
    void endDoc() override;

    QPrinter& printer() { return *m_printer; }

private:
    std::unique_ptr<QPrinter> m_printer;
    PrinterOpener m_opener;
    std::unique_ptr<QPainter> m_painter;
    bool m_pendingNewPage = false;
};

// The preview picture: an image in screen pixels (15 twips each), white until drawn on.
class PictureOutput : public PrintOutput {
public:
    static constexpr double TwipsPerPixel = 15.0;

    PictureOutput();
    ~PictureOutput() override;

    bool isPrinter() const override { return false; }
    DeviceScale scale() const override { return { 1.0 / TwipsPerPixel, 1.0 / TwipsPerPixel }; }
    void drawPage(const PageDrawing& page) override;
    void sizePicture(double widthTwips, double heightTwips) override;
    void clear() override;
    void outlinePage(double leftTwips, double topTwips, double rightTwips, double bottomTwips) override;

    const QImage& image() const { return m_image; }
    void setBackground(const QColor& color) { m_background = color; }

private:
    QImage m_image;
    QColor m_background = Qt::white;
};

} // namespace report
