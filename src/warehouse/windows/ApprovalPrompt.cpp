/*
 * Builds one small modal dialog and adapts it to several questions. A setup function turns a
 * document type, or the balance sheet's fixed wording, into a PromptSetup; askPrompt then copies
 * that onto a new dialog, runs it and reads the answer. Each button handler stores its answer
 * before closing the dialog, so the stored answer, not the dialog's result code, tells which
 * button was used.
 */
#include "warehouse/windows/ApprovalPrompt.h"

#include "platform/Geometry.h"
#include "platform/ui/Dialogs.h"
#include "warehouse/DocumentTypes.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

Frm_信息提示::Frm_信息提示(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("信息提示"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    platform::setDialogSizeTwips(this, 5970, 2415);
    // Fixes the size just set from twips, so the call must follow setDialogSizeTwips.
    setFixedSize(size());
    platform::setBackColor(this, platform::fromWinColor(platform::DefaultInputColor));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    platform::setGeometryTwips(Image1, 360, 480, 600, 600);
    auto label = [&](const char* name, int top, int height) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromUtf8(name));
        l->setWordWrap(true);
        platform::setGeometryTwips(l, 1200, top, 4575, height);
        return l;
    };
    // The two labels cover nearly the same area: Label1 runs from 600 to 1335 and Label2 from 360
    // to 1335. A setup should therefore fill only one of them; Label2 has room for the longer
    // text.
    Label1 = label("Label1", 600, 735);
    Label2 = label("Label2", 360, 975);
    auto button = [&](const char* name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromUtf8(name));
        platform::setGeometryTwips(b, left, 1680, 1695, 420);
        return b;
    };
    // XPBut待批准 spans 2760 to 4455 and XPBut返回 starts at 3600, so these two overlap and must not be
    // shown together. The setups below that show the third button switch the second off.
    XPBut批准 = button("XPBut批准", QStringLiteral("批准领料单"), 840);
    XPBut待批准 = button("XPBut待批准", QStringLiteral("待批准"), 2760);
    XPBut返回 = button("XPBut返回", QStringLiteral("返   回"), 3600);
    XPBut返回->hide();
    connect(XPBut批准, &QPushButton::clicked, this, &Frm_信息提示::XPBut批准_Click);
    connect(XPBut待批准, &QPushButton::clicked, this, &Frm_信息提示::XPBut待批准_Click);
    connect(XPBut返回, &QPushButton::clicked, this, &Frm_信息提示::XPBut返回_Click);
}

void Frm_信息提示::XPBut批准_Click()
{
    m_answer = PromptAnswer::First;
    accept();
}

void Frm_信息提示::XPBut待批准_Click()
{
    m_answer = PromptAnswer::Second;
    accept();
}

// Sets None explicitly, the same answer the close box leaves behind, so callers cannot tell the
// two apart.
void Frm_信息提示::XPBut返回_Click()
{
    m_answer = PromptAnswer::None;
    reject();
}

// Reads type.window without a check, so the type must have a window definition.
PromptSetup publishPrompt(const warehouse::DocumentTypeDefinition& type)
{
    PromptSetup setup;
    setup.label1 = QString::fromUtf8(type.window->promptText);
    setup.firstCaption = QStringLiteral("批准") + type.table();
    return setup;
}

// Reads type.approvalSave without a check, so only a type that has one may be passed. With
// `offerOpen` false the third button alone remains.
PromptSetup postedPrompt(const warehouse::DocumentTypeDefinition& type, bool offerOpen)
{
    PromptSetup setup;
    setup.label1 = QStringLiteral("该") + type.table() + QStringLiteral("所有申请货物已审核成功！");
    setup.firstCaption = QStringLiteral("打开") + QString::fromUtf8(type.approvalSave->postedAs);
    setup.showFirst = offerOpen;
    setup.showSecond = false;
    setup.showThird = true;
    return setup;
}

// 计算A answers First and 计算B answers None, as it sits on the third button; the caller must treat
// None as a real choice here.
PromptSetup balanceSheetPrompt()
{
    PromptSetup setup;
    setup.label2 = QStringLiteral(
        "如您想得到比较库存状况的话，请选择“计算A”系统将选择当期（或最近）的实盘完成时间--->>为期末时间；"
        "如选“计算B”系统将以您选择的期末时间！！");
    setup.firstCaption = QStringLiteral("计算A");
    setup.showSecond = false;
    setup.showThird = true;
    setup.thirdCaption = QStringLiteral("计算B");
    return setup;
}

PromptAnswer askPrompt(const PromptSetup& setup, QWidget* parent)
{
    // The prompt lives on the stack, so its answer is read after the modal loop ends and before
    // the dialog is destroyed.
    Frm_信息提示 prompt(ui::dialogOwner(parent));
    prompt.Label1->setText(setup.label1);
    prompt.Label2->setText(setup.label2);
    prompt.XPBut批准->setText(setup.firstCaption);
    prompt.XPBut批准->setVisible(setup.showFirst);
    prompt.XPBut待批准->setVisible(setup.showSecond);
    prompt.XPBut返回->setVisible(setup.showThird);
    prompt.XPBut返回->setText(setup.thirdCaption);
    ui::execModal(prompt);
    return prompt.answer();
}
