#include "platform/select/PickListModel.h"

#include <numeric>

namespace selection {

PickListModel::PickListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void PickListModel::setList(PickList list)
{
    beginResetModel();
    m_list = std::move(list);
    m_order.resize(static_cast<size_t>(m_list.rowCount()));
    std::iota(m_order.begin(), m_order.end(), 0);
    endResetModel();
}

QStringList PickListModel::rowTexts(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return m_list.rowTexts(m_order[static_cast<size_t>(row)]);
}

void PickListModel::sortAscending(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<int> before = m_order;
    m_list.cells.sortRowsAscending(m_order, column);
    // Indexes the view holds on to (current row, selection) follow their row to its new place.
    std::vector<int> shownRowOf(m_order.size());
    for (size_t shown = 0; shown < m_order.size(); ++shown)
        shownRowOf[static_cast<size_t>(m_order[shown])] = static_cast<int>(shown);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        const int listRow = before[static_cast<size_t>(index.row())];
        to << this->index(shownRowOf[static_cast<size_t>(listRow)], index.column());
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int PickListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_order.size());
}

int PickListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_list.columnCount(); }

QVariant PickListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return m_list.text(m_order[static_cast<size_t>(index.row())], index.column());
}

QVariant PickListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    return m_list.columns[static_cast<size_t>(section)].name;
}

Qt::ItemFlags PickListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace selection
