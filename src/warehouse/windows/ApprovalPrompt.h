#pragma once

// The approval prompt "信息提示": a message and up to three buttons. The document windows ask it
// whether to store a document as approved or pending, and after a posting whether to open the new
// goods-out or goods-in document; the balance sheet asks it how to end the period.
//
// Every use makes a new prompt from its design state; the caller sets the texts and buttons it
// wants (a PromptSetup) and askPrompt() shows it modally and returns the answer.

#include <QDialog>

class QLabel;
class QPushButton;

// The answer: the first button, the second (待批准), or the third button and the close box.
enum class PromptAnswer { First, Second, None };

// No Q_OBJECT: moc cannot read the controls' Chinese names; connections use member pointers.
class Frm_信息提示 : public QDialog {
public:
    explicit Frm_信息提示(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Image1;
    QPushButton* XPBut批准;
    QPushButton* XPBut待批准;
    QPushButton* XPBut返回;

    void XPBut批准_Click();
    void XPBut待批准_Click();
    void XPBut返回_Click();

    PromptAnswer answer() const { return m_answer; }

private:
    PromptAnswer m_answer = PromptAnswer::None;
};

// What a caller sets before the prompt shows; unset members keep the design state.
struct PromptSetup {
    QString label1;
    QString label2;
    QString firstCaption = QStringLiteral("批准领料单");
    bool showFirst = true;
    bool showSecond = true;
    bool showThird = false;
    QString thirdCaption = QStringLiteral("返   回");
};

namespace warehouse {
struct DocumentTypeDefinition;
}

// The settings of each caller: publishing an approval document of `type`, and after posting it as
// the type it is posted as (`offerOpen` false when the posting wrote no row, so there is nothing
// to open).
PromptSetup publishPrompt(const warehouse::DocumentTypeDefinition& type);
PromptSetup postedPrompt(const warehouse::DocumentTypeDefinition& type, bool offerOpen);
PromptSetup balanceSheetPrompt();

// Makes a prompt with `setup`, shows it modally over `parent` and returns the answer: First,
// Second, or None for the third button and for closing.
PromptAnswer askPrompt(const PromptSetup& setup, QWidget* parent = nullptr);
