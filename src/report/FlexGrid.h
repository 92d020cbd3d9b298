#pragma once

#include "report/FlexGridModel.h"

#include <QTableView>

namespace report {

// The flex grid control: a table view over its own FlexGridModel. The first fixed row is shown
// as the (frozen) column header and the first fixed column as the row header; further fixed rows
// and columns show as grey cells. Widths and heights follow ColWidth/RowHeight (twips) and only
// non-default row heights are set on the view, so grids of tens of thousands of rows stay fast.
// Every property method forwards to the model; model() is what the report engine reads.
// Index errors throw FlexGridError.
class FlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);

    FlexGridModel& grid() { return *m_model; }
    const FlexGridModel& grid() const { return *m_model; }

    int rows() const { return m_model->rows(); }
    void setRows(int n) { m_model->setRows(n); }
    int cols() const { return m_model->cols(); }
    void setCols(int n) { m_model->setCols(n); }
    int fixedRows() const { return m_model->fixedRows(); }
    void setFixedRows(int n) { m_model->setFixedRows(n); }
    int fixedCols() const { return m_model->fixedCols(); }
    void setFixedCols(int n) { m_model->setFixedCols(n); }

    QString textMatrix(int row, int col) const { return m_model->textMatrix(row, col); }
    void setTextMatrix(int row, int col, const QString& text) { m_model->setTextMatrix(row, col, text); }
    void setRowTexts(int row, const QStringList& texts) { m_model->setRowTexts(row, texts); }
    void replaceRows(int firstRow, QStringList texts) { m_model->replaceRows(firstRow, std::move(texts)); }
    void addItem(const QString& tabSeparated, int index = -1) { m_model->addItem(tabSeparated, index); }
    void removeItem(int row) { m_model->removeItem(row); }
    void clear() { m_model->clear(); }

    int colWidth(int col) const { return m_model->colWidth(col); } // twips
    void setColWidth(int col, int twips) { m_model->setColWidth(col, twips); }
    int rowHeight(int row) const { return m_model->rowHeight(row); } // twips
    void setRowHeight(int row, int twips) { m_model->setRowHeight(row, twips); }
    int colAlignment(int col) const { return m_model->colAlignment(col); }
    void setColAlignment(int col, int alignment) { m_model->setColAlignment(col, alignment); }

    int cellAlignment(int row, int col) const { return m_model->cellAlignment(row, col); }
    void setCellAlignment(int row, int col, int alignment) { m_model->setCellAlignment(row, col, alignment); }
    QColor cellBackColor(int row, int col) const { return m_model->cellBackColor(row, col); }
    void setCellBackColor(int row, int col, const QColor& color) { m_model->setCellBackColor(row, col, color); }
    QColor cellForeColor(int row, int col) const { return m_model->cellForeColor(row, col); }
    void setCellForeColor(int row, int col, const QColor& color) { m_model->setCellForeColor(row, col, color); }
    // Where a cell lies in the control, in pixels of the control (CellLeft, CellTop, CellWidth,
    // CellHeight); the heading row is the header. Empty for a cell scrolled out of sight.
    QRect cellRect(int row, int col) const;
    int mergeCells() const { return m_model->mergeCells(); }
    void setMergeCells(int mode) { m_model->setMergeCells(mode); }
    bool mergeRow(int row) const { return m_model->mergeRow(row); }
    void setMergeRow(int row, bool merge) { m_model->setMergeRow(row, merge); }
    bool mergeCol(int col) const { return m_model->mergeCol(col); }
    void setMergeCol(int col, bool merge) { m_model->setMergeCol(col, merge); }

    // Font: also the widget's font, so the grid on screen shows what the report prints.
    QFont gridFont() const { return m_model->font(); }
    void setGridFont(const QFont& font);
    QColor foreColor() const { return m_model->foreColor(); }
    void setForeColor(const QColor& color) { m_model->setForeColor(color); }
    QColor backColor() const { return m_model->backColor(); }
    void setBackColor(const QColor& color) { m_model->setBackColor(color); }
    QColor backColorFixed() const { return m_model->backColorFixed(); }
    void setBackColorFixed(const QColor& color) { m_model->setBackColorFixed(color); }

    // On screen a column is then never narrower than its heading's text, so no heading shows cut;
    // the widths of the model, which the report prints, stay as set.
    void setHeadingsWhole(bool on);

    bool redraw() const { return m_model->redraw(); }
    void setRedraw(bool on) { m_model->setRedraw(on); }

    // Row / Col: the current cell (grid indexes); -1 when there is none.
    int row() const;
    int col() const;
    void setRow(int row);
    void setCol(int col);

signals:
    // The user clicked a cell (grid indexes), after the current cell moved there.
    void cellClicked(int row, int col);

private:
    void applyLayout();

    FlexGridModel* m_model;
    bool m_headingsWhole = false;
};

} // namespace report
