// The purchase-request road of 新增请购单: publish for approval, post as goods-in, print.

#include "platform/ui/Dialogs.h"
#include "warehouse/documents/PurchaseRequest.h"
#include "warehouse/windows/ApprovalPrompt.h"
#include "warehouse/windows/DocumentWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace warehouse {

新增请购单::新增请购单(const WarehouseContext& context, QWidget* parent)
    : DocumentWindow(DocKind::PurchaseRequest, context, parent)
{
    connect(publishButton, &QPushButton::clicked, this, &新增请购单::PublishPurchaseRequest);
    connect(postButton, &QPushButton::clicked, this, &新增请购单::PostPurchaseAsReceipt);
}

// Checks first, asks next, writes last. A refusal or an unanswered prompt returns before the
// window's keys and number are touched.
void 新增请购单::PublishPurchaseRequest()
{
    const PurchaseRequest logic(m_context.db());
    DocumentInput document = readDocument();
    const bool reopened = PendingDocReopened;
    const bool stop
        = refused(QStringLiteral("PublishPurchaseRequest："), [&] { logic.checkPublish(document, reopened); });
    // Stands before the return so that the document's prices are shown after a refusal too.
    showPrices(document);
    if (stop)
        return;
    const PromptAnswer answer = askPrompt(publishPurchasePrompt(), this);
    if (answer == PromptAnswer::None)
        return;
    // None has already returned, so whichever other answer is not First publishes the request as
    // pending.
    const Approval approval = answer == PromptAnswer::First ? Approval::Granted : Approval::Pending;
    // Kept from before publishing, because showClaimedNumber needs the number the window proposed
    // as well as the claimed one.
    const QString proposed = document.number;
    ClaimedNumber claimed;
    if (refused(QStringLiteral("PublishPurchaseRequest："),
            [&] { claimed = logic.publish(document, approval, reopened, documentToday()); }))
        return;
    fields().DocHandlerId = document.handlerId;
    fields().DocWarehouseId = document.warehouseId;
    const QString note = showClaimedNumber(proposed, document, claimed);
    if (ui::message(note + QStringLiteral("新增申请请购单发布成功！是否打印单据？"), {}, ui::Icon::Information,
            ui::Buttons::OkCancel, this)
        == ui::Answer::Ok)
        PrintDocumentWindow(this);
    // Locking follows the print question, so a printed picture shows the boxes as they were before
    // the lock.
    LockDocFields();
    publishButton->setEnabled(false);
    postButton->setEnabled(false);
}

// Posts the request as a goods-in document and copies the result back into the window: department,
// serial, number and the supplier key of each row.
void 新增请购单::PostPurchaseAsReceipt()
{
    const PurchaseRequest logic(m_context.db());
    DocumentInput document = readDocument();
    PostedReceipt receipt;
    // Read once, so the posting and the goods-in form shown afterwards carry the same date even if
    // midnight passes while the prompt is open.
    const QDate today = documentToday();
    const bool stop
        = refused(QStringLiteral("PostPurchaseAsReceipt："), [&] { receipt = logic.post(document, today); });
    showPrices(document);
    if (stop)
        return;
    Text1->setText(document.department);
    fields().DocSerial = receipt.serial;
    fields().ReceiptDocNumber = receipt.number;
    // Relies on document.lines and RowSupplierIds both having at least rowCount() entries.
    for (int row = 0; row < rowCount(); ++row)
        fields().RowSupplierIds[static_cast<size_t>(row)] = document.lines[static_cast<size_t>(row)].supplierId;
    // The prompt depends on whether any row was written. Only the first answer turns the window
    // into the goods-in form; the posting itself is already done.
    if (askPrompt(postPurchasePrompt(receipt.rowsWritten > 0), this) == PromptAnswer::First) {
        showWrittenDocument(QStringLiteral("入  库  单"), receipt.number, today);
        Label20->hide();
    }
    // Whatever the prompt's answer, posting is switched off and the boxes are locked.
    postButton->setEnabled(false);
    LockDocFields();
}

} // namespace warehouse
