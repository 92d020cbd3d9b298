// The write-off road of 新增报损单: publish for approval, post, print.

#include "platform/ui/Dialogs.h"
#include "warehouse/documents/WriteOff.h"
#include "warehouse/windows/ApprovalPrompt.h"
#include "warehouse/windows/DocumentWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace warehouse {

新增报损单::新增报损单(const WarehouseContext& context, QWidget* parent)
    : DocumentWindow(DocKind::WriteOff, context, parent)
{
    connect(publishButton, &QPushButton::clicked, this, &新增报损单::PublishWriteOff);
    connect(postButton, &QPushButton::clicked, this, &新增报损单::PostWriteOff);
}

// Runs check, prompt and write in that order, and takes keys and number into the window only once
// the write has succeeded.
void 新增报损单::PublishWriteOff()
{
    const WriteOff logic(m_context.db());
    DocumentInput document = readDocument();
    // Read once, so the check and the publishing work from the same answer.
    const bool reopened = PendingDocReopened;
    const bool stop = refused(QStringLiteral("PublishWriteOff："), [&] { logic.checkPublish(document, reopened); });
    showPrices(document);
    if (stop)
        return;
    const PromptAnswer answer = askPrompt(publishWriteOffPrompt(), this);
    if (answer == PromptAnswer::None)
        return;
    // Of the two answers left after None, First means granted and the other pending.
    const Approval approval = answer == PromptAnswer::First ? Approval::Granted : Approval::Pending;
    const QString proposed = document.number;
    ClaimedNumber claimed;
    if (refused(QStringLiteral("PublishWriteOff："),
            [&] { claimed = logic.publish(document, approval, reopened, documentToday()); }))
        return;
    fields().DocHandlerId = document.handlerId;
    fields().DocWarehouseId = document.warehouseId;
    // Returns a text that is put in front of the success message, so both are read in one box.
    const QString note = showClaimedNumber(proposed, document, claimed);
    // The print runs with quiet set: a printer failure brings up no message, and the window is
    // locked all the same.
    if (ui::message(note + QStringLiteral("新增申请报损单发布成功！是否打印单据？"), {}, ui::Icon::Information,
            ui::Buttons::OkCancel, this)
        == ui::Answer::Ok)
        PrintDocumentWindow(this, true);
    postButton->setEnabled(false);
    publishButton->setEnabled(false);
    LockDocFields();
}

// Posts the write-off straight from the boxes, without a prompt. The window closes only when every
// filled line was posted; otherwise it stays open and unlocked.
void 新增报损单::PostWriteOff()
{
    const WriteOff logic(m_context.db());
    DocumentInput document = readDocument();
    // Stays 0 when post is refused, because the assignment is then not reached.
    int posted = 0;
    const bool stop = refused(QStringLiteral("PostWriteOff："), [&] { posted = logic.post(document); });
    showPrices(document);
    // Success is said only of a write-off posted whole.
    const auto filled = std::count_if(
        document.lines.begin(), document.lines.end(), [](const DocumentLine& line) { return line.filled(); });
    // With 3 filled lines and 2 posted, this returns without the success message and leaves the
    // department box as it was.
    if (stop || posted != filled)
        return;
    Text1->setText(document.department);
    ui::message(QStringLiteral("报损单入账成功!"), QStringLiteral("新报损单窗口"), ui::Icon::Information,
        ui::Buttons::Ok, this);
    // Comes last because the message box above has this window as its parent; accept then ends the
    // dialog.
    accept();
}

} // namespace warehouse
