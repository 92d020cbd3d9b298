#pragma once

// The tests' stand-in for the selection dialog, installed through selection::setPicker.

#include "platform/select/Pick.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace testsupport {

struct RecordedPick {
    QString databasePath;
    selection::PickRequest request;
};

// While one is installed (from its making to its end) no selection dialog opens (unless
// openDialogs is set): each pick is recorded and gets the next queued answer; an unqueued pick
// counts as cancelled.
class PickScript final : public selection::Picker {
public:
    PickScript();
    ~PickScript() override;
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
    // DialogScript::modal can drive without showing it.
    bool openDialogs = false;

    selection::PickAnswer pick(
        const QString& databasePath, const selection::PickRequest& request, QWidget* parent) override;

private:
    std::deque<std::function<selection::PickAnswer(const QString&, const selection::PickRequest&)>> m_answers;
};

} // namespace testsupport
