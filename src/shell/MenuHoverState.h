#pragma once

#include <vector>

namespace shell {

// The main menu's hover highlighting. At most one tile caption and one side-menu entry are
// highlighted; moving straight from one to another keeps the first, and only crossing the
// background puts them back. The window applies the changes each call returns.
class MenuHoverState {
public:
    enum class Target { TileCaption, SideEntry };
    struct Change {
        Target target;
        int index;
        bool highlight; // true: underline and red; false: back to plain black
        bool operator==(const Change&) const = default;
    };

    std::vector<Change> overSideEntry(int index);
    std::vector<Change> overTile(int index);
    std::vector<Change> overBackground();

    bool tileHighlighted() const { return m_tileHighlighted; }
    int highlightedTile() const { return m_highlightedTile; }
    bool sideEntryHighlighted() const { return m_sideHighlighted; }
    int highlightedSideEntry() const { return m_highlightedSide; }

private:
    bool m_tileHighlighted = false;
    short m_highlightedTile = 0;
    bool m_sideHighlighted = false;
    short m_highlightedSide = 0;
};

} // namespace shell
