#pragma once

// Every message box and standard dialog of the program goes through here, so tests can script
// them: a test installs a DialogScript that records each message (title, text, icon, buttons)
// and hands back the answer the test queued.

#include <QColor>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

class QWidget;

namespace ui {

enum class Icon { None, Information, Exclamation, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

// Shows a message box. An empty title shows the program's name, as a message without a title
// of its own does.
Answer message(const QString& text, const QString& title = {}, Icon icon = Icon::None,
    Buttons buttons = Buttons::Ok, QWidget* parent = nullptr);

// A file-open dialog; empty when cancelled. `filter` in Qt form ("Excel (*.xlsx *.xls)").
QString openFileName(QWidget* parent, const QString& caption, const QString& dir = {}, const QString& filter = {});
// A file-save dialog; empty when cancelled.
QString saveFileName(QWidget* parent, const QString& caption, const QString& dir = {}, const QString& filter = {});
// A colour dialog; nothing when cancelled.
std::optional<QColor> chooseColor(QWidget* parent, const QString& title, const QColor& initial = Qt::white);

struct RecordedMessage {
    QString text;
    QString title;
    Icon icon;
    Buttons buttons;
};

// The test stand-in. While one is installed no real dialog opens. Unqueued questions get the
// first button's answer; unqueued file and colour dialogs count as cancelled.
class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    void answer(Answer a) { answers.push_back(a); }
    void fileName(const QString& name) { fileNames.push_back(name); }
    void color(std::optional<QColor> c) { colors.push_back(c); }

    std::vector<RecordedMessage> messages;
    std::vector<QString> dialogCaptions;
    std::deque<Answer> answers;
    std::deque<QString> fileNames;
    std::deque<std::optional<QColor>> colors;

    // Texts of all messages so far, for quick assertions.
    QStringList texts() const;
};

} // namespace ui
