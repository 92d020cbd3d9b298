/*
 * Replaces the selection dialog with a queue of functions, each run when its pick arrives. The
 * constructor installs the object as the picker; chooseTexts, chooseListRow and cancel append to
 * m_answers, and pick takes from the front, so a test queues its answers in the order the picks
 * will come.
 */
#include "support/PickScript.h"

#include "platform/db/DbError.h"
#include "platform/select/PickList.h"

namespace testsupport {

using selection::PickAnswer;
using selection::PickRequest;

PickScript::PickScript() { selection::setPicker(this); }

PickScript::~PickScript()
{
    // Another script made later and still installed stays.
    selection::Picker* installed = selection::setPicker(nullptr);
    // The installed picker is learnt only by taking it out, so one that isn't this object has to
    // be put back.
    if (installed != this)
        selection::setPicker(installed);
}

void PickScript::chooseTexts(const QStringList& texts)
{
    m_answers.push_back([texts](const QString&, const PickRequest&) { return selection::answerFromRow(texts); });
}

void PickScript::chooseListRow(int row)
{
    // The statement runs at pick time with that request's parameters, so rows added after queueing
    // count. With three rows, 2 gives the last and 3 falls through to the empty answer.
    m_answers.push_back([row](const QString& databasePath, const PickRequest& request) {
        try {
            const selection::PickList list = selection::loadPickList(databasePath, request.sql, request.params);
            if (row >= 0 && row < list.rowCount())
                return selection::answerFromRow(list.rowTexts(row));
        } catch (const db::DbError&) {
            // A statement the database refuses: nothing chosen, as the dialog's empty list.
        }
        return PickAnswer {};
    });
}

void PickScript::cancel()
{
    m_answers.push_back([](const QString&, const PickRequest&) { return PickAnswer {}; });
}

PickAnswer PickScript::pick(const QString& databasePath, const PickRequest& request, QWidget* parent)
{
    // Recorded before the early returns, so picks that open the dialog or find no answer queued
    // are listed too.
    picks.push_back({ databasePath, request });
    if (openDialogs)
        return selection::pickInDialog(databasePath, request, parent);
    if (m_answers.empty())
        return {};
    // Moved out first because pop_front destroys the element; popping before the call uses up the
    // answer even if it throws.
    const auto next = std::move(m_answers.front());
    m_answers.pop_front();
    return next(databasePath, request);
}

} // namespace testsupport
