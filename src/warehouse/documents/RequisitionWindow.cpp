// The requisition road of 新增出库单: publish for approval, post as goods-out.

#include "platform/db/ModuleMain.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "warehouse/documents/ApprovalPrompt.h"
#include "warehouse/documents/DocumentWindow.h"
#include "warehouse/documents/Requisition.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace warehouse {

namespace {

    // Copies the boxes as typed, together with the keys held in fields(). Blank rows are copied
    // too, so an index into document.lines is also a window row; showPrices relies on this.
    RequisitionDocument readRequisition(const DocumentWindow& window)
    {
        RequisitionDocument document;
        document.number = window.编号->text();
        document.serial = window.fields().DocSerial;
        document.year = window.年->text();
        document.month = window.月->text();
        document.day = window.日->text();
        document.warehouseName = window.存放仓库->text();
        document.warehouseId = window.fields().DocWarehouseId;
        document.handlerName = window.经办人->text();
        document.handlerId = window.fields().DocHandlerId;
        document.department = window.Text1->text();
        document.approver = window.客户->text();
        for (int row = 0; row < window.rowCount(); ++row) {
            const auto r = static_cast<size_t>(row);
            document.lines.push_back({ window.货物编号[r]->text(), window.申请数量[r]->text(), window.数量[r]->text(),
                window.单价[r]->text(), window.备注[r]->text() });
        }
        return document;
    }

    // Empty prices read "0" in the window too, as the checks left them.
    void showPrices(DocumentWindow& window, const RequisitionDocument& document)
    {
        // Needs at least one document line per window row, as readRequisition builds them; a step
        // that dropped blank lines would make this read past the end.
        for (int row = 0; row < window.rowCount(); ++row)
            window.单价[static_cast<size_t>(row)]->setText(document.lines[static_cast<size_t>(row)].price);
    }

    // Shows a refusal, with the focus on the box to mend, or reports a failure; false when the step
    // went through.
    template <class Step>
    bool refused(DocumentWindow& window, const QString& handler, Step step)
    {
        // The handlers run from the narrowest type to the widest, because the first match wins: a
        // LineRefusal caught as a plain Refusal would be shown without the focus moving to its
        // box.
        try {
            step();
            return false;
        } catch (const LineRefusal& refusal) {
            ui::showRefusal(refusal, &window);
            const auto r = static_cast<size_t>(refusal.row());
            // A box that is neither Requested nor Quantity falls through to the price box, so a
            // new LineBox value needs its own branch here.
            QLineEdit* box = refusal.box() == LineBox::Requested ? window.申请数量[r]
                : refusal.box() == LineBox::Quantity             ? window.数量[r]
                                                                 : window.单价[r];
            box->setFocus();
        } catch (const platform::Refusal& refusal) {
            ui::showRefusal(refusal, &window);
        } catch (const std::exception& failure) {
            ui::reportHandlerFailure(handler, failure, &window);
        }
        return true;
    }

} // namespace

// Runs in two passes around the approval prompt: checkPublish first, so nobody is asked about a
// document that cannot be published, then publish with the answer. A refusal in either pass, or no
// answer, leaves the publish button as it was.
void 新增出库单::PublishRequisition()
{
    const Requisition logic(appDb());
    RequisitionDocument document = readRequisition(*this);
    const bool reopened = PendingDocReopened;
    const bool stop = refused(*this, QStringLiteral("PublishRequisition："),
        [&] { logic.checkPublish(document, reopened, CurrentUserRights); });
    // Comes before the stop test, so that prices the check had already filled in are shown even
    // when it then refused.
    showPrices(*this, document);
    if (stop)
        return;
    const PromptAnswer answer = askPrompt(publishRequisitionPrompt(), this);
    if (answer == PromptAnswer::None)
        return;
    // None has returned above, so an answer other than First publishes the requisition as pending.
    const Approval approval = answer == PromptAnswer::First ? Approval::Granted : Approval::Pending;
    if (refused(*this, QStringLiteral("PublishRequisition："),
            [&] { logic.publish(document, approval, reopened, CurrentUserRights); }))
        return;
    // The window takes over the document's keys only after publish went through; a refusal leaves
    // its fields unchanged.
    fields().DocHandlerId = document.handlerId;
    fields().DocWarehouseId = document.warehouseId;
    if (!reopened)
        LockDocFields();
    // The requisition is already stored here, so Cancel only skips the printing.
    if (ui::message(QStringLiteral("新增申请领料单发布成功！是否打印单据？"), {}, ui::Icon::Information, ui::Buttons::OkCancel,
            this)
        == ui::Answer::Ok)
        PrintDocumentWindow(this);
    publishButton->setEnabled(false);
}

// Posts first and asks afterwards: the answer decides only whether this window turns into the
// goods-out document, not whether the posting happens.
void 新增出库单::PostRequisitionAsIssue()
{
    const Requisition logic(appDb());
    RequisitionDocument document = readRequisition(*this);
    PostedIssue issue;
    // Read once, so the day passed to post and the day later shown in the date boxes agree even if
    // midnight passes while the prompt is open.
    const QDate today = documentToday();
    const bool stop = refused(*this, QStringLiteral("PostRequisitionAsIssue："),
        [&] { issue = logic.post(document, CurrentUserRights, today); });
    showPrices(*this, document);
    if (stop)
        return;
    Text1->setText(document.department);
    // Both are set whatever the answer; without First, the number box goes on showing the
    // requisition's number while IssueDocNumber holds the issue's.
    fields().DocSerial = issue.serial;
    fields().IssueDocNumber = issue.number;
    if (askPrompt(postRequisitionPrompt(issue.rowsWritten > 0), this) == PromptAnswer::First) {
        Label2->setText(QStringLiteral("出  库  单"));
        年->setText(QString::number(today.year()));
        月->setText(QString::number(today.month()));
        日->setText(QString::number(today.day()));
        编号->setText(issue.number);
        printButton->show();
        postButton->hide();
        publishButton->hide();
    }
    // Done for either answer, since the posting is complete and a second click would start another
    // one.
    postButton->setEnabled(false);
    LockDocFields();
}

} // namespace warehouse
