#pragma once

// The tests' stand-in for the message boxes and standard dialogs, installed through ui::setDialogs.

#include "platform/ui/Dialogs.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QDialog;

namespace testsupport {

// While one is installed (from its making to its end) no message box or standard dialog opens: each
// is recorded. Unqueued questions get the first button's answer; unqueued file and colour dialogs
// count as cancelled. The program's own modal dialogs run as usual unless `modal` is set: then each
// is handed to it (filled in, not shown) and its answer is the dialog's result.
class DialogScript final : public ui::Dialogs {
public:
    DialogScript();
    ~DialogScript() override;
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    void answer(ui::Answer a) { answers.push_back(a); }
    void fileName(const QString& name) { fileNames.push_back(name); }
    void color(std::optional<QColor> c) { colors.push_back(c); }
    void font(std::optional<QFont> f) { fonts.push_back(std::move(f)); }

    std::vector<ui::MessageRequest> messages;
    std::vector<QString> dialogCaptions;
    std::vector<ui::FileDialogRequest> fileDialogs;
    std::vector<QColor> colorStarts;
    std::deque<ui::Answer> answers;
    std::deque<QString> fileNames;
    std::deque<std::optional<QColor>> colors;
    std::deque<std::optional<QFont>> fonts;
    std::function<int(QDialog&)> modal;
    // Called as each message box would show, for a test to look at the windows behind it.
    std::function<void(const ui::MessageRequest&)> shown;

    // Texts of all messages so far, for quick assertions.
    QStringList texts() const;

    ui::Answer message(const ui::MessageRequest& message) override;
    QString openFileName(const ui::FileDialogRequest& dialog) override;
    QString saveFileName(const ui::FileDialogRequest& dialog) override;
    std::optional<QColor> chooseColor(const QString& title, const QColor& initial) override;
    std::optional<QFont> chooseFont(const QFont& initial) override;
    int execModal(QDialog& dialog) override;

private:
    QString nextFileName(const ui::FileDialogRequest& dialog);
};

} // namespace testsupport
