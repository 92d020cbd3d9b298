// What the document windows hand to their logic, and how they show what it refuses.

#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "warehouse/documents/ReopenDocument.h"
#include "warehouse/windows/DocumentWindow.h"

#include <QLineEdit>
#include <QPushButton>

namespace warehouse {

namespace {

    // A line column that the type's window does not have is an empty vector, so its value reads as
    // an empty string instead of an index past the end.
    QString textOf(const std::vector<QLineEdit*>& array, size_t row)
    {
        return row < array.size() ? array[row]->text() : QString();
    }

} // namespace

// One line is added for each row of boxes, blank rows included, so a line's index in the document
// is also its row in the window. showPrices relies on that to write prices back to the right
// boxes.
DocumentInput DocumentWindow::readDocument() const
{
    DocumentInput document;
    document.number = 编号->text();
    document.serial = fields().DocSerial;
    document.year = 年->text();
    document.month = 月->text();
    document.day = 日->text();
    document.warehouseName = 存放仓库->text();
    document.warehouseId = fields().DocWarehouseId;
    document.handlerName = 经办人->text();
    document.handlerId = fields().DocHandlerId;
    document.department = Text1->text();
    document.approver = 客户 ? 客户->text() : QString();
    for (int row = 0; row < rowCount(); ++row) {
        const auto r = static_cast<size_t>(row);
        document.lines.push_back({ 货物编号[r]->text(), textOf(申请数量, r), 数量[r]->text(), 单价[r]->text(),
            备注[r]->text(), textOf(供应商, r), fields().RowSupplierIds[r] });
    }
    document.storedRows = m_storedRows;
    return document;
}

// `document` is the one the storing step has worked on. Its number and serial go back into the box
// and the window field, so the next readDocument carries the stored pair and not the proposed one.
QString DocumentWindow::showClaimedNumber(
    const QString& proposed, const DocumentInput& document, const ClaimedNumber& claimed)
{
    编号->setText(document.number);
    fields().DocSerial = document.serial;
    return renumberedNote(proposed, claimed);
}

// The document needs at least rowCount() lines, which one from readDocument has.
void DocumentWindow::showPrices(const DocumentInput& document)
{
    for (int row = 0; row < rowCount(); ++row)
        单价[static_cast<size_t>(row)]->setText(document.lines[static_cast<size_t>(row)].price);
}

// The handlers are tried from top to bottom, so the special refusals stand before the general
// ones. With platform::Refusal first, a refused line would lose its focus and a changed record its
// reload.
bool DocumentWindow::refused(const char* handler, const std::function<void()>& step)
{
    // The reload waits until the first try has ended. An exception thrown inside a catch block is
    // not seen by the handlers beside it, so showStoredNow gets a try of its own.
    bool changed = false;
    try {
        step();
        return false;
    } catch (const LineRefusal& refusal) {
        ui::showRefusal(refusal, this);
        const auto r = static_cast<size_t>(refusal.row());
        switch (refusal.box()) {
        case LineBox::Requested:
            申请数量[r]->setFocus();
            break;
        case LineBox::Quantity:
            数量[r]->setFocus();
            break;
        case LineBox::Price:
            单价[r]->setFocus();
            break;
        case LineBox::Supplier:
            供应商[r]->setFocus();
            break;
        case LineBox::Goods:
        case LineBox::Warehouse:
        case LineBox::TargetWarehouse:
            // The one-step documents' boxes; these windows' logic names none of them.
            break;
        }
    } catch (const db::RecordChanged& refusal) {
        ui::showRefusal(refusal, this);
        changed = true;
    } catch (const platform::Refusal& refusal) {
        ui::showRefusal(refusal, this);
    } catch (const std::exception& failure) {
        ui::reportHandlerFailure(QString::fromUtf8(handler), failure, this);
    }
    if (changed) {
        try {
            showStoredNow();
        } catch (const std::exception& failure) {
            ui::reportHandlerFailure(QString::fromUtf8(handler), failure, this);
        }
    }
    return true;
}

// The number shown and the loaded rows tell storedDocumentNow which document and which of its
// lines to read again.
void DocumentWindow::showStoredNow()
{
    StoredDocument shown;
    shown.number = 编号->text();
    shown.rows = m_storedRows;
    StoredDocument now = storedDocumentNow(m_context.db(), *m_type, shown);
    if (now.lines.empty()) {
        // Every line is gone: the header stays as it was shown.
        now.warehouseName = 存放仓库->text();
        now.handlerName = 经办人->text();
        now.department = Text1->text();
        now.approver = 客户 ? 客户->text() : QString();
        now.year = 年->text();
        now.month = 月->text();
        now.day = 日->text();
    }
    for (const std::vector<QLineEdit*>* column :
        { &货物编号, &货名规格, &规格, &单位, &申请数量, &数量, &单价, &金额, &供应商, &备注 }) {
        for (QLineEdit* box : *column)
            box->clear();
    }
    // The line boxes were emptied first, so a row whose line is gone reads blank: with three lines
    // shown and two left, the third row stays empty.
    fillStored(now);
    publishButton->setEnabled(false);
    postButton->setEnabled(false);
    LockDocFields();
}

} // namespace warehouse
