#include "platform/select/Pick.h"

#include "platform/db/DbError.h"
#include "platform/select/SelectionDialog.h"
#include "platform/ui/Dialogs.h"

namespace selection {

namespace {
    PickScript* g_script = nullptr;
} // namespace

PickAnswer pick(const QString& databasePath, const PickRequest& request, QWidget* parent)
{
    if (g_script && !g_script->openDialogs)
        return g_script->answer(databasePath, request);
    if (g_script)
        g_script->picks.push_back({ databasePath, request });
    SelectionDialog dialog(ui::dialogOwner(parent));
    dialog.setStatement(databasePath, request.sql, request.params);
    dialog.title = request.title;
    if (request.form == PickForm::Short)
        dialog.setShortForm();
    dialog.load();
    ui::execModal(dialog);
    return dialog.answer();
}

PickScript::PickScript() { g_script = this; }

PickScript::~PickScript()
{
    if (g_script == this)
        g_script = nullptr;
}

void PickScript::chooseTexts(const QStringList& texts)
{
    m_answers.push_back([texts](const QString&, const PickRequest&) { return answerFromRow(texts); });
}

void PickScript::chooseListRow(int row)
{
    m_answers.push_back([row](const QString& databasePath, const PickRequest& request) {
        try {
            const PickList list = loadPickList(databasePath, request.sql, request.params);
            if (row >= 0 && row < list.rowCount())
                return answerFromRow(list.rowTexts(row));
        } catch (const db::DbError&) {
        }
        return PickAnswer {};
    });
}

void PickScript::cancel()
{
    m_answers.push_back([](const QString&, const PickRequest&) { return PickAnswer {}; });
}

PickAnswer PickScript::answer(const QString& databasePath, const PickRequest& request)
{
    picks.push_back({ databasePath, request });
    if (m_answers.empty())
        return {};
    const auto next = std::move(m_answers.front());
    m_answers.pop_front();
    return next(databasePath, request);
}

} // namespace selection
