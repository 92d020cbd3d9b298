#pragma once

// The warehouse the warehouse window's pages last resolved from a name: its 编号 as text, empty
// while none is. The window owns it; the stock, count and balance pages set it as they resolve a
// name, and whoever needs to know follows changed(). No page writes another page's state.

#include <QObject>
#include <QString>

namespace warehouse {

class WarehouseSelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QString& id() const { return m_id; }
    // Makes `id` the selection; changed() follows when it is not the one held.
    void set(const QString& id);

signals:
    void changed(const QString& id);

private:
    QString m_id;
};

} // namespace warehouse
