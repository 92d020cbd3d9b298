/*
 * Answers row picks in queue order from the script whose constructor last set a shared static
 * pointer.
 */
#include "waybill/RowPick.h"

namespace waybill {

namespace {
    RowPickScript*& installed()
    {
        static RowPickScript* script = nullptr;
        return script;
    }
} // namespace

RowPickScript::RowPickScript() { installed() = this; }
// Scripts must not overlap in lifetime: this clears the pointer whichever script set it.
RowPickScript::~RowPickScript() { installed() = nullptr; }

std::optional<QStringList> pickRow(const QString& sql, const QString& title, QWidget*)
{
    RowPickScript* script = installed();
    if (!script)
        return std::nullopt;
    script->requests.push_back({ sql, title });
    if (script->answers.empty())
        return std::nullopt;
    QStringList texts = script->answers.front();
    script->answers.pop_front();
    // cancel() queues an empty list, so isEmpty() must be tested before first().
    if (texts.isEmpty() || texts.first().isEmpty())
        return std::nullopt;
    return texts;
}

} // namespace waybill
