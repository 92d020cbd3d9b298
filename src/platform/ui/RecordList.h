#pragma once

// The record lists of the orders, shipping items and customer archive: a report-style list with
// a check box on every row, the record's key in a hidden last column, ascending sort on a header
// click and hover selection. The texts live in one platform::TextColumns; a QString is made only
// for a cell that is shown or asked for. A long list from the database is not held at all
// (showRowSource): its rows are read a window of WindowRows at a time around those asked for, and
// the last HeldWindows windows are kept; sorting reads the clicked column once and keeps the order.

#include "platform/RecordRowSource.h"
#include "platform/TextColumns.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTreeView>
#include <array>
#include <memory>
#include <vector>

namespace ui {

class RecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordListModel(QObject* parent = nullptr);

    // The visible headers; the key column is added after them and stays hidden.
    void setHeaders(const QStringList& headers);
    // Each row holds the visible texts followed by the key.
    void setRows(platform::TextColumns rows);
    void setRows(const std::vector<QStringList>& rows);
    // The rows of `source`, read as they are asked for; nothing is ticked and the order is the
    // source's.
    void showRowSource(std::shared_ptr<platform::RecordRowSource> source);
    void appendRow(const QStringList& row);
    void clear();

    // The rows whose texts the list holds now.
    qsizetype heldRows() const;
    static constexpr int WindowRows = 256;
    static constexpr int HeldWindows = 4;

    int keyColumn() const { return static_cast<int>(m_headers.size()); }
    QString key(int row) const;
    QString text(int row, int column) const;
    QStringList row(int row) const;
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    QStringList checkedKeys() const;
    // Sorts ascending by the column's text, as a header click does.
    void sortByText(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // Where a shown row's texts are kept: a header click reorders the rows shown, not the texts.
    qsizetype storedRow(int row) const { return m_order.empty() ? row : m_order[static_cast<size_t>(row)]; }

    // The window that holds a shown row of the source, read when none does.
    const platform::TextColumns& sourcedWindow(int row, qsizetype& rowInWindow) const;
    // Every row of the source read into the list, which then holds them as if set.
    void holdSourcedRows();
    void dropWindows() const;

    QStringList m_headers;
    platform::TextColumns m_rows;
    std::shared_ptr<platform::RecordRowSource> m_source;
    qsizetype m_sourceRows = 0;
    struct SourcedWindow {
        int first = 0; // the first shown row
        int rows = 0;
        platform::TextColumns texts;
    };
    mutable std::array<SourcedWindow, HeldWindows> m_windows;
    mutable size_t m_nextWindow = 0;
    // The stored row of each shown row; empty while they are the same.
    std::vector<qsizetype> m_order;
    // Whether each stored row is ticked.
    std::vector<bool> m_checked;
};

class RecordListView : public QTreeView {
    Q_OBJECT
public:
    // LVS_EX_TRACKSELECT: the row under the mouse becomes the selected one.
    static constexpr quint32 HoverSelection = 8;

    explicit RecordListView(QWidget* parent = nullptr);

    RecordListModel* records() const { return m_model; }
    void setColumnWidthsTwips(const std::vector<int>& widths);

    quint32 extendedStyle() const { return m_extendedStyle; }
    void setExtendedStyle(quint32 style);

    // The selected row, -1 when none is.
    int selectedRow() const;

signals:
    // Every left click in the list, once the view has taken it (so a clicked row is the selected
    // one): the selected row's key and position, or "" and -1 when the click selected none. A
    // click on empty space counts too: the record windows treat any click as "a record is shown".
    void recordClicked(const QString& key, int row);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    RecordListModel* m_model;
    quint32 m_extendedStyle = 0;
};

// Before a ticked delete: an empty list is answered with "列表记录为空"; otherwise the operator is
// asked to confirm. True when the ticked rows are to be deleted.
bool confirmTickedDelete(const RecordListModel& list, QWidget* parent);

} // namespace ui

// ORs `style` into the list's extended style, or toggles those bits when `setIt` is false.
bool SetListViewExStyle(ui::RecordListView* listView, quint32 style, bool setIt);
