/*
 * Turns Enter, Esc and the loss of focus on a widget into calls of the caller's functions, by
 * means of Qt event filters. Key presses that trigger a function are consumed, and other events go
 * on to the widget. Each filter is a child of the widget it watches and is destroyed with it, so
 * whatever the functions capture must stay valid until then.
 */
#include "warehouse/pages/CellEditorKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace warehouse {

namespace {

    bool isEnter(const QEvent* event)
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<const QKeyEvent*>(event)->key();
        // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }

    class EditorKeys : public QObject {
    public:
        EditorKeys(QObject* parent, CellEditorActions actions)
            : QObject(parent)
            , m_actions(std::move(actions))
        {
            // The filter calls enter and escape without testing them, so both must be set; only
            // focusLost may be left empty.
            if (!m_actions.focusLost)
                m_actions.focusLost = m_actions.escape;
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (isEnter(event)) {
                m_actions.enter();
                return true;
            }
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                m_actions.escape();
                return true;
            }
            // Hiding a focused editor also sends FocusOut. The isHidden test ignores that one, so
            // a commit or cancel that has just hidden the editor is not followed by focusLost.
            if (event->type() == QEvent::FocusOut && !(m_actions.asking && *m_actions.asking)
                && !static_cast<QWidget*>(watched)->isHidden())
                m_actions.focusLost();
            return QObject::eventFilter(watched, event);
        }

    private:
        CellEditorActions m_actions;
    };

    class EnterKey : public QObject {
    public:
        EnterKey(QObject* parent, std::function<void()> action)
            : QObject(parent)
            , m_action(std::move(action))
        {
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (isEnter(event)) {
                m_action();
                return true;
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        std::function<void()> m_action;
    };

} // namespace

void watchCellEditor(QWidget* editor, CellEditorActions actions)
{
    editor->installEventFilter(new EditorKeys(editor, std::move(actions)));
}

void onEnterKey(QWidget* widget, std::function<void()> action)
{
    widget->installEventFilter(new EnterKey(widget, std::move(action)));
}

} // namespace warehouse
