#include "orders/ItemImport.h"

#include "platform/Refusal.h"
#include "platform/db/Database.h"

namespace orders {

namespace {
    constexpr int FieldCount = 4;

    // A number read from the sheet comes to five characters; an empty cell stays empty.
    void fiveCharReadNumber(QStringList& values)
    {
        if (!values.isEmpty() && !values.first().isEmpty())
            values[0] = ItemRepository::fiveCharNumber(values.first());
    }

    ShippingItem itemOf(const QStringList& values)
    {
        return ShippingItem { values.value(0), values.value(1), values.value(2), values.value(3) }.trimmed();
    }
} // namespace

ItemImportSession::ItemImportSession()
    : m_columns(std::vector<imports::ImportField>(FieldCount))
{
}

QStringList ItemImportSession::defaultLetters()
{
    return { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D") };
}

qint64 ItemImportSession::readNextRow(
    db::Database& db, const imports::ImportSettings& settings, bool autoNumber, QStringList& values) const
{
    const qint64 next = m_columns.readNextRow(settings, values, false);
    fiveCharReadNumber(values);
    if (autoNumber)
        values[0] = ItemRepository(db).nextAutoNumber();
    return next;
}

// The row read replaces a stored item of the same number; delete and insert together.
void ItemImportSession::saveRow(db::Database& db, const QStringList& values)
{
    ItemRepository(db).replace(itemOf(values));
}

void ItemImportSession::checkNumberLetter(const QString& numberLetter)
{
    if (numberLetter.isEmpty())
        throw platform::Refusal(QStringLiteral("读取的用户编号不能为空,请输入此处的列标号！"));
}

imports::AllRowsResult ItemImportSession::readAllRows(db::Database& db, const imports::ImportSettings& settings,
    bool autoNumber, QStringList& values, const AskOverwrite& ask, const RowSeen& seen, const RowSeen& stored,
    const imports::ColumnImport::Advance& advance)
{
    // The running number starts after the highest numeric number and advances for every row read
    // while numbering is on, also for rows the operator then skips.
    ItemRepository items(db);
    int running = autoNumber ? items.highestNumericNumber() : 0;
    // A failure leaves the table as it was before the run. The operator's Cancel is no failure:
    // the rows stored before it stay stored.
    return m_columns.readAllRows(
        db, settings, values,
        [&](qint64, QStringList& rowValues) {
            fiveCharReadNumber(rowValues);
            if (autoNumber)
                rowValues[0] = ItemRepository::autoNumber(++running);
            if (seen)
                seen(rowValues);
            const ShippingItem item = itemOf(rowValues);
            const OverwriteAnswer answer = items.exists(item.number) ? ask(item.number) : OverwriteAnswer::Replace;
            if (answer == OverwriteAnswer::Stop)
                return imports::RowOutcome::Stop;
            if (answer == OverwriteAnswer::Skip)
                return imports::RowOutcome::Skipped;
            items.replace(item);
            if (stored)
                stored(rowValues);
            return imports::RowOutcome::Stored;
        },
        true, advance);
}

} // namespace orders
