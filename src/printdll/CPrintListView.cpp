/*
 * Shows the table's cells as a list and prints what the list shows. The first resize triggers the
 * fill: font, then headings, then records, with the last two sharing the buffer's reading
 * position, so their order matters. Printing and previewing each prepare a printer and meet in
 * printOn, which takes the title, texts, column widths and settings as they are at that moment.
 */
#include "printdll/CPrintListView.h"

#include "platform/GbkText.h"
#include "platform/ui/Dialogs.h"
#include "printdll/LibraryMessages.h"
#include "printdll/PrintDataBuffer.h"
#include "printdll/PrintListModel.h"
#include "printdll/PrintSettingsDialog.h"
#include "printdll/TablePrinter.h"

#include <QDate>
#include <QHeaderView>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

namespace quillon {

namespace {
    // A column is as wide as 12 pixels for every GBK byte of its heading, so Chinese headings
    // are as wide as Latin ones of the same byte length.
    constexpr int PixelsPerHeadingByte = 12;
    constexpr int PrinterDpi = 600;
} // namespace

CPrintListView::CPrintListView(QWidget* parent, PrintDataBuffer& buffer, QString& pageTitle)
    : QTreeView(parent)
    , m_data(buffer)
    , m_pageTitle(pageTitle)
    , m_model(new PrintListModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    // Without a minimum of 0 the user could not drag a column fully shut, which is how a column is
    // left out of the print.
    header()->setMinimumSectionSize(0);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

std::vector<int> CPrintListView::columnWidths() const
{
    std::vector<int> widths;
    // A hidden section counts as width 0, the same as one dragged shut, so the result has one
    // entry per model column.
    for (int i = 0; i < m_model->columnCount(); ++i)
        widths.push_back(header()->isSectionHidden(i) ? 0 : header()->sectionSize(i));
    return widths;
}

// The rows are passed by pointer, so the result must be used before the model's rows are replaced.
TableTexts CPrintListView::texts() const { return { m_pageTitle, m_model->headings(), &m_model->rows() }; }

void CPrintListView::OnInitialUpdate()
{
    setFont(settings.logFont.toFont());
    FillColumns();
    FillRows();
}

void CPrintListView::FillColumns()
{
    PrintDataBuffer& buffer = m_data;
    // Rewinding makes a refill start at the headings again. Reading them leaves the position on
    // the first record's first cell, where FillRows goes on.
    buffer.setReadPos(0);
    QStringList headings;
    for (int i = 0; i < buffer.columnCount(); ++i)
        headings << QString::fromUtf8(buffer.NextCell());
    // This comes before the resizing below, because the header has no sections to resize until the
    // model reports its columns. It also empties the rows.
    m_model->setHeadings(headings);
    // A heading of two Chinese characters is 4 GBK bytes and gets 48 pixels.
    for (int i = 0; i < headings.size(); ++i)
        header()->resizeSection(i, PixelsPerHeadingByte * platform::gbkByteCount(headings[i]));
}

// Relies on FillColumns having just read the heading row; it does not set the reading position
// itself.
void CPrintListView::FillRows()
{
    PrintDataBuffer& buffer = m_data;
    // The records follow the heading row; cells of an incomplete last row are never shown.
    std::vector<QStringList> rows;
    // The buffer treats a count of 0 or less as one cell per row, and the reading here has to
    // match.
    const int columns = std::max(1, buffer.columnCount());
    // Row 0 is the heading row. With 3 columns and 10 cells there are 3 complete rows, so two
    // records are read and the tenth cell stays unread.
    for (int r = 1; r < buffer.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << QString::fromUtf8(buffer.NextCell());
        rows.push_back(std::move(row));
    }
    m_model->setRows(std::move(rows));
}

void CPrintListView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    // Once there are rows, a resize no longer refills, which keeps the column widths the user has
    // set. A table with headings only is refilled on each resize.
    if (m_model->rowCount() == 0)
        OnInitialUpdate();
}

void CPrintListView::preparePrinter(QPrinter& printer) { printer.setResolution(PrinterDpi); }

int CPrintListView::printOn(QPrinter& printer) const
{
    // A printer that is a file (the print dialog's "print to file") empties the chosen file where
    // it is: never one the host holds, nor one of its backups.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()
        && refuseWriteTarget(printer.outputFileName()))
        return 0;
    return printTable(printer, settings, texts(), columnWidths(), QDate::currentDate());
}

void CPrintListView::OnPrintButton()
{
    QPrinter printer(QPrinter::HighResolution);
    // The resolution has to be set before painting on the printer begins.
    preparePrinter(printer);
    QPrintDialog dialog(&printer, window());
    dialog.setWindowModality(Qt::WindowModal);
    if (ui::execModal(dialog) != QDialog::Accepted)
        return;
    printOn(printer);
}

void CPrintListView::OnPreviewButton()
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    QPrintPreviewDialog preview(&printer, window());
    preview.setWindowModality(Qt::WindowModal);
    // The preview asks for its pages again when its page setup changes, so the whole table may be
    // drawn several times for one preview.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { printOn(*p); });
    ui::execModal(preview);
}

void CPrintListView::OnSettingsButton()
{
    PrintSettingsDialog dialog(window());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setValues(settings, m_pageTitle);
    if (ui::execModal(dialog) != QDialog::Accepted)
        return;
    // The dialog edits copies, so leaving it by cancel has changed nothing here.
    settings = dialog.settings();
    // This writes through the reference into the window's title, which the next print picks up.
    m_pageTitle = dialog.pageTitle();
    // The list takes the font at once, while the column widths stay as they are.
    setFont(settings.logFont.toFont());
}

} // namespace quillon
