#pragma once

// The keys of the text boxes that float over a grid cell to edit it (the count sheet's and the
// bill of materials'): Enter commits, Esc cancels, and losing the focus closes the editor without
// committing. While the editor shows a message of its own, the focus the message takes away is
// no loss.

#include <functional>

class QWidget;

namespace warehouse {

struct CellEditorActions {
    std::function<void()> enter;
    std::function<void()> escape;
    // Defaults to `escape`.
    std::function<void()> focusLost {};
    // True while the editor asks something: its message box takes the focus.
    const bool* asking = nullptr;
};

void watchCellEditor(QWidget* editor, CellEditorActions actions);

// Runs `action` when Enter or Return is pressed on the widget (a grid opening its cell editor).
void onEnterKey(QWidget* widget, std::function<void()> action);

} // namespace warehouse
