#pragma once

#include "printdll/PrintSettings.h"
#include "printdll/TablePrintLayout.h"

#include <QTreeView>

#include <vector>

class QPrinter;

namespace quillon {

class PrintDataBuffer;
class PrintListModel;

// The preview's report list: column headings from the first row of the window's cells, one item
// per later complete row, full-row selection, 宋体 at -16 pixels. The list is filled when it is
// first shown and refilled on a resize while it has no items. Its buttons print the list as a
// table (Qt's print dialog), preview that print (Qt's print preview) and change the print
// settings; the dialogs are modal to the preview window only. What the user does to the list
// shapes the print: a column dragged to width 0 is left out, and the list's font sets the
// print's.
class CPrintListView : public QTreeView {
    Q_OBJECT
public:
    // Lists `buffer` and prints under `pageTitle`, both the preview window's (`parent`), which the
    // settings dialog's title edits.
    CPrintListView(QWidget* parent, PrintDataBuffer& buffer, QString& pageTitle);

    // The view's print settings, reset for every new preview.
    PrintSettings settings;

    PrintListModel* list() const { return m_model; }
    // The current widths of the list's columns, screen pixels.
    std::vector<int> columnWidths() const;
    // The texts the print draws: the preview's title, the headings and the items.
    TableTexts texts() const;

    void OnInitialUpdate();
    void FillColumns();
    void FillRows();
    // Prints the list as a table on a printer chosen in the print dialog.
    void OnPrintButton();
    // Shows the print in Qt's print preview.
    void OnPreviewButton();
    // Runs the settings dialog and, on OK, takes its values and sets the list's new font.
    void OnSettingsButton();

    // The printer a print or preview starts from: the default printer at 600 dots an inch, the
    // device units the margins are counted in.
    static void preparePrinter(QPrinter& printer);
    // Prints the list on a printer that is ready; returns the pages printed. A printer that is a
    // file the host must not have written prints nothing (refuseWriteTarget).
    int printOn(QPrinter& printer) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PrintDataBuffer& m_data;
    QString& m_pageTitle;
    PrintListModel* m_model;
};

} // namespace quillon
