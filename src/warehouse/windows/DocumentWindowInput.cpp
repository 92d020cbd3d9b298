// What the document windows hand to their logic, and how they show what it refuses.

#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "warehouse/windows/DocumentWindow.h"

#include <QLineEdit>

namespace warehouse {

namespace {

    QString textOf(const std::vector<QLineEdit*>& array, size_t row)
    {
        return row < array.size() ? array[row]->text() : QString();
    }

} // namespace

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

QString DocumentWindow::showClaimedNumber(
    const QString& proposed, const DocumentInput& document, const ClaimedNumber& claimed)
{
    编号->setText(document.number);
    fields().DocSerial = document.serial;
    return renumberedNote(proposed, claimed);
}

void DocumentWindow::showPrices(const DocumentInput& document)
{
    for (int row = 0; row < rowCount(); ++row)
        单价[static_cast<size_t>(row)]->setText(document.lines[static_cast<size_t>(row)].price);
}

bool DocumentWindow::refused(const char* handler, const std::function<void()>& step)
{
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
    } catch (const platform::Refusal& refusal) {
        ui::showRefusal(refusal, this);
    } catch (const std::exception& failure) {
        ui::reportHandlerFailure(QString::fromUtf8(handler), failure, this);
    }
    return true;
}

} // namespace warehouse
