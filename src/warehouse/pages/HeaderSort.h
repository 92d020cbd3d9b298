#pragma once

// The header sort of the warehouse window's goods and register grids: one direction per column
// position (HeaderSortAscending), turned by a header click at that position in any of those grids.
// The window owns it and hands it to the goods and register pages; a click turns it through
// flip(), and the page that was clicked sorts its grid by the answer.

#include "warehouse/masterdata/MasterTable.h"

namespace warehouse {

class HeaderSort {
public:
    // Turns the direction at `position` and returns whether the sort is now ascending.
    bool flip(int position) { return m_flags.flip(position); }
    bool ascending(int position) const { return m_flags.at(position); }

private:
    HeaderSortAscending m_flags;
};

} // namespace warehouse
