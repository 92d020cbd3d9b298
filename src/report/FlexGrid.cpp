/*
 * Keeps a table view in step with its grid model: the model signals a changed shape, size or font,
 * and applyLayout reads the sizes back, converts them from twips to pixels and sets them on the
 * view and its two headers. Row 0 and column 0 are hidden in the table when they are fixed,
 * because the headers show them; their numbers stay, so view indexes are grid indexes. The current
 * cell is kept by the view itself, not by the model.
 */
#include "report/FlexGrid.h"

#include "platform/Geometry.h"

#include <QHeaderView>
#include <QStyle>

namespace report {

FlexGrid::FlexGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new FlexGridModel(this))
{
    // The model is set before the reset signal is connected below, so the view's own reset
    // handling runs ahead of applyLayout, which needs the new rows and columns in the headers.
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_model->setFont(font());
    connect(m_model, &FlexGridModel::layoutPropertiesChanged, this, &FlexGrid::applyLayout);
    connect(m_model, &QAbstractItemModel::modelReset, this, &FlexGrid::applyLayout);
    connect(this, &QAbstractItemView::clicked, this,
        [this](const QModelIndex& index) { emit cellClicked(index.row(), index.column()); });
    // The font was handed to the model before the signals were connected, so the first layout has
    // to be asked for here.
    applyLayout();
}

void FlexGrid::setGridFont(const QFont& font)
{
    // The widget's font goes first: the model's setFont signals a layout, and that measures the
    // headings with the header's font.
    setFont(font);
    m_model->setFont(font);
}

// Carries the twips sizes and the fixed rows/columns of the model onto the view.
void FlexGrid::applyLayout()
{
    // With redraw off the model reports no rows or columns to the view, so there is nothing to
    // size; turning it on again signals a layout that catches up.
    if (!m_model->redraw())
        return;
    const int rows = m_model->rows();
    const int cols = m_model->cols();
    const int defaultRowPx = platform::twipsToPx(FlexGridModel::DefaultRowHeight);
    verticalHeader()->setDefaultSectionSize(defaultRowPx);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setMinimumSectionSize(1);

    horizontalHeader()->setVisible(m_model->fixedRows() > 0 && rows > 0);
    verticalHeader()->setVisible(m_model->fixedCols() > 0 && cols > 0);
    if (rows > 0 && m_model->fixedRows() > 0)
        horizontalHeader()->setFixedHeight(std::max(1, platform::twipsToPx(m_model->rowHeight(0))));
    if (cols > 0 && m_model->fixedCols() > 0)
        verticalHeader()->setFixedWidth(platform::twipsToPx(m_model->colWidth(0)));

    // A width of 0 stays 0 even with whole headings, so a column closed by its width does not
    // reappear. Otherwise the wider one wins: a column of 60 px whose heading takes 90 px, with a
    // style margin of 4, becomes 90 + 2 * 4 + 2 = 100 px.
    const bool headings = m_headingsWhole && rows > 0 && m_model->fixedRows() > 0;
    const int headingMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 2;
    for (int c = 0; c < cols; ++c) {
        int width = platform::twipsToPx(m_model->colWidth(c));
        if (headings && width > 0)
            width = std::max(
                width, horizontalHeader()->fontMetrics().horizontalAdvance(m_model->textMatrix(0, c)) + headingMargin);
        setColumnWidth(c, width);
        setColumnHidden(c, c == 0 && m_model->fixedCols() > 0);
    }
    for (int r = 0; r < rows; ++r) {
        const int want = platform::twipsToPx(m_model->rowHeight(r));
        // The QTableView:: prefix matters: the class's own rowHeight and setRowHeight work in
        // twips on the model, and setting one from here would signal another layout.
        if (QTableView::rowHeight(r) != want)
            QTableView::setRowHeight(r, want);
    }
    if (rows > 0)
        setRowHidden(0, m_model->fixedRows() > 0);
}

void FlexGrid::setHeadingsWhole(bool on)
{
    m_headingsWhole = on;
    applyLayout();
}

int FlexGrid::row() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

int FlexGrid::col() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.column() : -1;
}

void FlexGrid::setRow(int row)
{
    if (row < 0 || row >= m_model->rows())
        throw FlexGridError("Subscript out of range: row " + std::to_string(row));
    // With no current cell col() is -1 and column 0 is taken, so setRow(3) goes to cell (3, 0);
    // setCol does the same with row 0.
    setCurrentIndex(m_model->index(row, std::max(0, col())));
}

void FlexGrid::setCol(int col)
{
    if (col < 0 || col >= m_model->cols())
        throw FlexGridError("Subscript out of range: column " + std::to_string(col));
    setCurrentIndex(m_model->index(std::max(0, row()), col));
}

QRect FlexGrid::cellRect(int row, int col) const
{
    if (row < 0 || row >= m_model->rows())
        throw FlexGridError("Subscript out of range: row " + std::to_string(row));
    if (col < 0 || col >= m_model->cols())
        throw FlexGridError("Subscript out of range: column " + std::to_string(col));
    // A fixed row 0 is hidden in the table, so its place comes from the header's sections, moved
    // into the control's coordinates.
    if (row == 0 && m_model->fixedRows() > 0) {
        const QHeaderView* header = horizontalHeader();
        const QRect section(header->sectionViewportPosition(col), 0, header->sectionSize(col), header->height());
        return QRect(header->mapTo(this, section.topLeft()), section.size());
    }
    if (isRowHidden(row) || isColumnHidden(col))
        return {};
    // These positions count from the viewport, which begins after the headers; mapTo adds that
    // offset.
    const QRect rect(
        columnViewportPosition(col), rowViewportPosition(row), columnWidth(col), QTableView::rowHeight(row));
    return QRect(viewport()->mapTo(this, rect.topLeft()), rect.size());
}

} // namespace report
