/*
 * Holds the texts, sizes, merges, formats and colours of a grid and serves them to Qt views. A
 * held cell is only an offset and a size into one of two character stores: texts set singly go to
 * the own store, a whole list put in at once becomes the bulk store. The last rows may instead
 * come from a row source, read a window at a time and taken into storage when an edit needs them.
 * Replacing rows opens a model reset that replacedRows closes, and no signal leaves while redraw
 * is off.
 */
#include "report/FlexGridModel.h"

#include "platform/HugePages.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace report {

FlexGridModel::FlexGridModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    resizeStorage(m_rows, m_cols);
}

// The bound is the full row count, rows of a source included; whether a cell is held or sourced is
// decided later, in cellView.
void FlexGridModel::checkRow(int row) const
{
    if (row < 0 || row >= m_rows)
        throw FlexGridError("Subscript out of range: row " + std::to_string(row));
}

void FlexGridModel::checkCol(int col) const
{
    if (col < 0 || col >= m_cols)
        throw FlexGridError("Subscript out of range: column " + std::to_string(col));
}

// Cells lie row by row, so an index past the held cells belongs to a row of the source. The
// OwnStore bit in the size tells which store the offset counts in and is masked off to get the
// length. The view refers to the store's characters, so it must not be kept across a change of the
// grid.
GridTextView FlexGridModel::cellView(size_t cell) const
{
    if (cell >= m_cells.size())
        return sourcedView(cell);
    const CellText text = m_cells[cell];
    if (text.size == 0)
        return {};
    if (text.size & OwnStore)
        return GridTextView(QStringView(m_own.constData() + text.offset, qsizetype(text.size & ~OwnStore)));
    return m_bulk.view(text);
}

// Appends the text to the own store and points the cell at it; characters are not overwritten in
// place. What the cell held there before is counted as garbage, and the store is packed once that
// passes both 65536 characters and half the store: with 200,000 characters in it, at more than
// 100,000. The cell must be a held one, so callers take sourced rows in first.
void FlexGridModel::storeText(size_t cell, QStringView text)
{
    CellText& old = m_cells[cell];
    if (old.size & OwnStore)
        m_ownGarbage += qsizetype(old.size & ~OwnStore);
    if (text.isEmpty()) {
        old = {};
        return;
    }
    // The length must leave the OwnStore bit free and the end of the store must stay within a
    // 32-bit offset, or the span could not be written down.
    if (text.size() >= qsizetype(OwnStore)
        || m_own.size() > qsizetype(std::numeric_limits<std::uint32_t>::max()) - text.size())
        throw std::length_error("grid text too long");
    // A text of the grid itself (a cell copied to another) is copied out before the store grows.
    const QString copy = text.utf16() >= reinterpret_cast<const char16_t*>(m_own.constData())
            && text.utf16() < reinterpret_cast<const char16_t*>(m_own.constData()) + m_own.size()
        ? text.toString()
        : QString();
    const std::uint32_t offset = std::uint32_t(m_own.size());
    m_own.append(copy.isNull() ? text : QStringView(copy));
    m_cells[cell] = { offset, std::uint32_t(text.size()) | OwnStore };
    // Texts set over and over leave their former characters behind: given back now and then.
    if (m_ownGarbage > std::max<qsizetype>(qsizetype(1) << 16, m_own.size() / 2))
        compactStores(true);
}

// Rewrites the own store with only the characters that cells still use, in cell order. With
// keepBulk the spans into the bulk store stay as they are; without it their texts move over too
// and the bulk store is emptied for the next list. Spans (10, 3) and (40, 2) become (0, 3) and (3,
// 2).
void FlexGridModel::compactStores(bool keepBulk)
{
    QString own;
    for (CellText& cell : m_cells) {
        if (cell.size == 0 || (keepBulk && !(cell.size & OwnStore)))
            continue;
        const GridTextView text = cell.size & OwnStore
            ? GridTextView(QStringView(m_own.constData() + cell.offset, qsizetype(cell.size & ~OwnStore)))
            : m_bulk.view(cell);
        // The new offset is the length before the append. The text is still read from the old
        // store, which is replaced only after the loop.
        cell = { std::uint32_t(own.size()), std::uint32_t(text.size()) | OwnStore };
        text.visit([&own](auto view) { own.append(view); });
    }
    own.squeeze();
    m_own = std::move(own);
    m_ownGarbage = 0;
    if (!keepBulk)
        m_bulk = GridTexts::Store();
}

// Finds the cell in one of the windows already read, or reads the window around it over the next
// one in turn. Rows are counted from the first row of the source here, not of the grid. The column
// count cannot be 0: showRowSource refuses that, and a change of columns ends the source.
GridTextView FlexGridModel::sourcedView(size_t cell) const
{
    const qsizetype row = qsizetype(cell / size_t(m_cols)) - m_sourceFirst;
    const qsizetype col = qsizetype(cell % size_t(m_cols));
    for (const SourcedWindow& window : m_windows) {
        if (window.rows > 0 && row >= window.first && row < window.first + window.rows)
            return window.texts.view((row - window.first) * m_cols + col);
    }
    SourcedWindow& window = m_windows[m_nextWindow];
    m_nextWindow = (m_nextWindow + 1) % m_windows.size();
    // Emptied before the read: if the source throws, the window has 0 rows and the search above
    // passes it over.
    window = {};
    // Windows start at multiples of WindowRows and the last is cut short. If that were 100 and the
    // source had 260 rows, row 250 would read the 60 rows from 200.
    const qsizetype first = row - row % WindowRows;
    const qsizetype rows = std::min(WindowRows, qsizetype(m_rows - m_sourceFirst) - first);
    m_source->readRows(first, rows, window.texts);
    if (window.texts.size() != rows * m_cols) {
        window = {};
        throw FlexGridError("The row source gave another number of texts");
    }
    // Set only after the count of texts is checked, so that a wrong answer is not found by a later
    // search.
    window.first = first;
    window.rows = rows;
    return window.texts.view((row - first) * m_cols + col);
}

// Reads all rows of the source into storage and lets the source go, so that they can be edited or
// moved like any others. This can throw, but nothing of the grid has changed by then, and the
// source stays.
void FlexGridModel::holdSourcedRows()
{
    if (!m_source)
        return;
    const qsizetype rows = m_rows - m_sourceFirst;
    GridTexts texts;
    m_source->readRows(0, rows, texts);
    if (texts.size() != rows * m_cols)
        throw FlexGridError("The row source gave another number of texts");
    // While a source is shown every held text is in the own store, so the bulk store is free.
    const std::vector<CellText> spans = texts.takeSpans();
    // The spans count from the start of these characters, so both must be taken over together and
    // unchanged.
    m_bulk = texts.takeCharacters();
    // While a source is shown the held cells end exactly at its first row, so appending puts each
    // text at its row * columns + column.
    m_cells.insert(m_cells.end(), spans.begin(), spans.end());
    dropSource();
}

// Leaves the row count and the cells alone; the caller must bring them back into agreement.
void FlexGridModel::dropSource()
{
    m_source.reset();
    for (SourcedWindow& window : m_windows)
        window = {};
    m_nextWindow = 0;
}

// Counts the rows whose texts are in memory: the held ones and those in the windows of the source.
qsizetype FlexGridModel::heldRows() const
{
    qsizetype rows = m_cols == 0 ? 0 : qsizetype(m_cells.size() / size_t(m_cols));
    for (const SourcedWindow& window : m_windows)
        rows += window.rows;
    return rows;
}

// Gets rid of the source before the rows from firstRow on are replaced. If none of its rows
// survive, it is dropped unread; otherwise they are read in. With a source from row 1, replacing
// from row 1 reads nothing, while replacing from row 5 must keep rows 1 to 4.
void FlexGridModel::leaveSourceBefore(int firstRow)
{
    if (!m_source)
        return;
    if (firstRow <= m_sourceFirst)
        dropSource();
    else
        holdSourcedRows();
}

void FlexGridModel::showRowSource(int firstRow, std::shared_ptr<GridRowSource> source)
{
    // A count of 0 texts checks only that firstRow lies in the grid or just past its end.
    checkedReplacement(firstRow, 0);
    if (!source || m_cols == 0 || source->columnCount() != m_cols)
        throw FlexGridError("The row source has another number of columns");
    if (qsizetype(firstRow) + source->rowCount() > qsizetype(std::numeric_limits<int>::max()))
        throw FlexGridError("Invalid Rows value");
    // Comes after the checks and before the reset, since reading the old source can throw and an
    // opened reset would then stay open.
    leaveSourceBefore(firstRow);
    if (m_redraw)
        beginResetModel();
    m_cells.resize(size_t(firstRow) * m_cols);
    m_cells.shrink_to_fit();
    // Moves the kept texts into the own store. holdSourcedRows counts on this: it puts the
    // source's characters in as the whole bulk store.
    compactStores(false);
    m_source = std::move(source);
    m_sourceFirst = firstRow;
    replacedRows(firstRow);
}

// Re-lays the cells for a new shape, keeping every text that still has a cell.
void FlexGridModel::resizeStorage(int rows, int cols)
{
    if (m_source) {
        // Cut back to the rows before the source, the grid lets the source go; else it holds it.
        if (cols == m_cols && rows <= m_sourceFirst) {
            dropSource();
            // Makes the row count agree with the held cells again, so the code below can simply
            // cut them.
            m_rows = m_sourceFirst;
        } else {
            holdSourcedRows();
        }
    }
    // Taken after the source is dealt with, so rows just read in count as part of the old size.
    const size_t before = m_cells.size();
    // Only another column count moves cells that stay: going from 3 columns to 2, cell (1, 0)
    // moves from index 3 to 2. More or fewer rows just change the end of the list. The size also
    // disagrees in the constructor, where no cells have been laid out yet, and then nothing is
    // copied.
    if (cols != m_cols || m_cells.size() != size_t(m_rows) * size_t(m_cols)) {
        std::vector<CellText> cells(size_t(rows) * size_t(cols));
        const int keepRows = std::min(rows, m_rows);
        const int keepCols = std::min(cols, m_cols);
        if (m_cells.size() == size_t(m_rows) * size_t(m_cols))
            for (int r = 0; r < keepRows; ++r)
                for (int c = 0; c < keepCols; ++c)
                    cells[size_t(r) * cols + c] = m_cells[size_t(r) * m_cols + c];
        m_cells = std::move(cells);
    } else {
        m_cells.resize(size_t(rows) * size_t(cols));
    }
    // A list cut down to a few rows gives back the characters of the rows it dropped.
    if (m_cells.size() < before / 2) {
        // Reached when fewer than half the cells remain: 10,000 cut to 4,000 are packed, cut to
        // 6,000 they are not. Dropped cells are not counted as garbage, so the check in storeText
        // would not notice them.
        m_cells.shrink_to_fit();
        compactStores(false);
    }
    // A height or width of -1 stands for the default, so new rows and columns follow it.
    m_rowHeight.resize(rows, -1);
    m_mergeRow.resize(rows, 0);
    m_colWidth.resize(cols, -1);
    m_colAlignment.resize(cols, flexAlignGeneral);
    m_mergeCol.resize(cols, 0);
    dropCellFormats(rows, cols);
    m_rows = rows;
    m_cols = cols;
    // Fixed rows and columns may not outnumber the rows and columns left.
    m_fixedRows = std::min(m_fixedRows, m_rows);
    m_fixedCols = std::min(m_fixedCols, m_cols);
}

void FlexGridModel::shapeChanged()
{
    if (m_redraw)
        emit layoutPropertiesChanged();
}

void FlexGridModel::cellsChanged(int row0, int col0, int row1, int col1)
{
    if (m_redraw)
        emit dataChanged(index(row0, col0), index(row1, col1));
}

// The same count returns before the reset, so views keep their selection and scroll position.
void FlexGridModel::setRows(int rows)
{
    if (rows < 0)
        throw FlexGridError("Invalid Rows value");
    if (rows == m_rows)
        return;
    if (m_redraw)
        beginResetModel();
    resizeStorage(rows, m_cols);
    if (m_redraw) {
        endResetModel();
        emit layoutPropertiesChanged();
    }
}

// With a row source shown, another column count first reads all its rows into storage, because the
// cells have to be laid out anew.
void FlexGridModel::setCols(int cols)
{
    if (cols < 0)
        throw FlexGridError("Invalid Cols value");
    if (cols == m_cols)
        return;
    if (m_redraw)
        beginResetModel();
    resizeStorage(m_rows, cols);
    if (m_redraw) {
        endResetModel();
        emit layoutPropertiesChanged();
    }
}

// All rows may be fixed, hence n up to the row count. Every cell is announced as changed, since
// the fixed area decides the background, and the layout signal lets the view show or hide its
// header.
void FlexGridModel::setFixedRows(int n)
{
    if (n < 0 || n > m_rows)
        throw FlexGridError("Invalid FixedRows value");
    m_fixedRows = n;
    if (m_redraw && m_rows > 0 && m_cols > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
    cellsChanged(0, 0, std::max(0, m_rows - 1), std::max(0, m_cols - 1));
    shapeChanged();
}

void FlexGridModel::setFixedCols(int n)
{
    if (n < 0 || n > m_cols)
        throw FlexGridError("Invalid FixedCols value");
    m_fixedCols = n;
    if (m_redraw && m_rows > 0 && m_cols > 0)
        emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
    cellsChanged(0, 0, std::max(0, m_rows - 1), std::max(0, m_cols - 1));
    shapeChanged();
}

// Unlike data(), this lets an error of the row source through to the caller.
QString FlexGridModel::textMatrix(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    return cellString(size_t(row) * m_cols + col);
}

// Spares the copy that textMatrix makes; the view is good only until the grid changes or another
// window of the source is read.
GridTextView FlexGridModel::textView(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    return cellView(size_t(row) * m_cols + col);
}

// Writing into a sourced row takes all rows of the source into storage first; a write above them
// leaves the source in place.
void FlexGridModel::setTextMatrix(int row, int col, const QString& text)
{
    checkRow(row);
    checkCol(col);
    if (m_source && row >= m_sourceFirst)
        holdSourcedRows();
    storeText(size_t(row) * m_cols + col, text);
    cellsChanged(row, col, row, col);
    // The view shows a fixed first row or column through its headers, which do not listen to
    // dataChanged and need a signal of their own.
    if (m_redraw && row == 0 && m_fixedRows > 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    if (m_redraw && col == 0 && m_fixedCols > 0)
        emit headerDataChanged(Qt::Vertical, row, row);
}

// Sets the whole row: columns without a text are emptied and surplus texts ignored. Two texts for
// three columns leave the third cell empty.
void FlexGridModel::setRowTexts(int row, const QStringList& texts)
{
    checkRow(row);
    if (m_source && row >= m_sourceFirst)
        holdSourcedRows();
    for (int c = 0; c < m_cols; ++c)
        storeText(size_t(row) * m_cols + c, c < texts.size() ? QStringView(texts.at(c)) : QStringView());
    if (m_cols > 0) {
        cellsChanged(row, 0, row, m_cols - 1);
        if (m_redraw && row == 0 && m_fixedRows > 0)
            emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
    }
}

// Checks a replacement before anything is touched and gives the row count it would lead to: 12
// texts in 4 columns from row 2 on make 2 + 3 = 5 rows. firstRow may equal the row count, which
// appends. A grid without columns takes no texts.
int FlexGridModel::checkedReplacement(int firstRow, qsizetype count) const
{
    if (firstRow < 0 || firstRow > m_rows)
        throw FlexGridError("Subscript out of range: row " + std::to_string(firstRow));
    if (m_cols == 0 ? count != 0 : size_t(count) % size_t(m_cols) != 0)
        throw FlexGridError("Row texts are no whole number of rows");
    const size_t total = size_t(firstRow) + (m_cols == 0 ? 0 : size_t(count) / size_t(m_cols));
    if (total > size_t(std::numeric_limits<int>::max()))
        throw FlexGridError("Invalid Rows value");
    return int(total);
}

void FlexGridModel::replaceRows(int firstRow, QStringList texts)
{
    checkedReplacement(firstRow, texts.size());
    leaveSourceBefore(firstRow);
    if (m_redraw)
        beginResetModel();
    // The replaced texts go first, so the grid never holds the old and the new list at once.
    m_cells.resize(size_t(firstRow) * m_cols);
    // Only the cells before firstRow are left, so this gives back the characters of the old list
    // before the new store is built.
    compactStores(false);
    GridTexts store;
    qsizetype characters = 0;
    for (const QString& text : std::as_const(texts))
        characters += text.size();
    // Counting the characters first lets the store be sized once instead of growing text by text.
    store.reserve(texts.size(), characters);
    for (const QString& text : std::as_const(texts))
        store.append(text);
    // Lets the list go before the cells are built, since the store has its own copy of the
    // characters.
    texts = QStringList();
    replaceRowsPrepared(firstRow, store);
}

// Copies the spans and characters, so the caller keeps its texts; the overload taking an rvalue
// moves them instead.
void FlexGridModel::replaceRowTexts(int firstRow, const GridTexts& texts)
{
    checkedReplacement(firstRow, texts.size());
    leaveSourceBefore(firstRow);
    if (m_redraw)
        beginResetModel();
    m_cells.resize(size_t(firstRow) * m_cols);
    compactStores(false);
    replaceRowsPrepared(firstRow, texts);
}

// The cells before `firstRow` stay, in the own store; the bulk store is free for `texts`.
void FlexGridModel::replaceRowsPrepared(int firstRow, const GridTexts& texts)
{
    const int total = firstRow + (m_cols == 0 ? 0 : int(texts.size() / m_cols));
    // A text of the store is shorter than OwnStore, so its span is the cell as it stands.
    if (size_t(total) * m_cols > m_cells.capacity()) {
        // The advice covers only the new room behind the kept cells, and is given before the
        // insert writes to it.
        m_cells.reserve(size_t(total) * m_cols);
        platform::adviseHugePages(
            m_cells.data() + m_cells.size(), (m_cells.capacity() - m_cells.size()) * sizeof(CellText));
    }
    m_cells.insert(m_cells.end(), texts.spans().begin(), texts.spans().end());
    // The spans went in with their offsets unchanged, so the bulk store must hold exactly these
    // characters.
    m_bulk = texts.characters();
    replacedRows(firstRow);
}

// Takes over the characters and spans without copying the texts. The count is checked first, while
// the texts still have it.
void FlexGridModel::replaceRowTexts(int firstRow, GridTexts&& texts)
{
    checkedReplacement(firstRow, texts.size());
    leaveSourceBefore(firstRow);
    if (m_redraw)
        beginResetModel();
    m_cells.resize(size_t(firstRow) * m_cols);
    compactStores(false);
    std::vector<CellText> spans = texts.takeSpans();
    m_bulk = texts.takeCharacters();
    // The kept cells go in front; with the room kept for them nothing but they is copied.
    spans.insert(spans.begin(), m_cells.begin(), m_cells.end());
    m_cells = std::move(spans);
    replacedRows(firstRow);
}

// Finishes a replacement from firstRow on, once the cells or the source are in place, and closes
// the reset its caller opened. Redraw must not change in between. One held row and a source of 500
// make 501 rows. Column widths and alignments stay.
void FlexGridModel::replacedRows(int firstRow)
{
    const int total
        = (m_cols == 0 ? firstRow : int(m_cells.size() / size_t(m_cols))) + (m_source ? int(m_source->rowCount()) : 0);
    dropCellFormats(firstRow, m_cols);
    // Cut first and then grown, so that the replaced rows get default heights instead of those of
    // the old rows; the merge flags below likewise.
    m_rowHeight.resize(firstRow);
    m_rowHeight.resize(total, -1);
    m_mergeRow.resize(firstRow);
    m_mergeRow.resize(total, 0);
    m_rows = total;
    m_fixedRows = std::min(m_fixedRows, m_rows);
    if (m_redraw) {
        endResetModel();
        emit layoutPropertiesChanged();
    }
}

// A negative index appends. The tab-separated parts fill the columns from the left: parts beyond
// the last column are ignored, and columns without a part stay empty.
void FlexGridModel::addItem(const QString& tabSeparated, int index)
{
    const int at = index < 0 ? m_rows : index;
    if (at > m_rows)
        throw FlexGridError("Subscript out of range: row " + std::to_string(at));
    // The insert shifts the cells behind it, so the rows must be held. It may throw and therefore
    // comes before the insert is announced.
    holdSourcedRows();
    if (m_redraw)
        beginInsertRows({}, at, at);
    // Formats are stored by row number. Those from the new row on are dropped, not moved down;
    // rows above keep theirs.
    dropCellFormats(at, m_cols);
    m_cells.insert(m_cells.begin() + qsizetype(at) * m_cols, size_t(m_cols), CellText {});
    m_rowHeight.insert(m_rowHeight.begin() + at, -1);
    m_mergeRow.insert(m_mergeRow.begin() + at, 0);
    ++m_rows;
    const QStringList parts = tabSeparated.split(QLatin1Char('\t'));
    for (int c = 0; c < m_cols && c < parts.size(); ++c)
        storeText(size_t(at) * m_cols + c, parts.at(c));
    if (m_redraw) {
        endInsertRows();
        emit layoutPropertiesChanged();
    }
}

// Takes the row out of the cells, heights and merge flags together, as all three are indexed by
// row. Its characters stay in their store until that is next packed, and formats from this row on
// are dropped.
void FlexGridModel::removeItem(int row)
{
    checkRow(row);
    holdSourcedRows();
    if (m_redraw)
        beginRemoveRows({}, row, row);
    dropCellFormats(row, m_cols);
    m_cells.erase(m_cells.begin() + qsizetype(row) * m_cols, m_cells.begin() + qsizetype(row + 1) * m_cols);
    m_rowHeight.erase(m_rowHeight.begin() + row);
    m_mergeRow.erase(m_mergeRow.begin() + row);
    --m_rows;
    m_fixedRows = std::min(m_fixedRows, m_rows);
    if (m_redraw) {
        endRemoveRows();
        emit layoutPropertiesChanged();
    }
}

// Empties the texts only; the shape, sizes, formats and merge flags stay.
void FlexGridModel::clear()
{
    if (m_source) {
        // The source is dropped unread, and the resize gives its rows empty cells in its place, so
        // the row count still holds.
        dropSource();
        m_cells.resize(size_t(m_rows) * m_cols);
    }
    std::fill(m_cells.begin(), m_cells.end(), CellText {});
    // No cell refers to either store any more, so both can go whole.
    m_bulk = GridTexts::Store();
    m_own = QString();
    m_ownGarbage = 0;
    if (m_rows > 0 && m_cols > 0) {
        cellsChanged(0, 0, m_rows - 1, m_cols - 1);
        if (m_redraw) {
            emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
            emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
        }
    }
}

int FlexGridModel::colWidth(int col) const
{
    checkCol(col);
    return m_colWidth[col] < 0 ? DefaultColWidth : m_colWidth[col];
}

// Any negative width is kept as -1 and brings back the default, while 0 is a width of its own.
void FlexGridModel::setColWidth(int col, int twips)
{
    checkCol(col);
    m_colWidth[col] = twips < 0 ? -1 : twips;
    shapeChanged();
}

int FlexGridModel::rowHeight(int row) const
{
    checkRow(row);
    return m_rowHeight[row] < 0 ? DefaultRowHeight : m_rowHeight[row];
}

void FlexGridModel::setRowHeight(int row, int twips)
{
    checkRow(row);
    m_rowHeight[row] = twips < 0 ? -1 : twips;
    shapeChanged();
}

int FlexGridModel::colAlignment(int col) const
{
    checkCol(col);
    return m_colAlignment[col];
}

// This is what a cell uses as long as it has no alignment of its own. The range check relies on
// the alignment constants running from left-top to general.
void FlexGridModel::setColAlignment(int col, int alignment)
{
    checkCol(col);
    if (alignment < flexAlignLeftTop || alignment > flexAlignGeneral)
        throw FlexGridError("Invalid ColAlignment value");
    m_colAlignment[col] = alignment;
    if (m_rows > 0)
        cellsChanged(0, col, m_rows - 1, col);
}

// Sends no signal, as data() does not depend on merging; the merge flags of rows and columns are
// set just as quietly.
void FlexGridModel::setMergeCells(int mode)
{
    if (mode < flexMergeNever || mode > flexMergeRestrictAll)
        throw FlexGridError("Invalid MergeCells value");
    m_mergeCells = mode;
}

bool FlexGridModel::mergeRow(int row) const
{
    checkRow(row);
    return m_mergeRow[row] != 0;
}

void FlexGridModel::setMergeRow(int row, bool merge)
{
    checkRow(row);
    m_mergeRow[row] = merge ? 1 : 0;
}

bool FlexGridModel::mergeCol(int col) const
{
    checkCol(col);
    return m_mergeCol[col] != 0;
}

void FlexGridModel::setMergeCol(int col, bool merge)
{
    checkCol(col);
    m_mergeCol[col] = merge ? 1 : 0;
}

// The layout signal is needed besides the repaint, because a view may fit its columns to the
// headings' text in this font.
void FlexGridModel::setFont(const QFont& font)
{
    m_font = font;
    if (m_rows > 0 && m_cols > 0)
        cellsChanged(0, 0, m_rows - 1, m_cols - 1);
    shapeChanged();
}

// This colour, like the two backgrounds below, is a fallback: a cell with a colour of its own
// keeps it.
void FlexGridModel::setForeColor(const QColor& color)
{
    m_foreColor = color;
    if (m_rows > 0 && m_cols > 0)
        cellsChanged(0, 0, m_rows - 1, m_cols - 1);
}

void FlexGridModel::setBackColor(const QColor& color)
{
    m_backColor = color;
    if (m_rows > 0 && m_cols > 0)
        cellsChanged(0, 0, m_rows - 1, m_cols - 1);
}

void FlexGridModel::setBackColorFixed(const QColor& color)
{
    m_backColorFixed = color;
    if (m_rows > 0 && m_cols > 0)
        cellsChanged(0, 0, m_rows - 1, m_cols - 1);
}

void FlexGridModel::setRedraw(bool on)
{
    if (on == m_redraw)
        return;
    if (on) {
        // Views saw nothing while redraw was off: start them over once.
        beginResetModel();
        // Set inside the reset: until here rowCount and columnCount answer 0, and the views fetch
        // the real counts when the reset ends.
        m_redraw = true;
        endResetModel();
        emit layoutPropertiesChanged();
    } else {
        m_redraw = false;
    }
}

// With redraw off the views see an empty model, so they cannot ask for cells while the grid is
// being rebuilt. The grid's own methods use m_rows and are not affected.
int FlexGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() || !m_redraw ? 0 : m_rows; }

int FlexGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() || !m_redraw ? 0 : m_cols; }

// Alignments without a case here come out as left and vertically centred. General looks at the
// first character alone: "12 pcs" goes to the right, "No. 12" to the left.
static Qt::Alignment toQtAlignment(int flex, GridTextView text)
{
    Qt::Alignment h = Qt::AlignLeft;
    Qt::Alignment v = Qt::AlignVCenter;
    switch (flex) {
    case flexAlignLeftTop:
        v = Qt::AlignTop;
        break;
    case flexAlignLeftBottom:
        v = Qt::AlignBottom;
        break;
    case flexAlignCenterTop:
        h = Qt::AlignHCenter;
        v = Qt::AlignTop;
        break;
    case flexAlignCenterCenter:
        h = Qt::AlignHCenter;
        break;
    case flexAlignCenterBottom:
        h = Qt::AlignHCenter;
        v = Qt::AlignBottom;
        break;
    case flexAlignRightTop:
        h = Qt::AlignRight;
        v = Qt::AlignTop;
        break;
    case flexAlignRightCenter:
        h = Qt::AlignRight;
        break;
    case flexAlignRightBottom:
        h = Qt::AlignRight;
        v = Qt::AlignBottom;
        break;
    case flexAlignGeneral:
        // General: numbers to the right, everything else to the left.
        if (!text.isEmpty() && text.front().isDigit())
            h = Qt::AlignRight;
        break;
    default:
        break;
    }
    return h | v;
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_cols)
        return {};
    const int r = index.row();
    const int c = index.column();
    const bool fixed = r < m_fixedRows || c < m_fixedCols;
    // A row the source cannot give now (the database gone busy or away) shows empty; printing and
    // export, which read textMatrix, report the error instead.
    try {
        return cellData(r, c, fixed, role);
    } catch (const std::exception&) {
        return {};
    }
}

QVariant FlexGridModel::cellData(int r, int c, bool fixed, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cellString(size_t(r) * m_cols + c);
    case Qt::TextAlignmentRole:
        // General alignment depends on the text, so asking for the alignment of a sourced row can
        // make the source read a window.
        return QVariant::fromValue(toQtAlignment(cellAlignment(r, c), cellView(size_t(r) * m_cols + c)));
    case Qt::ForegroundRole: {
        // A grid without any cell formats skips the lookup, which would otherwise run for each
        // cell painted.
        const QColor own = m_formatOf.empty() ? QColor() : cellForeColor(r, c);
        return own.isValid() ? own : m_foreColor;
    }
    case Qt::BackgroundRole: {
        const QColor own = m_formatOf.empty() ? QColor() : cellBackColor(r, c);
        // The cell's own colour wins, then the fixed background, then the normal one; an invalid
        // colour means none is set.
        return own.isValid() ? own : fixed ? m_backColorFixed : m_backColor;
    }
    case Qt::FontRole:
        return m_font;
    default:
        return {};
    }
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A header narrower than its text shows the whole of it as its tooltip, as a cell does.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        // The first fixed row / column is what the view shows as its headers.
        if (orientation == Qt::Horizontal && m_fixedRows > 0 && section < m_cols)
            return cellString(size_t(section));
        // The cell at section * columns is the row's first one, the fixed column that the row
        // header shows.
        if (orientation == Qt::Vertical && m_fixedCols > 0 && section < m_rows)
            return cellString(size_t(section) * m_cols);
        // An empty text, because the base class would show section numbers.
        return QString();
    }
    if (role == Qt::FontRole)
        return m_font;
    if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal && m_fixedRows > 0 && section < m_cols)
        return QVariant::fromValue(toQtAlignment(cellAlignment(0, section), cellView(size_t(section))));
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Keeps only formats that lie both above fromRow and left of fromCol. Passing the full column
// count therefore drops whole rows from fromRow on.
void FlexGridModel::dropCellFormats(int fromRow, int fromCol)
{
    if (m_formatOf.size() > size_t(std::max(fromCol, 0)))
        m_formatOf.resize(size_t(std::max(fromCol, 0)));
    bool any = false;
    for (std::vector<std::uint32_t>& column : m_formatOf) {
        if (column.size() > size_t(std::max(fromRow, 0)))
            column.resize(size_t(std::max(fromRow, 0)));
        any = any || !column.empty();
    }
    // The list of formats can go only when no column has entries left, as the entries are
    // positions in it.
    if (!any) {
        m_formatOf.clear();
        m_formats.clear();
    }
}

// An entry is the position in m_formats plus one, so 3 means m_formats[2] and 0 means no format.
// Columns are only as long as their last formatted row needed, and a cell beyond the end has none
// either. The pointer is good until a format is added.
const FlexGridModel::CellFormat* FlexGridModel::cellFormat(int row, int col) const
{
    if (size_t(col) >= m_formatOf.size())
        return nullptr;
    const std::vector<std::uint32_t>& column = m_formatOf[size_t(col)];
    if (size_t(row) >= column.size() || column[size_t(row)] == 0)
        return nullptr;
    return &m_formats[column[size_t(row)] - 1];
}

// Formats are shared between cells, so one is not changed in place: the cell's format is copied,
// changed, and then either found among the others or added. Changing it directly would recolour
// every cell that uses it.
template <class Change> void FlexGridModel::changeCellFormat(int row, int col, Change change)
{
    const CellFormat* old = cellFormat(row, col);
    CellFormat format = old ? *old : CellFormat {};
    change(format);
    const auto same = [&format](const CellFormat& other) {
        return other.alignment == format.alignment && other.back == format.back && other.fore == format.fore
            && other.back.spec() == format.back.spec() && other.fore.spec() == format.fore.spec();
    };
    // A long list gives many cells one format: it is looked for among the last few made.
    std::uint32_t id = 0;
    // Only the last 16 are compared, which keeps the cost per cell fixed: of 40 formats, entries
    // 40 down to 25. An older equal one is simply added again, which costs a little memory and
    // nothing else.
    const size_t look = std::min<size_t>(m_formats.size(), 16);
    for (size_t i = m_formats.size(); i > m_formats.size() - look; --i) {
        if (same(m_formats[i - 1])) {
            id = std::uint32_t(i);
            break;
        }
    }
    if (id == 0) {
        m_formats.push_back(format);
        // The size after the push is the position plus one, as cellFormat expects.
        id = std::uint32_t(m_formats.size());
    }
    if (m_formatOf.size() <= size_t(col))
        m_formatOf.resize(size_t(col) + 1);
    std::vector<std::uint32_t>& column = m_formatOf[size_t(col)];
    if (column.size() <= size_t(row))
        column.resize(size_t(row) + 1, 0);
    // Both levels have grown just far enough for this cell, with 0, no format, in the rows passed
    // over.
    column[size_t(row)] = id;
}

// A format that sets only a colour must not hide the column's alignment, so a negative alignment
// falls through to it.
int FlexGridModel::cellAlignment(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    const CellFormat* format = cellFormat(row, col);
    return format && format->alignment >= 0 ? format->alignment : m_colAlignment[size_t(col)];
}

// The value is stored as given, without the range check of setColAlignment; a negative one hands
// the cell back to its column. Row 0 also signals the header, which takes its alignment from
// there.
void FlexGridModel::setCellAlignment(int row, int col, int alignment)
{
    checkRow(row);
    checkCol(col);
    changeCellFormat(row, col, [alignment](CellFormat& format) { format.alignment = alignment; });
    cellsChanged(row, col, row, col);
    if (row == 0 && m_redraw)
        emit headerDataChanged(Qt::Horizontal, col, col);
}

// Gives only the cell's own colour, invalid if it has none; the choice of the grid's background is
// made in cellData.
QColor FlexGridModel::cellBackColor(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    const CellFormat* format = cellFormat(row, col);
    return format ? format->back : QColor();
}

// An invalid colour takes the cell back to the grid's background.
void FlexGridModel::setCellBackColor(int row, int col, const QColor& color)
{
    checkRow(row);
    checkCol(col);
    changeCellFormat(row, col, [&color](CellFormat& format) { format.back = color; });
    cellsChanged(row, col, row, col);
}

QColor FlexGridModel::cellForeColor(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    const CellFormat* format = cellFormat(row, col);
    return format ? format->fore : QColor();
}

// Alignment and background of the cell survive, since the change is made on a copy of its present
// format.
void FlexGridModel::setCellForeColor(int row, int col, const QColor& color)
{
    checkRow(row);
    checkCol(col);
    changeCellFormat(row, col, [&color](CellFormat& format) { format.fore = color; });
    cellsChanged(row, col, row, col);
}

} // namespace report
