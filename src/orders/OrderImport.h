#pragma once

// The order import: a column-letter import (imports::ColumnImport, held as the item import holds
// one) set up with the thirteen fields of the orders window — field 0 the hidden key, never read;
// fields 1 to 12 the order columns, the two telephone fields losing a leading apostrophe — and
// storing through OrderRepository. The workbook, the settings and the single-row reads are the
// column import's (columns()); what is the order's own is how a row is stored.

#include "orders/OrderRepository.h"
#include "platform/import/ColumnImport.h"

#include <QStringList>

namespace orders {

// Fields of the import: 0 the key box, 1..12 the order columns in orderFieldColumns() order.
constexpr int OrderImportFieldCount = OrderFieldCount + 1;

// The letters the letter boxes start with (field 12, 实付邮费, has none).
const QStringList& defaultOrderColumnLetters();

class OrderImport {
public:
    OrderImport();

    imports::ColumnImport& columns() { return m_columns; }
    const imports::ColumnImport& columns() const { return m_columns; }

    // "All rows": every row from the start row to the end of the sheet stored as a new order,
    // all in one transaction. A row that cannot be stored throws after rolling back the whole run
    // (a payment time that is no date or an amount that is no number: a platform::Refusal naming
    // the row and saying that no row was stored); `values` then holds that row. `advance` may
    // cancel the run, which then stores nothing.
    imports::AllRowsResult importAllRows(db::Database& database, const imports::ImportSettings& settings,
        QStringList& values, const imports::ColumnImport::Advance& advance = {}) const;

private:
    imports::ColumnImport m_columns;
};

// The order texts of an import row (fields 1..12).
OrderFields orderFieldsOf(const QStringList& values);

} // namespace orders
