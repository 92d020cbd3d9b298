#pragma once

// Choosing a row from a list: every window that lets the user pick a warehouse, a goods item, a
// handler, a receiver … calls pick() with a statement of its own and reads the answer. pick()
// shows a new selection dialog "数据选择" modally and returns what the user chose.
//
// Tests install a PickScript, which records every request and answers it instead of a dialog: with
// a row's texts, with a row of the real list, or with nothing chosen (as 取消 or the close box).

#include "platform/select/PickList.h"

#include <QString>
#include <QVariantList>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace selection {

enum class PickForm {
    Full,
    // A short window for short lists, chosen by double-click; its buttons lie out of sight.
    Short,
};

// Every member has a default, so a caller names only what it sets: { .sql = …, .title = … }.
struct PickRequest {
    // A complete select statement from the program's own text; a condition a caller adds is a
    // parameter ("?") bound to a value in `params`, never pasted into the text.
    QString sql {};
    QVariantList params {};
    // The prompt, shown as the window's caption.
    QString title {};
    PickForm form = PickForm::Full;
};

// Shows the selection dialog over `parent` (by default the window the user works in) on the
// database file `databasePath` (the session's connectionString) and waits until it closes. An empty answer
// means nothing was chosen. Never throws and never shows a message: a list that cannot be read is
// an empty list.
PickAnswer pick(const QString& databasePath, const PickRequest& request, QWidget* parent = nullptr);

struct RecordedPick {
    QString databasePath;
    PickRequest request;
};

// The test stand-in. While one is installed no selection dialog opens (unless openDialogs is set):
// each pick is recorded and gets the next queued answer; an unqueued pick counts as cancelled.
class PickScript {
public:
    PickScript();
    ~PickScript();
    PickScript(const PickScript&) = delete;
    PickScript& operator=(const PickScript&) = delete;

    // Answers the next pick with these texts, column by column, as if such a row were chosen.
    void chooseTexts(const QStringList& texts);
    // Answers the next pick as the dialog would when the user chooses the list's row `row`
    // (0 = first): the statement runs on the database as the dialog runs it; a row past the end,
    // or a statement the database refuses, answers nothing chosen.
    void chooseListRow(int row);
    // Answers the next pick with nothing chosen.
    void cancel();

    std::vector<RecordedPick> picks;
    // Set by tests of the dialog itself: picks are recorded and then open the real dialog, which
    // ui::DialogScript::modal can drive without showing it.
    bool openDialogs = false;

private:
    friend PickAnswer pick(const QString& databasePath, const PickRequest& request, QWidget* parent);
    PickAnswer answer(const QString& databasePath, const PickRequest& request);

    std::deque<std::function<PickAnswer(const QString&, const PickRequest&)>> m_answers;
};

} // namespace selection
