#pragma once

// The header sort of the warehouse window's goods and register grids: one direction per column
// position (HeaderSortAscending), turned by a header click at that position in any of those grids.
// The window owns it and hands it to the goods and register pages; a click turns it through
// flip(), and whoever needs to know follows flipped().

#include "warehouse/masterdata/MasterTable.h"

#include <QObject>

namespace warehouse {

class HeaderSort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Turns the direction at `position` and returns whether the sort is now ascending.
    bool flip(int position);
    bool ascending(int position) const { return m_flags.at(position); }

signals:
    void flipped(int position, bool ascending);

private:
    HeaderSortAscending m_flags;
};

} // namespace warehouse
