/*
 * An editable table over MasterRows that stores a row when the user leaves it. The model holds the
 * stored rows plus, where the table takes new rows, one blank row at the end, and keeps a changed
 * flag for each, with m_dirty running parallel to m_rows. Moving to another row passes the changed
 * one to the storeRow callback; success makes its texts the new listed ones, failure leaves it
 * flagged. Database work is left to the callbacks, and the grid reports a finished change through
 * changed.
 */
#include "warehouse/pages/EditableGrid.h"

#include "platform/Geometry.h"
#include "platform/ui/HandlerFailure.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

namespace warehouse {

EditableGridModel::EditableGridModel(const MasterTable& table, QObject* parent)
    : QAbstractTableModel(parent)
    , m_table(table)
    , m_rows(static_cast<int>(table.columns.size()))
{
    // One empty text per column, so that m_newRow can be indexed by any column of the table.
    for (size_t c = 0; c < m_table.columns.size(); ++c)
        m_newRow << QString();
}

void EditableGridModel::setRows(MasterRows rows)
{
    beginResetModel();
    // Rows of another width are replaced by an empty set, because the other methods index them by
    // the table's columns.
    m_rows = rows.columnCount() == columnCount() ? std::move(rows) : MasterRows(columnCount());
    m_dirty.assign(static_cast<size_t>(m_rows.rowCount()), false);
    for (QString& text : m_newRow)
        text.clear();
    m_newRowDirty = false;
    endResetModel();
}

// The sort callback returns false when it could not order the rows; the flags and the new row's
// texts then stay. The reset is announced either way, since the outcome is known only after the
// rows may have moved.
bool EditableGridModel::reorderRows(const std::function<bool(MasterRows&)>& sort)
{
    beginResetModel();
    const bool sorted = sort(m_rows);
    if (sorted) {
        // Flags belong to positions, so after a reorder the old ones would point at other rows.
        m_dirty.assign(static_cast<size_t>(m_rows.rowCount()), false);
        for (QString& text : m_newRow)
            text.clear();
        m_newRowDirty = false;
    }
    endResetModel();
    return sorted;
}

QStringList EditableGridModel::rowTexts(int row) const { return isNewRow(row) ? m_newRow : m_rows.row(row); }

// The texts as last read or stored, without the user's edits, which rowTexts returns. The new row
// has none and gives an empty list.
QStringList EditableGridModel::listedTexts(int row) const
{
    QStringList texts;
    if (row < 0 || row >= storedRowCount())
        return texts;
    for (int column = 0; column < columnCount(); ++column)
        texts << m_rows.listedText(row, column);
    return texts;
}

QString EditableGridModel::storedKey(int row) const
{
    // Uses the listed key, not the edited one, so a row whose key was changed is still found under
    // its old key.
    return isNewRow(row) ? QString() : m_rows.listedText(row, m_table.keyColumn);
}

bool EditableGridModel::isDirty(int row) const
{
    // An index equal to storedRowCount passes because it is the new row's: with 3 stored rows, 0
    // to 2 are stored and 3 is new.
    if (row < 0 || row > storedRowCount())
        return false;
    return isNewRow(row) ? m_newRowDirty : (row < storedRowCount() && m_dirty[static_cast<size_t>(row)]);
}

void EditableGridModel::markStored(int row)
{
    // The texts as a list would show the stored values ("1.50" as "1.5"), which a later change
    // of the row is checked against.
    QStringList shown = rowTexts(row);
    for (int column = 0; column < shown.size(); ++column) {
        const MasterColumn& stored = m_table.columns[static_cast<size_t>(column)];
        shown[column] = shownText(stored, storedValue(stored, shown[column]));
    }
    if (isNewRow(row)) {
        // With 3 stored rows the new row is row 3. It becomes a stored row in place and a fresh
        // blank one appears at 4, so the view is told of an insertion at row + 1.
        beginInsertRows({}, row + 1, row + 1);
        m_rows.appendRow(shown);
        m_dirty.push_back(false);
        for (QString& text : m_newRow)
            text.clear();
        m_newRowDirty = false;
        endInsertRows();
        emit dataChanged(index(row, 0), index(row + 1, columnCount() - 1));
        return;
    }
    if (row >= 0 && row < storedRowCount()) {
        // The shown texts become the listed ones, against which the next change is checked.
        m_rows.setListed(row, shown);
        m_dirty[static_cast<size_t>(row)] = false;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

// Text equal to the present one returns before the flag is set, so closing an editor without a
// change causes no store.
void EditableGridModel::setText(int row, int column, const QString& text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    if (isNewRow(row)) {
        if (m_newRow[column] == text)
            return;
        m_newRow[column] = text;
        m_newRowDirty = true;
    } else {
        if (m_rows.text(row, column) == text)
            return;
        m_rows.setText(row, column, text);
        m_dirty[static_cast<size_t>(row)] = true;
    }
    emit dataChanged(index(row, column), index(row, column));
}

int EditableGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return storedRowCount() + (m_table.takesNewRows ? 1 : 0);
}

int EditableGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_table.columns.size());
}

QVariant EditableGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return isNewRow(index.row()) ? m_newRow.value(index.column()) : m_rows.text(index.row(), index.column());
}

bool EditableGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    setText(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags EditableGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A locked key column must still accept text in the new row, or no key could be entered there.
    // Once stored, the row is no longer new and its key is locked.
    const bool keyOfNewRow = index.column() == m_table.keyColumn && isNewRow(index.row());
    if (!m_table.columns[static_cast<size_t>(index.column())].locked || keyOfNewRow)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant EditableGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return isNewRow(section) ? QStringLiteral("*") : QString();
    return m_table.columns.at(static_cast<size_t>(section)).caption;
}

EditableGrid::EditableGrid(const MasterTable& table, QWidget* parent)
    : QTableView(parent)
    , m_model(new EditableGridModel(table, this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    verticalHeader()->setDefaultSectionSize(platform::twipsToPx(270));
    verticalHeader()->setFixedWidth(platform::twipsToPx(300));
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (headerClicked)
            headerClicked(section);
    });
    // Testing the top left cell is enough: setText signals single cells, and when markStored
    // signals a whole new row that row already counts as stored.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft, const QModelIndex&) {
        if (keyCellEdited && topLeft.column() == m_model->table().keyColumn && m_model->isNewRow(topLeft.row()))
            keyCellEdited(topLeft.row());
    });
    applyLayout();
}

void EditableGrid::setRows(MasterRows rows)
{
    m_model->setRows(std::move(rows));
    applyLayout();
}

// Sorts in memory if it can and otherwise reads the rows again. The view is saved first because a
// model reset loses the current cell. It comes back by position, so the same row number is
// current, perhaps with another record.
void EditableGrid::sortRows(const std::function<bool(MasterRows&)>& inMemory, const std::function<MasterRows()>& relist)
{
    const GridViewState view = saveView();
    if (m_model->reorderRows(inMemory))
        applyLayout();
    else
        setRows(relist());
    restoreView(view);
}

void EditableGrid::applyLayout()
{
    const MasterTable& table = m_model->table();
    for (size_t c = 0; c < table.columns.size(); ++c)
        setColumnWidth(static_cast<int>(c), platform::twipsToPx(table.columns[c].widthTwips));
}

GridViewState EditableGrid::saveView() const
{
    GridViewState state;
    state.currentRow = currentIndex().row();
    state.currentColumn = currentIndex().column();
    state.horizontalScroll = horizontalScrollBar()->value();
    state.verticalScroll = verticalScrollBar()->value();
    for (int c = 0; c < m_model->columnCount(); ++c)
        state.columnWidths.push_back(columnWidth(c));
    return state;
}

void EditableGrid::restoreView(const GridViewState& state)
{
    for (int c = 0; c < m_model->columnCount() && c < static_cast<int>(state.columnWidths.size()); ++c)
        setColumnWidth(c, state.columnWidths[static_cast<size_t>(c)]);
    // A new listing may be shorter: a saved row 9 is skipped when only 5 rows remain. The saved
    // row is -1 when no cell was current.
    if (state.currentRow >= 0 && state.currentRow < m_model->rowCount()) {
        // Keeps currentChanged from taking this move for the user leaving a row.
        m_storing = true;
        setCurrentIndex(m_model->index(state.currentRow, std::max(0, state.currentColumn)));
        m_storing = false;
    }
    // Set last, because setCurrentIndex may scroll to bring its cell into view.
    horizontalScrollBar()->setValue(state.horizontalScroll);
    verticalScrollBar()->setValue(state.verticalScroll);
}

// Returns true when the row is stored or has nothing to store. After a failure the row keeps its
// texts and its flag, so leaving it again tries once more.
bool EditableGrid::storeRowAt(int row)
{
    if (!m_model->isDirty(row) || !storeRow)
        return true;
    // Asked before the store, since markStored turns the new row into a stored one and the answer
    // would change.
    const bool isNew = m_model->isNewRow(row);
    try {
        storeRow(m_model->storedKey(row), m_model->rowTexts(row), m_model->listedTexts(row));
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Grid_AfterUpdate："), error, this);
        return false;
    }
    m_model->markStored(row);
    if (changed)
        changed(isNew ? QStringLiteral("增加") : QStringLiteral("更新"));
    return true;
}

// Deletes stored rows only. The model isn't touched here: the row stays on show until setRows
// brings new rows.
void EditableGrid::deleteCurrentRow()
{
    const int row = currentIndex().row();
    if (row < 0 || row >= m_model->storedRowCount() || !deleteRow)
        return;
    try {
        deleteRow(m_model->rowTexts(row), m_model->listedTexts(row));
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Grid_BeforeDelete："), error, this);
        return;
    }
    if (changed)
        changed(QStringLiteral("删除"));
}

void EditableGrid::keyPressEvent(QKeyEvent* event)
{
    // While a cell is being edited the key belongs to the text, not to the row.
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        deleteCurrentRow();
        return;
    }
    QTableView::keyPressEvent(event);
}

void EditableGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Moving within a row stores nothing, so several cells can be filled in first. m_storing stops
    // a second store when a callback or its message moves the current cell.
    if (m_storing || !previous.isValid() || current.row() == previous.row())
        return;
    m_storing = true;
    storeRowAt(previous.row());
    m_storing = false;
}

} // namespace warehouse
