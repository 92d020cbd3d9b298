#pragma once

// What a warehouse page or document window is handed when it is made: the connection it reads and
// writes, the user the operation log names, and the rights that gate its buttons. The window that
// makes a page or opens a document passes its own context on, so no page reaches back into the
// window that holds it.

#include <QString>

namespace db {
class Database;
}
namespace platform {
class Session;
}

namespace warehouse {

class DocumentColour;
class KeptDocumentFields;

struct WarehouseContext {
    db::Database* database = nullptr;
    QString userName;
    QString rights;
    // The documents' colour the program holds, read when a document window opens, so a colour chosen
    // in the settings window holds for the next document; null gives no colour (0).
    const DocumentColour* docBackColor = nullptr;
    // The approval windows' fields kept from one opening to the next, owned by the running program;
    // null: each window opened on the context has fields of its own.
    KeptDocumentFields* keptFields = nullptr;

    db::Database& db() const { return *database; }
    qint64 documentColour() const;
    // The database file, which the selection dialogs open on their own connection.
    QString databasePath() const;
    // Appends `inf` to the operation log under userName; a log that cannot be written is passed over.
    void writeLog(const QString& inf) const;
};

// The context of a session: its shared connection, the logged-in user and his rights, with no
// document colour. Throws db::DbError when start-up has not opened the connection.
WarehouseContext contextOf(const platform::Session& session);
// The same with the documents' colour `colour`, which must outlive the context.
WarehouseContext contextOf(const platform::Session& session, const DocumentColour& colour);
// The same with the windows' kept fields `fields` too, which must outlive the context as well.
WarehouseContext contextOf(const platform::Session& session, const DocumentColour& colour, KeptDocumentFields& fields);

} // namespace warehouse
