#include "warehouse/windows/OpenStoredDocument.h"

#include "warehouse/documents/ReopenDocument.h"
#include "warehouse/windows/DocumentWindow.h"
#include "warehouse/windows/OneStepWindow.h"

namespace warehouse {

bool OpenDocumentFromQuery(db::Database& live, const DocumentQueryResult& list, int row, QWidget* parent)
{
    const std::optional<ReopenRule> rule = reopenRuleOfRow(list, row);
    if (!rule)
        return false;
    const StoredDocument document = storedDocumentFromRow(live, list, row);
    if (rule->goodsIn)
        openOneStepWindow(OneStepKind::GoodsIn, &document, parent);
    else
        openDocumentWindow(rule->kind, rule->state, &document, parent);
    return rule->requery;
}

} // namespace warehouse
