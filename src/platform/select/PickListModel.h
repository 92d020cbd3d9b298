#pragma once

// The selection dialog's grid model: the loaded PickList as a read-only table whose headers are
// the statement's column names and whose cells show each value's text.

#include "platform/select/PickList.h"

#include <QAbstractTableModel>

namespace selection {

class PickListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PickListModel(QObject* parent = nullptr);

    // Shows a newly loaded list in place of the one shown.
    void setList(PickList list);
    const PickList& list() const { return m_list; }
    // The texts of a shown row (the model's order, after any sort).
    QStringList rowTexts(int row) const;
    // Reorders the loaded rows ascending by the column's values, as ORDER BY would; rows with equal
    // values keep their order. The list is not read again.
    void sortAscending(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    PickList m_list;
    // m_order[shown row] = row of m_list; sorting moves these, never the cells.
    std::vector<int> m_order;
};

} // namespace selection
