#pragma once

// A change or deletion applies to a record as the window loaded it, or not at all: a window keeps
// each row it shows as a LoadedRow (the row's key and the text of every column it shows), and the
// repository checks it inside the transaction of the change, which holds the write lock from its
// start, so no other program writes between the check and the change. A row that another program
// has deleted, or changed (also when it changed it back: the key a change by delete-and-insert
// gives is new), is refused with RecordChanged before anything is written, and a change never
// inserts a record that the other program deleted. No schema of its own: old databases keep working.

#include "platform/Refusal.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace db {

// The refusal of a change or deletion of a row that is not as the window loaded it any more:
// "这条记录已被另一个程序修改或删除，请重新打开后再修改" under "提示", the exclamation icon.
class RecordChanged : public platform::Refusal {
public:
    RecordChanged();
};

// The columns of a table that a window shows of its rows, and the column that names a row (a list
// of names alone shows no other column). Table and column names come from fixed lists in the code,
// never from typed text.
struct RowShape {
    QString table;
    QString keyColumn;
    QStringList columns;
    // The text a window shows for a column's stored value, where it shows another text than the
    // engine's (a quantity stored in units); when empty, the engine's text is compared.
    std::function<QString(int column, const QVariant& value)> shown = {};
};

// One row as a window loaded it: its key and the text of each of the shape's columns as the window
// showed it, NULL as "" (the lists show a NULL as an empty cell). Numbers compare in the engine's
// text for them, which the lists show.
class LoadedRow {
public:
    LoadedRow(RowShape shape, QVariant key, QStringList texts);

    const QVariant& key() const { return m_key; }
    const QStringList& texts() const { return m_texts; }

    // Whether the row is still there with every column's text as loaded.
    bool isCurrent(Database& db) const;
    // Throws RecordChanged unless isCurrent. Must run inside the transaction of the change it
    // guards; throws std::logic_error outside one.
    void require(Database& db) const;
    // require(), then deletes the row.
    void remove(Database& db) const;

private:
    RowShape m_shape;
    QVariant m_key;
    QStringList m_texts;
};

// Deletes these rows, all or none, in one transaction: RecordChanged when any of them is not as
// loaded any more, and then none goes.
void removeLoadedRows(Database& db, const std::vector<LoadedRow>& rows);

} // namespace db
