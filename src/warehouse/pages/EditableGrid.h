#pragma once

// The editable grid of the warehouse pages (goods, categories, registers): a table of texts over
// a MasterTable's rows, with the locked columns of its layout, a new row at the end where the
// grid takes new rows (its key column takes typing only there), a row stored when the cursor
// leaves it, Delete asking the page first, and a header click handed to the page's sort.
//
// The grid does no SQL: the page gives it functions that store a row or delete one and throw a
// platform::Refusal or db::DbError; a failure is shown and the row keeps its typed texts.

#include "warehouse/masterdata/MasterTable.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <vector>

namespace warehouse {

class EditableGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit EditableGridModel(const MasterTable& table, QObject* parent = nullptr);

    const MasterTable& table() const { return m_table; }
    void setRows(MasterRows rows);
    // Reorders the stored rows by `sort`, which returns false when it cannot; reordered, the grid
    // shows them as a fresh list (setRows). False leaves the rows as they were.
    bool reorderRows(const std::function<bool(MasterRows&)>& sort);
    // Stored rows, without the new row.
    int storedRowCount() const { return m_rows.rowCount(); }
    bool isNewRow(int row) const { return m_table.takesNewRows && row == storedRowCount(); }
    QStringList rowTexts(int row) const;
    // The texts of a stored row as listed or last stored; empty for the new row.
    QStringList listedTexts(int row) const;
    // The stored key of a row; empty for the new row.
    QString storedKey(int row) const;
    bool isDirty(int row) const;
    // The row was stored: it is listed as its stored values show.
    void markStored(int row);
    void setText(int row, int column, const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const MasterTable& m_table;
    // The stored rows; a row's key is its key column's text as listed or stored.
    MasterRows m_rows;
    QStringList m_newRow;
    std::vector<bool> m_dirty;
    bool m_newRowDirty = false;
};

// The view of a grid that the page saves before a re-read and restores after it.
struct GridViewState {
    int currentRow = -1;
    int currentColumn = -1;
    int horizontalScroll = 0;
    int verticalScroll = 0;
    std::vector<int> columnWidths;
};

class EditableGrid : public QTableView {
    Q_OBJECT
public:
    EditableGrid(const MasterTable& table, QWidget* parent = nullptr);

    EditableGridModel* rows() const { return m_model; }
    void setRows(MasterRows rows);
    // A header sort: the rows the grid holds reordered by `inMemory`, or when it cannot, the rows
    // `relist` lists; the current cell and scroll stay where they were.
    void sortRows(const std::function<bool(MasterRows&)>& inMemory, const std::function<MasterRows()>& relist);
    void applyLayout();

    // Stores `texts` (the row's texts) under `key` (empty for a new row); `listed` are the row's
    // texts as listed or last stored (empty for a new row), for the check that it is still so.
    std::function<void(const QString& key, const QStringList& texts, const QStringList& listed)> storeRow;
    // BeforeDelete: throws a refusal to keep the row; otherwise deletes it.
    std::function<void(const QStringList& texts, const QStringList& listed)> deleteRow;
    // After a row was stored or deleted: the operation ("增加", "更新", "删除").
    std::function<void(const QString& what)> changed;
    // A header click at column position p.
    std::function<void(int position)> headerClicked;
    // After the key cell of the new row was edited.
    std::function<void(int row)> keyCellEdited;

    GridViewState saveView() const;
    void restoreView(const GridViewState& state);

    // The Delete key on the current row.
    void deleteCurrentRow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    bool storeRowAt(int row);

    EditableGridModel* m_model;
    bool m_storing = false;
};

} // namespace warehouse
