#pragma once

// Re-opening a stored document from the document page: which window a line of each type and
// status opens in and in what state (a table), and the document read back from the row and from
// the live database. The opening itself is OpenDocumentFromQuery (windows/OpenStoredDocument.h).

#include "warehouse/documents/StoredDocument.h"
#include "warehouse/stock/DocumentQuery.h"

#include <optional>

namespace db {
class Database;
}

namespace warehouse {

struct ReopenRule {
    const char* type;
    const char* status;
    // The one-step window of `window`, or its approval window.
    bool oneStepWindow;
    const DocumentTypeDefinition* window;
    DocState state;
    // Whether the list is read again once the window has closed.
    bool requery;
};

// The rule for `type` and `status`, or nothing when such a line does not open.
std::optional<ReopenRule> reopenRule(const QString& type, const QString& status);

// The rule for row `row` of `list` (a list made for one type), or nothing when the row does not
// exist or such a line does not open.
std::optional<ReopenRule> reopenRuleOfRow(const DocumentQueryResult& list, int row);

// Row `row` of `list` as its window shows it: the header from the row's cells, the lines of its
// number and status from `live` (a bound look-up, in stored order).
StoredDocument storedDocumentFromRow(db::Database& live, const DocumentQueryResult& list, int row);

// The lines of `shown` (a document of `type` as a window shows it) as they are stored now, each
// with its LoadedRow: a line another program deleted is left out. The header is the first line's
// as stored now; the number stays the shown one.
StoredDocument storedDocumentNow(db::Database& live, const DocumentTypeDefinition& type, const StoredDocument& shown);

} // namespace warehouse
