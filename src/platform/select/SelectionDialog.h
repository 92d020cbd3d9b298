#pragma once

// The selection dialog "数据选择": lists the rows of one select statement in a grid and hands back
// the texts of the first five columns of the row the user chooses. It knows nothing of its
// callers; they go through selection::pick (Pick.h), which makes a new dialog for every use.
//
// The list is read once, on a read-only connection of the dialog's own that closes as soon as the
// rows are in, so a dialog left open holds no lock on the database. A header click sorts the rows
// already loaded, ascending on that column. Nothing here shows a message: a list that cannot be
// read shows as an empty grid, which the user can only cancel or close.

#include "platform/select/PickList.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace selection {

class PickListModel;

class SelectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit SelectionDialog(QWidget* parent = nullptr);
    ~SelectionDialog() override;

    // The prompt; becomes the caption when the list loads.
    QString title;

    // The database file to read and the statement, with its values bound in order.
    void setStatement(const QString& databasePath, const QString& sql, const QVariantList& params = {});
    // The short list: the window 5220 twips high and the grid 3955, the width unchanged. The
    // buttons then lie below the visible area: the user chooses by a double-click and leaves
    // without a choice by closing the window.
    void setShortForm();
    // Reads the list, sets the caption and the column widths and makes the first row current.
    void load();

    // What the user chose; empty until 确定 or a double-click.
    const PickAnswer& answer() const { return m_answer; }
    PickListModel* listModel() const { return m_model; }

    QLabel* Label7;
    QTableView* DataGrid1;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // Column widths by the number of columns, their headers and their declared types.
    void SizePickColumns();
    // Takes the current row's first five texts and closes: 确定, and a double-click in the grid.
    void PickOk();
    // 取消: empties result1 and result2 and closes.
    void CancelButton_Click();
    void DataGrid1_HeadClick(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void makeFirstRowCurrent();

    PickListModel* m_model;
    QString m_databasePath;
    QString m_sql;
    QVariantList m_params;
    PickAnswer m_answer;
};

} // namespace selection
