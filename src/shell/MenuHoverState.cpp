/*
 * Keeps one latch for tiles and one for side entries, and answers mouse moves with the changes to
 * draw.
 */
#include "shell/MenuHoverState.h"

namespace shell {

std::vector<MenuHoverState::Change> MenuHoverState::overSideEntry(int index)
{
    // Holds for a different index too: after entry 5, moving to 6 returns nothing until
    // overBackground clears the flag.
    if (m_sideHighlighted)
        return {};
    m_sideHighlighted = true;
    m_highlightedSide = static_cast<short>(index);
    return { { Target::SideEntry, index, true } };
}

std::vector<MenuHoverState::Change> MenuHoverState::overTile(int index)
{
    if (m_tileHighlighted)
        return {};
    m_tileHighlighted = true;
    m_highlightedTile = static_cast<short>(index);
    return { { Target::TileCaption, index, true } };
}

std::vector<MenuHoverState::Change> MenuHoverState::overBackground()
{
    std::vector<Change> changes;
    if (m_tileHighlighted) {
        changes.push_back({ Target::TileCaption, m_highlightedTile, false });
        m_tileHighlighted = false;
    }
    if (m_sideHighlighted) {
        changes.push_back({ Target::SideEntry, m_highlightedSide, false });
        // The index keeps its old value, so it counts only while the flag is set.
        m_sideHighlighted = false;
    }
    return changes;
}

} // namespace shell
