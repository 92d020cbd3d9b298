#pragma once

#include "platform/RecordRowSource.h"
#include "platform/db/KeyedRows.h"

#include <QStringList>
#include <vector>

namespace db {

// A record list that holds the key of each listed record and nothing else (8 bytes a record), in
// the order the query that made the list gave them, and reads the rows the list asks for by their
// keys (KeyedRows). Each list column shows one of `fields` (expressions of `from`, the program's
// own texts) or, for KeyColumn, the record's key in digits; a field reads as the engine's text, a
// whole number in digits, NULL empty, anything else as NzStr shows it. A record stored no longer
// shows its key and empty texts. Throws DbError.
class KeyedRecordRows : public platform::RecordRowSource {
public:
    static constexpr int KeyColumn = -1;

    KeyedRecordRows(DatabaseAccess database, QString from, QString key, QStringList fields,
        std::vector<int> fieldOfColumn, std::vector<qint64> keys);

    qsizetype rowCount() const override { return qsizetype(m_keys.size()); }
    platform::TextColumns readRows(const std::vector<qsizetype>& rows) override;
    platform::TextColumns readColumn(int column) override;

private:
    KeyedSelect select(const QStringList& fields) const;

    DatabaseAccess m_database;
    QString m_from;
    QString m_key;
    QStringList m_fields;
    std::vector<int> m_fieldOfColumn;
    std::vector<qint64> m_keys;
};

} // namespace db
