/*
 * Turns a list of record keys into columns of text, querying only when rows or a column are asked
 * for. Both readers build their query through select, step a KeyedRows once per key and pass each
 * value to appendField. The connection is asked for anew at each query, so none is kept between
 * reads.
 */
#include "platform/db/KeyedRecordRows.h"

#include "platform/Nz.h"

namespace db {

namespace {

    // The field `field` of the row `rows` stands on, appended to `column` of `texts`.
    void appendField(platform::TextColumns& texts, int column, const KeyedRows& rows, int field)
    {
        switch (rows.columnType(field)) {
        case ColumnType::Null:
            // A deleted record also ends here, since KeyedRows reports Null for its fields.
            break;
        case ColumnType::Text:
            texts.appendUtf8(column, rows.columnUtf8(field));
            break;
        case ColumnType::Integer:
            texts.appendNumber(column, rows.columnInt64(field));
            break;
        default:
            texts.append(column, NzStr(rows.columnValue(field)));
            break;
        }
    }

} // namespace

KeyedRecordRows::KeyedRecordRows(DatabaseAccess database, QString from, QString key, QStringList fields,
    std::vector<int> fieldOfColumn, std::vector<qint64> keys)
    : m_database(std::move(database))
    , m_from(std::move(from))
    , m_key(std::move(key))
    , m_fields(std::move(fields))
    , m_fieldOfColumn(std::move(fieldOfColumn))
    , m_keys(std::move(keys))
{
}

KeyedSelect KeyedRecordRows::select(const QStringList& fields) const
{
    // The key goes first, as field 0: with key id and fields a, b this selects "id,a,b", so b,
    // number 1 in m_fields, is field 2 of the statement.
    return { m_key + QLatin1Char(',') + fields.join(QLatin1Char(',')), m_from, m_key, 0 };
}

platform::TextColumns KeyedRecordRows::readRows(const std::vector<qsizetype>& rows)
{
    // Must outlive the statement, which keeps only a pointer to these keys.
    std::vector<qint64> keys(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys[i] = m_keys.at(size_t(rows[i]));
    KeyedRows statement(m_database(), select(m_fields), keys.data(), qsizetype(keys.size()));
    platform::TextColumns texts(int(m_fieldOfColumn.size()));
    for (const qint64 key : keys) {
        // The result can be ignored: step returns false only once the keys run out, and this loop
        // runs once per key.
        statement.step();
        for (size_t column = 0; column < m_fieldOfColumn.size(); ++column) {
            const int field = m_fieldOfColumn[column];
            if (field == KeyColumn)
                texts.appendNumber(int(column), key);
            else
                appendField(texts, int(column), statement, field + 1);
        }
        texts.endRow();
    }
    return texts;
}

platform::TextColumns KeyedRecordRows::readColumn(int column)
{
    platform::TextColumns texts(1);
    // -2 marks a column outside the list, apart from KeyColumn (-1); it gives one empty text per
    // record.
    const int field = column >= 0 && size_t(column) < m_fieldOfColumn.size() ? m_fieldOfColumn[size_t(column)] : -2;
    if (field < 0) {
        for (const qint64 key : m_keys) {
            if (field == KeyColumn)
                texts.appendNumber(0, key);
            texts.endRow();
        }
        return texts;
    }
    // The column of every record in the list's order; a record gone is empty.
    KeyedRows statement(m_database(), select({ m_fields.at(field) }), m_keys.data(), qsizetype(m_keys.size()));
    while (statement.step()) {
        appendField(texts, 0, statement, 1);
        texts.endRow();
    }
    return texts;
}

} // namespace db
