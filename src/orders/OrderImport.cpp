/*
 * Sets up a column import for orders and stores the rows it reads. The constructor fixes how each
 * field is read; importAllRows() then hands the column import a callback that turns a row's texts
 * into order fields, checks them and inserts them through the repository. Both steps count fields
 * alike, with the key at index 0.
 */
#include "orders/OrderImport.h"

namespace orders {

namespace {

    std::vector<imports::ImportField> orderImportFields()
    {
        std::vector<imports::ImportField> fields(OrderImportFieldCount);
        fields[0].readFromSheet = false;
        // 联系电话 and 联系手机: Excel keeps long numbers as text behind an apostrophe.
        fields[2].cutLeadingApostrophe = true;
        fields[3].cutLeadingApostrophe = true;
        return fields;
    }

} // namespace

const QStringList& defaultOrderColumnLetters()
{
    static const QStringList letters = {
        QStringLiteral("A"),
        QStringLiteral("M"),
        QStringLiteral("P"),
        QStringLiteral("Q"),
        QStringLiteral("N"),
        QStringLiteral("B"),
        QStringLiteral("C"),
        QStringLiteral("D"),
        QStringLiteral("G"),
        QStringLiteral("T"),
        QStringLiteral("R"),
        QStringLiteral("K"),
        QString(),
    };
    return letters;
}

OrderImport::OrderImport()
    : m_columns(orderImportFields())
{
}

OrderFields orderFieldsOf(const QStringList& values)
{
    OrderFields fields;
    // Skips the key: values[1] becomes fields[0]. A list that is too short gives empty texts for
    // the missing fields, as value() does not fail on an index out of range.
    for (int i = 0; i < OrderFieldCount; ++i)
        fields[static_cast<size_t>(i)] = values.value(i + 1);
    return fields;
}

imports::AllRowsResult OrderImport::importAllRows(db::Database& database, const imports::ImportSettings& settings,
    QStringList& values, const imports::ColumnImport::Advance& advance) const
{
    OrderRepository repository(database);
    return m_columns.readAllRows(
        database, settings, values,
        [&repository](qint64 row, QStringList& rowValues) {
            try {
                repository.insert(checkOrder(orderFieldsOf(rowValues)));
            } catch (const platform::Refusal& refusal) {
                // Only a platform::Refusal is exchanged for one that carries the row; other
                // exceptions leave the callback unchanged.
                throw refusalOfRow(row, refusal);
            }
            return imports::RowOutcome::Stored;
        },
        false, advance);
}

} // namespace orders
