// The approval prompt: each caller's texts and buttons, the answer returned, its picture.
#include "warehouse/windows/ApprovalPrompt.h"
#include "support/AppFixture.h"
#include "warehouse/DocumentTypes.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Checks the approval prompt without a user: SetUp installs a handler for modal dialogs that
// records what the prompt shows in seen and then presses the button chosen in press. A test sets
// press, calls askPrompt with a setup and compares the recorded texts or the returned answer. The
// last test builds the window directly and saves its picture.
const warehouse::DocumentTypeDefinition& writeOff() { return warehouse::approvalType(warehouse::DocKind::WriteOff); }
const warehouse::DocumentTypeDefinition& requisition()
{
    return warehouse::approvalType(warehouse::DocKind::Requisition);
}
const warehouse::DocumentTypeDefinition& purchase()
{
    return warehouse::approvalType(warehouse::DocKind::PurchaseRequest);
}

class ApprovalPromptTest : public testsupport::AppFixture {
protected:
    // What the user saw: label 1, label 2, then each shown button's caption.
    QStringList seen;
    // The button the user presses: 0, 1, 2, or -1 for the close box.
    int press = -1;

    void SetUp() override
    {
        AppFixture::SetUp();
        dialogs.modal = [this](QDialog& dialog) {
            // The cast to a reference throws if another kind of dialog is opened, so a wrong
            // window cannot pass unnoticed.
            auto& prompt = dynamic_cast<Frm_信息提示&>(dialog);
            // The window title goes in front of the labels, so each expected list has six entries.
            seen = QStringList { prompt.windowTitle(), prompt.Label1->text(), prompt.Label2->text() };
            // Visibility is asked relative to the prompt, which works even if the prompt itself is
            // not on screen. A hidden button is recorded as "-", keeping the positions fixed.
            for (QPushButton* button : { prompt.XPBut批准, prompt.XPBut待批准, prompt.XPBut返回 })
                seen << (button->isVisibleTo(&prompt) ? button->text() : QStringLiteral("-"));
            if (press == 0)
                prompt.XPBut批准->click();
            else if (press == 1)
                prompt.XPBut待批准->click();
            else if (press == 2)
                prompt.XPBut返回->click();
            else
                prompt.reject();
            return prompt.result();
        };
    }
};

TEST_F(ApprovalPromptTest, EachCallerSetsItsTextsAndButtons)
{
    const QString balance = QStringLiteral(
        "如您想得到比较库存状况的话，请选择“计算A”系统将选择当期（或最近）的实盘完成时间--->>为期末时间；"
        "如选“计算B”系统将以您选择的期末时间！！");
    // An empty setup keeps the captions for 领料单. For a posted document the flag decides whether
    // the button that opens the next document is shown.
    const std::pair<PromptSetup, QStringList> cases[] = {
        { PromptSetup {}, { "信息提示", "", "", "批准领料单", "待批准", "-" } },
        { publishPrompt(writeOff()), { "信息提示", "货物申请报损，请批准！", "", "批准报损单", "待批准", "-" } },
        { publishPrompt(requisition()), { "信息提示", "新货物申请领料，请批准！", "", "批准领料单", "待批准", "-" } },
        { publishPrompt(purchase()), { "信息提示", "新货物申请请购，请批准！", "", "批准请购单", "待批准", "-" } },
        { postedPrompt(requisition(), true),
            { "信息提示", "该领料单所有申请货物已审核成功！", "", "打开出库单", "-", "返   回" } },
        { postedPrompt(requisition(), false),
            { "信息提示", "该领料单所有申请货物已审核成功！", "", "-", "-", "返   回" } },
        { postedPrompt(purchase(), true),
            { "信息提示", "该请购单所有申请货物已审核成功！", "", "打开入库单", "-", "返   回" } },
        { balanceSheetPrompt(), { "信息提示", "", balance, "计算A", "-", "计算B" } },
    };
    // press stays at -1 here, so each prompt is closed right after its texts are recorded.
    for (const auto& [setup, expected] : cases) {
        askPrompt(setup);
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(ApprovalPromptTest, TheAnswerIsReturned)
{
    struct Case {
        int press;
        PromptAnswer answer;
    };
    // The third button and closing the prompt both answer nothing.
    const Case cases[] = { { 0, PromptAnswer::First }, { 1, PromptAnswer::Second }, { 2, PromptAnswer::None },
        { -1, PromptAnswer::None } };
    for (const Case& c : cases) {
        press = c.press;
        // The third button is shown only by the posted prompt and the second only by the publish
        // prompt, so the setup follows the button to be pressed.
        const PromptSetup setup = c.press == 2 ? postedPrompt(requisition(), true) : publishPrompt(requisition());
        EXPECT_EQ(askPrompt(setup), c.answer) << c.press;
    }
}

TEST_F(ApprovalPromptTest, ScreenShowsThePublishQuestion)
{
    Frm_信息提示 prompt;
    prompt.Label1->setText(QStringLiteral("新货物申请领料，请批准！"));
    testsupport::saveScreen(&prompt, QStringLiteral("Frm_信息提示"));
    EXPECT_EQ(prompt.size(), QSize(398, 161));
}

} // namespace
