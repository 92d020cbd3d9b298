/*
 * Turns one column position's sort direction, announces the result and returns it.
 */
#include "warehouse/pages/HeaderSort.h"

namespace warehouse {

bool HeaderSort::flip(int position)
{
    const bool ascending = m_flags.flip(position);
    emit flipped(position, ascending);
    return ascending;
}

} // namespace warehouse
