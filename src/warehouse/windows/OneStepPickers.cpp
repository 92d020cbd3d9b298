// The pickers of the one-step document windows, as data.

#include "platform/ui/Dialogs.h"
#include "warehouse/documents/DocumentLists.h"
#include "warehouse/windows/OneStepWindow.h"

#include <QLineEdit>

namespace warehouse {

using selection::PickForm;

// The box is compared with the window's own boxes, line columns first, and a box without a picker
// gives nothing. The picker is built anew for each click, so its title and parameters carry the
// goods code that stands in the row at that moment.
std::optional<OneStepPicker> OneStepWindow::pickerFor(QLineEdit* box)
{
    const auto k = [](int row) { return static_cast<size_t>(row); };
    const DocumentTypeDefinition& type = *m_type;
    const WindowDesign& design = *type.window;
    // Goods leaving the stock are chosen from the stock view, goods coming in from all goods.
    if (const int row = lineRowOf(货物编号, box); row >= 0) {
        // A single result, the goods code, drives the whole row: it goes into the clicked box and
        // then looks up name, specification and unit for the same row. The row and the box are
        // captured by value because the function runs after this method has returned.
        return OneStepPicker { { box,
            { .sql = design.goodsFromStock ? lists::StockView : lists::AllGoods,
                .title = QString::fromUtf8(design.goodsPickTitle) },
            { { 1, [this, row, box](const QString& code) {
                   box->setText(code);
                   fillGoodsDetails(m_context.db(), code, 货名规格[static_cast<size_t>(row)],
                       规格[static_cast<size_t>(row)], 单位[static_cast<size_t>(row)]);
               } } } } };
    }
    // Per-row warehouses: goods leaving choose among the warehouses holding them, goods arriving
    // among all warehouses with the room left below the maximum.
    struct RowWarehouse {
        std::vector<QLineEdit*>* boxes;
        std::array<QString, Rows>* keys;
        bool holding;
        const char* title;
    };
    // Each entry joins a line column to the array that keeps its keys, so a chosen warehouse puts
    // its key and its name into the same row. For 行存放仓库 the type decides the list: the holding one
    // when its goods are taken from the line's warehouse, otherwise the one with limits.
    const RowWarehouse rowWarehouses[] = {
        { &原存放仓库, &SourceWarehouseIds, true, "请选择原存放仓库" },
        { &目标存放仓库, &TargetWarehouseIds, false, "请选择目标存放仓库" },
        { &行存放仓库, &WarehouseIds, type.oneStepSave->from == OneStepWarehouse::Line, "请选择存放仓库" },
    };
    for (const RowWarehouse& entry : rowWarehouses) {
        // A column this window does not have is empty and gives -1, so its entry is passed over.
        // The holding list takes the goods code twice as its parameters, the other list once.
        if (const int row = lineRowOf(*entry.boxes, box); row >= 0) {
            const QString goods = 货物编号[k(row)]->text();
            OneStepPicker picker {
                { box,
                    { .sql = entry.holding ? lists::WarehousesHolding : lists::WarehousesWithLimit,
                        .params = entry.holding ? QVariantList { goods, goods } : QVariantList { goods },
                        .title = QString::fromUtf8(entry.title),
                        .form = PickForm::Short },
                    { { 1, pickInto((*entry.keys)[k(row)]) }, { 2, pickInto(box) } } },
                row
            };
            return picker;
        }
    }
    if (box == 存放仓库) {
        // Only the first line's goods count, and without them nothing opens.
        const QString goods = 货物编号.front()->text();
        // The header's warehouse box lists the warehouses with their codes; the footer's without.
        const bool withCode = design.headerWarehouse;
        // The list with codes has the name as result 3, the plain one as result 2. The closing 0
        // and true make runPicker look at the first row's goods and stop without a message when
        // there are none.
        return OneStepPicker {
            { box,
                { .sql = withCode ? lists::WarehousesWithLimitAndCode : lists::WarehousesWithLimit,
                    .params = { goods },
                    .title = QStringLiteral("请选择货物编号：") + goods + QStringLiteral(" 存放仓库"),
                    .form = PickForm::Short },
                { { 1, pickInto(WarehouseId) }, { withCode ? 3 : 2, pickInto(box) } } },
            0, true
        };
    }
    if (box == 经办人) {
        OneStepPicker picker { { box,
            { .sql = lists::Handlers, .title = QStringLiteral("请选择经办人"), .form = PickForm::Short },
            { { 1, pickInto(HandlerId) } } } };
        // The department has a target only when the window has a box for it. The handler's key and
        // name are taken either way.
        if (Text1)
            picker.picker.targets.push_back({ 2, pickInto(Text1) });
        picker.picker.targets.push_back({ 3, pickInto(经办人) });
        return picker;
    }
    // The key of the receiving department is kept in SupplierId, where readDocument takes it from
    // as the receiver.
    if (m_receiverBox && box == m_receiverBox)
        return OneStepPicker { { box,
            { .sql = lists::Handlers, .title = QStringLiteral("请选择领取部门"), .form = PickForm::Short },
            { { 1, pickInto(SupplierId) }, { 2, pickInto(box) } } } };
    if (const int row = lineRowOf(行供应商, box); row >= 0)
        return OneStepPicker { { box,
            { .sql = lists::Suppliers, .title = QStringLiteral("请选择供应商"), .form = PickForm::Short },
            { { 1, pickInto(SupplierIds[k(row)]) }, { 2, pickInto(box) } } } };
    // Only the name is taken here. No key is kept for this box, and the document carries its text.
    if (box == 送料人)
        return OneStepPicker { { box, { .sql = lists::Handlers, .title = QStringLiteral("请选择送料人") },
            { { 3, pickInto(box) } } } };
    return std::nullopt;
}

void OneStepWindow::runPicker(const OneStepPicker& picker)
{
    // This check comes before the one for goods, so a locked document neither asks for goods nor
    // moves the focus.
    if (picker.picker.guard->isReadOnly())
        return;
    if (picker.goodsRow >= 0) {
        QLineEdit* goods = 货物编号[static_cast<size_t>(picker.goodsRow)];
        if (goods->text().isEmpty()) {
            if (picker.silentGuard)
                return;
            // Rows count from 0 in the code and from 1 for the user: goodsRow 2 is named as row 3.
            ui::message(QStringLiteral("请您先选择第 %1 行的货物编号!").arg(picker.goodsRow + 1), {}, ui::Icon::None,
                ui::Buttons::Ok, this);
            goods->setFocus();
            return;
        }
    }
    runDocPicker(picker.picker, m_context.databasePath(), this);
}

} // namespace warehouse
