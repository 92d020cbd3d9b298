/*
 * Opens documents in their modal windows, from a row of a query list or from a bare type. A listed
 * row needs a re-opening rule, which names the window's type, its state and the answer to the
 * caller; a new document needs only its type.
 */
#include "warehouse/windows/OpenStoredDocument.h"

#include "warehouse/documents/ReopenDocument.h"
#include "warehouse/windows/DocumentWindow.h"
#include "warehouse/windows/OneStepWindow.h"

namespace warehouse {

bool OpenDocumentFromQuery(const WarehouseContext& context, const DocumentQueryResult& list, int row, QWidget* parent)
{
    const std::optional<ReopenRule> rule = reopenRuleOfRow(list, row);
    // Stops before the database is read.
    if (!rule)
        return false;
    const StoredDocument document = storedDocumentFromRow(context.db(), list, row);
    if (rule->oneStepWindow)
        openOneStepWindow(context, *rule->window, &document, parent);
    else
        openDocumentWindow(context, *rule->window, rule->state, &document, parent);
    // Comes from the rule alone; what the user did in the window is not asked.
    return rule->requery;
}

void openNewDocument(const WarehouseContext& context, const DocumentTypeDefinition& type, QWidget* parent)
{
    if (type.oneStepSave) {
        openOneStepWindow(context, type, nullptr, parent);
        return;
    }
    if (type.approvalSave)
        openDocumentWindow(context, type, DocState::New, nullptr, parent);
}

} // namespace warehouse
