#pragma once

// The warehouse the warehouse window's pages last resolved from a name: its 编号 as text, empty
// while none is. The window owns it; the stock, count and balance pages set it as they resolve a
// name, and frmMain::warehouseSelection() gives it. No page writes another page's state, and no
// page follows another's choice: each resolves the name in its own box (the balance sheet's
// warehouse is its own), so there is nothing to announce when the selection changes.

#include <QString>

namespace warehouse {

class WarehouseSelection {
public:
    const QString& id() const { return m_id; }
    // Makes `id` the selection.
    void set(const QString& id) { m_id = id; }

private:
    QString m_id;
};

} // namespace warehouse
