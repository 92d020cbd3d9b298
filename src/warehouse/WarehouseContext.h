#pragma once

// What a warehouse page or document window is handed when it is made: the connection it reads and
// writes, the user the operation log names, and the rights that gate its buttons. The window that
// makes a page or opens a document passes its own context on, so no page reaches back into the
// window that holds it.

#include <QString>

namespace db {
class Database;
}

namespace warehouse {

struct WarehouseContext {
    db::Database* database = nullptr;
    QString userName;
    QString rights;

    db::Database& db() const { return *database; }
    // Appends `inf` to the operation log under userName; a log that cannot be written is passed over.
    void writeLog(const QString& inf) const;
};

// The context of the running program: the shared connection, the logged-in user and his rights.
// Throws db::DbError when start-up has not opened the connection.
WarehouseContext sharedContext();

} // namespace warehouse
