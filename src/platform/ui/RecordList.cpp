/*
 * Feeds a Qt list view with text rows that are either held in memory or read from a row source in
 * small windows. A shown row is first mapped to its stored row, and ticks are kept by stored row,
 * so sorting changes only the mapping. Replacing the headers, the contents or the order goes
 * through a model reset, which the view also uses to hide the key column again. Clicks and mouse
 * movement in the view turn into a selected row, whose key is then reported to listeners.
 */
#include "platform/ui/RecordList.h"

#include "platform/Geometry.h"
#include "platform/ui/Dialogs.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace ui {

RecordListModel::RecordListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void RecordListModel::setHeaders(const QStringList& headers)
{
    beginResetModel();
    m_headers = headers;
    endResetModel();
}

void RecordListModel::setRows(platform::TextColumns rows)
{
    beginResetModel();
    // An earlier source must go as well, because rowCount and text look at m_source before m_rows.
    m_source.reset();
    m_sourceRows = 0;
    dropWindows();
    m_rows = std::move(rows);
    m_order.clear();
    m_checked.assign(static_cast<size_t>(m_rows.rowCount()), false);
    endResetModel();
}

void RecordListModel::setRows(const std::vector<QStringList>& rows)
{
    int width = 0;
    // The table is made as wide as the longest row: rows of 3, 5 and 4 texts give 5 columns, and
    // an empty list gives 0.
    for (const QStringList& row : rows)
        width = std::max(width, static_cast<int>(row.size()));
    platform::TextColumns texts(width);
    for (const QStringList& row : rows)
        texts.appendRow(row);
    setRows(std::move(texts));
}

void RecordListModel::showRowSource(std::shared_ptr<platform::RecordRowSource> source)
{
    beginResetModel();
    m_rows = platform::TextColumns();
    m_order.clear();
    dropWindows();
    // The count is taken before the pointer is moved away in the next line. A null source leaves
    // an empty list.
    m_sourceRows = source ? source->rowCount() : 0;
    m_source = std::move(source);
    m_checked.assign(static_cast<size_t>(m_sourceRows), false);
    endResetModel();
}

qsizetype RecordListModel::heldRows() const
{
    // Unused windows count 0 rows, so a sourced list gives at most 4 windows of 256 rows, 1024 in
    // all.
    qsizetype rows = m_rows.rowCount();
    for (const SourcedWindow& window : m_windows)
        rows += window.rows;
    return rows;
}

void RecordListModel::dropWindows() const
{
    for (SourcedWindow& window : m_windows)
        window = {};
    m_nextWindow = 0;
}

// The returned reference points into a reusable slot, so it holds only until that slot is refilled
// or the windows are dropped; callers take their text from it at once. The row must already be
// checked against rowCount.
const platform::TextColumns& RecordListModel::sourcedWindow(int row, qsizetype& rowInWindow) const
{
    for (const SourcedWindow& window : m_windows) {
        if (window.rows > 0 && row >= window.first && row < window.first + window.rows) {
            rowInWindow = row - window.first;
            return window.texts;
        }
    }
    // No held window covers the row, so the slots are refilled in turn, the one filled longest ago
    // first, however recently it was used.
    SourcedWindow& window = m_windows[m_nextWindow];
    m_nextWindow = (m_nextWindow + 1) % m_windows.size();
    // The slot is emptied before the read. If the read throws, its row count stays 0, so it
    // matches no row and a later request reads again.
    window = {};
    // Windows start at multiples of WindowRows. With 700 rows, row 600 gives first = 600 - 88 =
    // 512 and rows = min(256, 188) = 188, and the row is number 88 in its window.
    const int first = row - row % WindowRows;
    const int rows = std::min(WindowRows, rowCount() - first);
    std::vector<qsizetype> stored(static_cast<size_t>(rows));
    // Windows cover neighbouring shown rows, which after a sort may lie far apart in the source,
    // so each is translated to its stored row.
    for (int i = 0; i < rows; ++i)
        stored[static_cast<size_t>(i)] = storedRow(first + i);
    platform::TextColumns texts = m_source->readRows(stored);
    if (texts.rowCount() != rows)
        throw std::runtime_error("RecordListModel: the row source gave another number of rows");
    window.texts = std::move(texts);
    window.first = first;
    window.rows = rows;
    rowInWindow = row - first;
    return window.texts;
}

void RecordListModel::holdSourcedRows()
{
    if (!m_source)
        return;
    std::vector<qsizetype> stored(static_cast<size_t>(m_sourceRows));
    // The rows are read in the source's own order, not the shown one, so the row numbers in
    // m_order and m_checked stay valid.
    std::iota(stored.begin(), stored.end(), qsizetype(0));
    platform::TextColumns rows = m_source->readRows(stored);
    if (rows.rowCount() != m_sourceRows)
        throw std::runtime_error("RecordListModel: the row source gave another number of rows");
    // The source is let go only after a complete read; a failed one leaves the list still running
    // on it.
    m_rows = std::move(rows);
    m_source.reset();
    m_sourceRows = 0;
    dropWindows();
}

void RecordListModel::appendRow(const QStringList& row)
{
    holdSourcedRows();
    // The new row is shown last, even in a sorted list, until the next sort.
    const int at = rowCount();
    beginInsertRows({}, at, at);
    m_rows.widen(static_cast<int>(row.size()));
    // An empty order already means that shown and stored rows agree. Otherwise the count before
    // the append is the new row's stored number: with 5 rows held, 5 is pushed.
    if (!m_order.empty())
        m_order.push_back(m_rows.rowCount());
    m_rows.appendRow(row);
    m_checked.push_back(false);
    endInsertRows();
}

void RecordListModel::clear() { setRows(platform::TextColumns()); }

QString RecordListModel::key(int row) const { return text(row, keyColumn()); }

QString RecordListModel::text(int row, int column) const
{
    // A row outside the list gives an empty text here, while row, isChecked and setChecked throw.
    if (row < 0 || row >= rowCount())
        return {};
    if (m_source) {
        qsizetype at = 0;
        return sourcedWindow(row, at).text(at, column);
    }
    return m_rows.text(storedRow(row), column);
}

QStringList RecordListModel::row(int row) const
{
    if (row < 0 || row >= rowCount())
        throw std::out_of_range("RecordListModel::row: no such row");
    if (m_source) {
        qsizetype at = 0;
        return sourcedWindow(row, at).row(at);
    }
    return m_rows.row(storedRow(row));
}

bool RecordListModel::isChecked(int row) const
{
    if (row < 0 || row >= rowCount())
        throw std::out_of_range("RecordListModel::isChecked: no such row");
    // With an order of 2, 0, 1 the first shown row reads the tick of stored row 2, so a tick
    // follows its record through a sort.
    return m_checked[static_cast<size_t>(storedRow(row))];
}

void RecordListModel::setChecked(int row, bool checked)
{
    if (row < 0 || row >= rowCount())
        throw std::out_of_range("RecordListModel::setChecked: no such row");
    m_checked[static_cast<size_t>(storedRow(row))] = checked;
    const QModelIndex i = index(row, 0);
    emit dataChanged(i, i, { Qt::CheckStateRole });
}

QStringList RecordListModel::checkedKeys() const
{
    QStringList keys;
    // The keys come in shown order. For a sourced list only ticked rows have their key read,
    // through the windows, and a failed read is thrown to the caller.
    for (int row = 0; row < rowCount(); ++row) {
        if (isChecked(row))
            keys << key(row);
    }
    return keys;
}

void RecordListModel::sortByText(int column)
{
    // Sorting starts from the order now shown and yields stored row numbers. It finishes before
    // the reset begins, so an exception leaves the list as it was.
    std::vector<qsizetype> shown(static_cast<size_t>(rowCount()));
    for (int row = 0; row < rowCount(); ++row)
        shown[static_cast<size_t>(row)] = storedRow(row);
    // A source's column is read once, whole, and let go once the order is known.
    std::vector<qsizetype> order = m_source ? m_source->readColumn(column).sortedByText(0, std::move(shown))
                                            : m_rows.sortedByText(column, std::move(shown));
    beginResetModel();
    m_order = std::move(order);
    // Windows are found by shown row number, so after a new order they would answer with other
    // records' texts.
    dropWindows();
    endResetModel();
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent has no children, which keeps the list flat in a tree view.
    return parent.isValid() ? 0 : static_cast<int>(m_source ? m_sourceRows : m_rows.rowCount());
}

int RecordListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size()) + 1;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // A row the source cannot give now (the database busy or gone) shows empty.
    if (role == Qt::DisplayRole) {
        try {
            return text(index.row(), index.column());
        } catch (const std::exception&) {
            return QString();
        }
    }
    if (role == Qt::CheckStateRole && index.column() == 0)
        return isChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool RecordListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // Only a full tick counts; a partially checked value unticks the row.
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags RecordListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The key column lies one past the last header and gets an empty title.
    return section < m_headers.size() ? m_headers.at(section) : QString();
}

RecordListView::RecordListView(QWidget* parent)
    : QTreeView(parent)
    , m_model(new RecordListModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    // Lets the view take one height for all rows instead of asking each for its size, which would
    // read a long sourced list through its windows.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(182, 214, 255));
    setPalette(pal);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { m_model->sortByText(column); });
    // The key column moves when the headers change, so every reset decides afresh which column hides.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        for (int column = 0; column < m_model->columnCount(); ++column)
            setColumnHidden(column, column == m_model->keyColumn());
    });
}

void RecordListView::setColumnWidthsTwips(const std::vector<int>& widths)
{
    for (size_t i = 0; i < widths.size(); ++i)
        setColumnWidth(static_cast<int>(i), platform::twipsToPx(widths[i]));
    setColumnHidden(m_model->keyColumn(), true);
}

void RecordListView::setExtendedStyle(quint32 style)
{
    m_extendedStyle = style;
    // Without tracking, Qt sends mouse moves only while a button is held, and the selection would
    // not follow the pointer.
    setMouseTracking((style & HoverSelection) != 0);
}

int RecordListView::selectedRow() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void RecordListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const int row = selectedRow();
    emit recordClicked(row < 0 ? QString() : m_model->key(row), row);
}

void RecordListView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_extendedStyle & HoverSelection) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // Over empty space the last selection stays. Moving the selection this way does not emit
        // recordClicked.
        if (index.isValid())
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    QTreeView::mouseMoveEvent(event);
}

bool confirmTickedDelete(const RecordListModel& list, QWidget* parent)
{
    if (list.rowCount() == 0) {
        message(QStringLiteral("列表记录为空"), {}, Icon::Exclamation, Buttons::Ok, parent);
        return false;
    }
    // Closing the question with anything but OK counts as a refusal.
    return message(QStringLiteral("确认要删除-->>打勾选择的客户记录吗？"), QStringLiteral("警告"), Icon::Question,
               Buttons::OkCancel, parent)
        == Answer::Ok;
}

} // namespace ui

// Returns false for a null list and true otherwise. The combined bits go through setExtendedStyle
// so that mouse tracking is switched along with them.
bool SetListViewExStyle(ui::RecordListView* listView, quint32 style, bool setIt)
{
    if (!listView)
        return false;
    const quint32 current = listView->extendedStyle();
    listView->setExtendedStyle(setIt ? (current | style) : (current ^ style));
    return true;
}
