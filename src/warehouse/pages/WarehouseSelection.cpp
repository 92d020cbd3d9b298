/*
 * Stores a newly given warehouse id and passes over one already held.
 */
#include "warehouse/pages/WarehouseSelection.h"

namespace warehouse {

void WarehouseSelection::set(const QString& id)
{
    if (id == m_id)
        return;
    m_id = id;
    emit changed(m_id);
}

} // namespace warehouse
