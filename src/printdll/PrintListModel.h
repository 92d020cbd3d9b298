#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace quillon {

// The preview's report list: the column headings and one row of texts per record, every text
// left-aligned; nothing is edited or sorted.
class PrintListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PrintListModel(QObject* parent = nullptr);

    void setHeadings(const QStringList& headings);
    void setRows(std::vector<QStringList> rows);
    void clearRows();

    const QStringList& headings() const { return m_headings; }
    const std::vector<QStringList>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_headings;
    std::vector<QStringList> m_rows;
};

} // namespace quillon
