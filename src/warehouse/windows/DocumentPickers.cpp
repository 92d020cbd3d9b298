// The pickers of the document windows, as data, and the line amount.

#include "platform/Decimal.h"
#include "warehouse/CheckAdo.h"
#include "warehouse/documents/DocumentLists.h"
#include "warehouse/windows/DocumentWindow.h"

#include <QLineEdit>
#include <algorithm>

namespace warehouse {

using selection::PickForm;

namespace {

    // Both people pickers, 经办人 and 客户, read this one list, so they offer the same rows and differ
    // only in which result columns they store.
    const QString& HandlerList = lists::Handlers;

} // namespace

// Tests the clicked box against the window's boxes in turn and returns the picker of the first
// match, or nullopt for a box that has none. Nothing is shown here: runDocPicker opens the list
// and applies the targets. Each target pairs a result number, counted from 1, with the setter that
// takes that result.
std::optional<DocPicker> DocumentWindow::pickerFor(QLineEdit* box)
{
    const auto k = [](int row) { return static_cast<size_t>(row); };
    if (box == 存放仓库) {
        const QString goods = 货物编号.front()->text();
        const QString title = QStringLiteral("请选择货物编号：") + goods + QStringLiteral(" 存放仓库");
        // A type bringing goods in shows each warehouse's room below the goods' maximum.
        const bool limitForm = m_type->approvalSave->incoming;
        // The incoming queries put 仓库编号 between the id and the name, so the name is result 3 there
        // and result 2 otherwise. A query changed below must keep these positions.
        DocPicker picker { 存放仓库, { .title = title, .form = PickForm::Short },
            { { 1, pickInto(m_fields->DocWarehouseId) }, { limitForm ? 3 : 2, pickInto(存放仓库) } } };
        if (goods.isEmpty()) {
            // Without goods in the first line every warehouse is offered.
            picker.request.sql = limitForm ? QStringLiteral("SELECT 编号 AS 序号, 仓库编号, 仓库名称 FROM 仓库")
                                           : QStringLiteral("SELECT 编号, 仓库名称 FROM 仓库");
        } else if (limitForm) {
            // Quantities are stored multiplied by 10000. A maximum of 500000 with 200000 in stock
            // is listed as 50 and 20, leaving (500000 - 200000) / 10000.0 = 30. A warehouse
            // without stock rows sums to NULL, which IFNULL counts as zero, so its whole maximum
            // is left.
            picker.request.sql = QStringLiteral(
                "SELECT 序号, 仓库编号, 仓库名称, 最高限量 / 10000.0 AS 最高限量, 库存量 / 10000.0 AS 库存量,"
                " (最高限量 - IFNULL(库存量, 0)) / 10000.0 AS 剩余限量 FROM (SELECT 仓库.编号 AS 序号, 仓库.仓库编号,"
                " 仓库.仓库名称, 货物信息.最高限量, (SELECT SUM(库存数量) FROM 库存状况 WHERE 仓库编号 = 仓库.编号"
                " AND 货物编号 = 货物信息.编号) AS 库存量 FROM 仓库, 货物信息 WHERE 货物信息.编号 = ?)");
            picker.request.params = { goods };
        } else {
            picker.request.sql = lists::WarehousesHolding;
            picker.request.params = { goods, goods };
        }
        return picker;
    }
    // One choice fills three places: the name box, Text1 and, from result 1, the id that is kept
    // in the fields and not shown.
    if (box == 经办人)
        return DocPicker { 经办人,
            { .sql = HandlerList, .title = QStringLiteral("请选择经办人"), .form = PickForm::Short },
            { { 2, pickInto(Text1) }, { 3, pickInto(经办人) }, { 1, pickInto(m_fields->DocHandlerId) } } };
    // Guarded by its own box: LockDocFields locks it with 经办人, and a re-opened pending document
    // leaves it alone open so that the approver can be named.
    if (客户 && box == 客户)
        return DocPicker { 客户,
            { .sql = HandlerList, .title = QStringLiteral("请选择经办人"), .form = PickForm::Short },
            { { 3, pickInto(客户) } } };
    // The goods code and its details must belong to the same line, so the setter captures the row
    // and fills that row's three boxes right after the code.
    if (const int row = lineRowOf(货物编号, box); row >= 0) {
        DocPicker picker { box, {}, { { 1, [this, row, box](const QString& code) {
                                           box->setText(code);
                                           fillGoodsDetails(m_context.db(), code, 货名规格[static_cast<size_t>(row)],
                                               规格[static_cast<size_t>(row)], 单位[static_cast<size_t>(row)]);
                                       } } } };
        picker.request.sql = m_type->window->goodsFromStock
            ? lists::StockView
            : QStringLiteral("SELECT 编号, 货物名称, 货物规格 FROM 货物信息");
        picker.request.title = QString::fromUtf8(m_type->window->goodsPickTitle);
        return picker;
    }
    if (const int row = lineRowOf(备注, box); row >= 0 && m_type->window->remarkPicksProject)
        return DocPicker { box,
            { .sql = QStringLiteral("SELECT 编号, 新工程名称 FROM 新工程"),
                .title = QStringLiteral("请选择新工程"),
                .form = PickForm::Short },
            { { 2, pickInto(box) } } };
    // The row's supplier id is kept beside the name box. In a design without this column the
    // vector is empty, lineRowOf gives -1 and the branch is passed over.
    if (const int row = lineRowOf(供应商, box); row >= 0)
        return DocPicker { box,
            { .sql = lists::Suppliers, .title = QStringLiteral("请选择供应商"), .form = PickForm::Short },
            { { 1, pickInto(m_fields->RowSupplierIds[k(row)]) }, { 2, pickInto(box) } } };
    return std::nullopt;
}

// Copies the goods' name, specification and unit into the three boxes. An unknown code changes
// nothing, and a null column leaves its own box as it was.
void fillGoodsDetails(
    db::Database& database, const QString& code, QLineEdit* name, QLineEdit* specification, QLineEdit* unit)
{
    const QueryRows rows = CheckAdo(database).select(
        QStringLiteral("SELECT 货物名称, 货物规格, 计量单位 FROM 货物信息 WHERE 编号 = ?"), { code });
    if (rows.isEmpty())
        return;
    QLineEdit* targets[] = { name, specification, unit };
    for (int c = 0; c < 3; ++c) {
        if (!rows.rows.front().at(c).isNull())
            targets[c]->setText(rows.rows.front().at(c).toString());
    }
}

void DocumentWindow::runPicker(const DocPicker& picker) { runDocPicker(picker, m_context.databasePath(), this); }

std::function<void(const QString&)> pickInto(QLineEdit* box)
{
    return [box](const QString& text) { box->setText(text); };
}

// Captures the field by reference, so the string must outlive the returned setter.
std::function<void(const QString&)> pickInto(QString& field)
{
    return [&field](const QString& text) { field = text; };
}

int lineRowOf(const std::vector<QLineEdit*>& column, QLineEdit* box)
{
    const auto found = std::find(column.begin(), column.end(), box);
    return found == column.end() ? -1 : static_cast<int>(found - column.begin());
}

// A read-only guard stops the picker before the list opens, which is how locking a box also locks
// its picker. A picker without a guard always opens.
void runDocPicker(const DocPicker& picker, const QString& databasePath, QWidget* parent)
{
    if (picker.guard && picker.guard->isReadOnly())
        return;
    const selection::PickAnswer answer = selection::pick(databasePath, picker.request, parent);
    // Result numbers start at 1 and the array at 0, hence the subtraction below; a target's number
    // must lie between 1 and 5.
    const QString* results[] = { &answer.result1, &answer.result2, &answer.result3, &answer.result4, &answer.result5 };
    // The goods picker takes nothing unless a code was chosen.
    for (const auto& [result, target] : picker.targets) {
        const QString& text = *results[result - 1];
        // An empty result skips only its own target, which then keeps its former value.
        if (!text.isEmpty())
            target(text);
    }
}

// Runs when the line's 金额 box is clicked. A locked box keeps its stored amount, and so does a line
// whose quantity or price is not a number.
void DocumentWindow::ComputeLineAmount(int row)
{
    const auto r = static_cast<size_t>(row);
    if (金额.at(r)->isReadOnly())
        return;
    if (const std::optional<QString> amount = lineAmountText(数量.at(r)->text(), 单价.at(r)->text()))
        金额[r]->setText(*amount);
}

// Multiplies in Decimal, not in binary floating point: a quantity of 3 at a price of 2.5 comes to
// 7.5. nullopt tells the caller to leave the amount alone.
std::optional<QString> lineAmountText(const QString& quantity, const QString& price)
{
    try {
        return (platform::Decimal::fromText(quantity) * platform::Decimal::fromText(price)).toString();
    } catch (const platform::DecimalError&) {
        // An empty box, no number or an overflow leaves the amount as it was.
        return std::nullopt;
    }
}

} // namespace warehouse
