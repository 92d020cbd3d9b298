// The requisition road of 新增出库单: publish for approval, post as goods-out.

#include "platform/ui/Dialogs.h"
#include "warehouse/documents/Requisition.h"
#include "warehouse/windows/ApprovalPrompt.h"
#include "warehouse/windows/DocumentWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace warehouse {

// Publishes in the order check, prompt, write. The user's rights go into both the check and the
// publishing, so a refusal can still come after the prompt has been answered.
void 新增出库单::PublishRequisition()
{
    const Requisition logic(m_context.db());
    RequisitionDocument document = readDocument();
    const bool reopened = PendingDocReopened;
    const bool stop = refused(
        QStringLiteral("PublishRequisition："), [&] { logic.checkPublish(document, reopened, m_context.rights); });
    // Prices are shown before the refusal is acted on, so they appear in either case.
    showPrices(document);
    if (stop)
        return;
    const PromptAnswer answer = askPrompt(publishRequisitionPrompt(), this);
    if (answer == PromptAnswer::None)
        return;
    // First grants the approval at once; another answer than None leaves it pending.
    const Approval approval = answer == PromptAnswer::First ? Approval::Granted : Approval::Pending;
    const QString proposed = document.number;
    ClaimedNumber claimed;
    if (refused(QStringLiteral("PublishRequisition："),
            [&] { claimed = logic.publish(document, approval, reopened, m_context.rights, documentToday()); }))
        return;
    // Taken over only after publishing succeeded; a refused attempt leaves the window's keys as
    // they were.
    fields().DocHandlerId = document.handlerId;
    fields().DocWarehouseId = document.warehouseId;
    const QString note = showClaimedNumber(proposed, document, claimed);
    // A new requisition is locked before the print question, so its printed picture shows the
    // locked boxes. A re-opened one is not locked here, though its publish button still goes off
    // below.
    if (!reopened)
        LockDocFields();
    if (ui::message(note + QStringLiteral("新增申请领料单发布成功！是否打印单据？"), {}, ui::Icon::Information,
            ui::Buttons::OkCancel, this)
        == ui::Answer::Ok)
        PrintDocumentWindow(this);
    publishButton->setEnabled(false);
}

// Posts under the user's rights, then writes department, serial and number back. A refusal returns
// before any of these change, with the post button left as it was.
void 新增出库单::PostRequisitionAsIssue()
{
    const Requisition logic(m_context.db());
    RequisitionDocument document = readDocument();
    PostedIssue issue;
    // One date serves both the posting and the goods-out form, so the two cannot differ around
    // midnight.
    const QDate today = documentToday();
    const bool stop = refused(
        QStringLiteral("PostRequisitionAsIssue："), [&] { issue = logic.post(document, m_context.rights, today); });
    showPrices(document);
    if (stop)
        return;
    Text1->setText(document.department);
    fields().DocSerial = issue.serial;
    fields().IssueDocNumber = issue.number;
    // The prompt is told whether rows were written: 0 rows gives false, 1 or more true. Its answer
    // decides only whether the window shows the goods-out form.
    if (askPrompt(postRequisitionPrompt(issue.rowsWritten > 0), this) == PromptAnswer::First) {
        showWrittenDocument(QStringLiteral("出  库  单"), issue.number, today);
    }
    postButton->setEnabled(false);
    LockDocFields();
}

} // namespace warehouse
