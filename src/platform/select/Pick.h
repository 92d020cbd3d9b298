#pragma once

// Choosing a row from a list: every window that lets the user pick a warehouse, a goods item, a
// handler, a receiver … calls pick() with a statement of its own and reads the answer. pick()
// shows a new selection dialog "数据选择" modally and returns what the user chose.
//
// Tests install a Picker of their own, which records every request and answers it instead of a
// dialog: with a row's texts, with a row of the real list, or with nothing chosen (as 取消 or the
// close box).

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

// The selection dialog itself: what pick() shows while no Picker is installed.
PickAnswer pickInDialog(const QString& databasePath, const PickRequest& request, QWidget* parent = nullptr);

// What answers pick() in place of the selection dialog while one is installed (setPicker). The tests
// install their scripts through it.
class Picker {
public:
    virtual ~Picker() = default;
    virtual PickAnswer pick(const QString& databasePath, const PickRequest& request, QWidget* parent) = 0;
};

// Installs `picker` (nullptr: the selection dialog) for every later pick; returns the one installed
// before.
Picker* setPicker(Picker* picker);

} // namespace selection
