/*
 * Prints a picture of a window on the default printer and returns whether the print job was
 * completed.
 */
#include "platform/ui/Dialogs.h"
#include "report/PrinterSource.h"
#include "warehouse/windows/DocumentWindow.h"

#include <QPainter>
#include <QPixmap>
#include <QPrinter>

namespace warehouse {

bool PrintDocumentWindow(QWidget* window, bool quiet)
{
    const QPixmap image = window->grab();
    std::unique_ptr<QPrinter> printer = report::printerSource().openDefaultPrinter();
    bool printed = false;
    if (printer) {
        QPainter painter;
        if (painter.begin(printer.get())) {
            // The window as shown, as wide as the page.
            QSize size = image.size();
            // The tighter side decides: a 900 x 600 picture on a 4500 x 6000 page grows five
            // times, to 4500 x 3000.
            size.scale(painter.viewport().size(), Qt::KeepAspectRatio);
            painter.drawPixmap(QRect(QPoint(0, 0), size), image);
            printed = painter.end();
        }
    }
    // No printer, a failed begin and a failed end all arrive here.
    if (!printed && !quiet)
        ui::message(QStringLiteral("打印机设置错误！"), QStringLiteral("打印机设置错误"), ui::Icon::Exclamation,
            ui::Buttons::Ok, window);
    return printed;
}

} // namespace warehouse
