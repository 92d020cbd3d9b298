#pragma once

// The background colour of the warehouse's document windows, as the running program holds it:
// start-up reads it (load), the warehouse settings window changes it (change), and each document
// window reads it as it opens, so a colour chosen in the settings holds for the next document.
// A Windows colour value (red in the lowest byte); 0, before start-up read it, gives no colour.

#include <QtGlobal>

namespace db {
class Database;
}

namespace warehouse {

class DocumentColour {
public:
    qint64 value() const { return m_colour; }

    // Reads the stored colour: row '999' of Basic_User, where the settings window stores the
    // choice, so it holds across restarts; else row '999' of Basic_beiyong; else the input colour.
    // Throws db::DbError when the statement fails, and keeps the colour it held.
    void load(db::Database& database);
    // Stores `colour` as the choice (row '999' of Basic_User) and holds it from then on. Throws
    // db::DbError when it cannot be stored, and keeps the colour it held.
    void change(db::Database& database, qint64 colour);

private:
    qint64 m_colour = 0;
};

} // namespace warehouse
