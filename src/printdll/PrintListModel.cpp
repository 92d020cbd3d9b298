/*
 * Holds the headings and records and serves them to the view through Qt's table model interface.
 * Headings must be set before rows, since setting them empties the rows. Each change is a full
 * model reset, which makes the view drop what it knew of the old content.
 */
#include "printdll/PrintListModel.h"

namespace quillon {

PrintListModel::PrintListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void PrintListModel::setHeadings(const QStringList& headings)
{
    beginResetModel();
    m_headings = headings;
    m_rows.clear();
    endResetModel();
}

void PrintListModel::setRows(std::vector<QStringList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void PrintListModel::clearRows() { setRows({}); }

// A valid parent is a cell, and cells have no children; answering 0 keeps the tree view flat.
int PrintListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int PrintListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant PrintListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    // The lookup yields an empty text when a row has fewer cells than there are headings.
    if (role == Qt::DisplayRole)
        return m_rows[size_t(index.row())].value(index.column());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant PrintListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return m_headings.value(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

} // namespace quillon
