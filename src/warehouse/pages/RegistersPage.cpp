// The register page 基础数据维护 of the warehouse window: the register switch, the four entry
// frames and the four grids of warehouses, handlers, suppliers and projects.

#include "warehouse/pages/RegistersPage.h"

#include "platform/Geometry.h"
#include "platform/db/LoadedRow.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "warehouse/WarehouseStart.h"
#include "warehouse/pages/HeaderSort.h"
#include "warehouse/pages/PageControls.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace warehouse {

namespace {

    const QString GridHint
        = QStringLiteral("可将鼠标移到表格的左边*附近，指向某条记录--》点击选中项后,按Delete键即可删除该记录.");

    // The page's arrays, radio buttons and loops rely on the Register values running 0 to 3 as
    // warehouse, handler, supplier, project.
    size_t at(Register which) { return static_cast<size_t>(which); }

    // One entry box: its object name, its caption, and whether it is a QPlainTextEdit instead of a
    // QLineEdit. The names carry a register suffix where two registers have the same field, so
    // object names stay distinct.
    struct BoxSpec {
        const char* name;
        const char* label;
        bool multiLine = false;
    };

    // The entry boxes of each register in its grid's column order.
    const std::array<std::array<BoxSpec, 7>, 4>& boxSpecs()
    {
        // Row 0 is blank because the warehouse frame is built by hand; it keeps the row number
        // equal to the Register value. The order inside a row is also the order in which
        // AddRegisterEntry hands over the values, so moving a box here moves its value to another
        // column.
        static const std::array<std::array<BoxSpec, 7>, 4> specs = { {
            { { { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" } } },
            { { { "经办人编号", "经办人编码:" }, { "部门名称", "部门名称:" }, { "联系人", "经办人名:" },
                { "电话号码", "电话号码:" }, { "手机", "手机号码:" }, { "职务", "职务名称:" },
                { "备注经办人", "备注:", true } } },
            { { { "供应商编号", "供应商编码:" }, { "供应商名称", "供应商名称:" }, { "联系人供应商", "联系人姓名:" },
                { "电话号码供应商", "电话号码:" }, { "手机供应商", "手机号码:" }, { "地址", "地址:" },
                { "备注供应商", "备注:", true } } },
            { { { "新工程编号", "工程编码:" }, { "新工程名称", "新工程名称:" }, { "联系人新工程", "联系人姓名:" },
                { "电话号码新工程", "电话号码:" }, { "手机新工程", "手机号码:" }, { "地址新工程", "地址:" },
                { "备注新工程", "备注:", true } } },
        } };
        return specs;
    }

    QLabel* addLabel(QWidget* parent, const QString& text, int left, int top)
    {
        auto* label = new QLabel(text, parent);
        label->adjustSize();
        // The label sits 2 px lower than a box placed at the same top.
        label->move(platform::twipsToPx(left), platform::twipsToPx(top) + 2);
        return label;
    }

    QGroupBox* addFrame(QWidget* page, const QString& caption, int top)
    {
        auto* frame = new QGroupBox(caption, page);
        platform::setGeometryTwips(frame, 2400, top, 12300, 1080);
        return frame;
    }

} // namespace

// The context is kept as the page's own member, but the header sort is held by reference, so it
// must outlive the page.
RegistersPage::RegistersPage(const WarehouseContext& context, HeaderSort& headerSort, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_headerSort(headerSort)
{
    setObjectName(QStringLiteral("RegistersPage"));
    paintPage(this);
    buildRegistersPage(this);
}

void RegistersPage::buildRegistersPage(QWidget* page)
{
    const char* choices[] = { "登记新仓库", "登记经办人", "登记新供应商", "登记新工程" };
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(choices[i]), page);
        radio->setObjectName(QStringLiteral("XPRadioButton1_%1").arg(i));
        platform::setGeometryTwips(radio, 240, 300 + i * 500, 2000, 300);
        // The handler hangs on clicked, which setChecked does not emit. The first radio can
        // therefore be checked below while the grids and add buttons that the handler uses do not
        // exist yet.
        connect(radio, &QRadioButton::clicked, this, [this, i] { XPRadioButton1_Click(i); });
        XPRadioButton1[static_cast<size_t>(i)] = radio;
    }
    XPRadioButton1[0]->setChecked(true);

    QGroupBox* warehouseFrame = addFrame(page, QStringLiteral("登记新仓库"), 60);
    addLabel(warehouseFrame, QStringLiteral("仓库编码:"), 120, 300);
    新仓库编号 = new QLineEdit(warehouseFrame);
    新仓库编号->setObjectName(QStringLiteral("新仓库编号"));
    platform::setGeometryTwips(新仓库编号, 1000, 300, 1500, 300);
    addLabel(warehouseFrame, QStringLiteral("仓库名称:"), 2700, 300);
    仓库名称 = new QLineEdit(warehouseFrame);
    仓库名称->setObjectName(QStringLiteral("仓库名称"));
    platform::setGeometryTwips(仓库名称, 3600, 300, 1800, 300);
    addLabel(warehouseFrame, QStringLiteral("仓库地点:"), 5600, 300);
    仓库地点 = new QLineEdit(warehouseFrame);
    仓库地点->setObjectName(QStringLiteral("仓库地点"));
    platform::setGeometryTwips(仓库地点, 6500, 300, 2200, 300);
    addLabel(warehouseFrame, QStringLiteral("保管员:"), 120, 680);
    DataCombo1仓库 = new QComboBox(warehouseFrame);
    DataCombo1仓库->setObjectName(QStringLiteral("DataCombo1仓库"));
    DataCombo1仓库->setEditable(true);
    platform::setGeometryTwips(DataCombo1仓库, 1000, 680, 1500, 300);
    addLabel(warehouseFrame, QStringLiteral("备注:"), 2700, 680);
    备注仓库 = new QPlainTextEdit(warehouseFrame);
    备注仓库->setObjectName(QStringLiteral("备注仓库"));
    platform::setGeometryTwips(备注仓库, 3600, 660, 5100, 360);
    新增仓库仓库 = new QPushButton(QStringLiteral("新增仓库"), warehouseFrame);
    新增仓库仓库->setObjectName(QStringLiteral("新增仓库仓库"));
    platform::setGeometryTwips(新增仓库仓库, 9000, 280, 1300, 380);
    删除仓库仓库 = new QPushButton(QStringLiteral("删除仓库"), warehouseFrame);
    删除仓库仓库->setObjectName(QStringLiteral("删除仓库仓库"));
    platform::setGeometryTwips(删除仓库仓库, 10500, 280, 1300, 380);

    const char* captions[] = { "", "登记经办人", "登记新供应商", "登记新工程" };
    // Addresses of the button members, so that the loop can fill each one by its register number.
    // Entry 0 is null and is not reached, as the loop starts at 1.
    QPushButton** addButtons[] = { nullptr, &增加经办人, &增加供应商, &增加新工程 };
    const char* addNames[] = { "", "增加经办人", "增加供应商", "增加新工程" };
    for (int r = 1; r < 4; ++r) {
        // The frames follow the warehouse frame at steps of 1140 twips: the last, r = 3, starts at
        // 3480 and ends at 4560, just above the grids at 4700.
        QGroupBox* frame = addFrame(page, QString::fromUtf8(captions[r]), 60 + r * 1140);
        for (int c = 0; c < 7; ++c) {
            const BoxSpec& spec = boxSpecs()[static_cast<size_t>(r)][static_cast<size_t>(c)];
            // Four boxes in the first line, three in the second. Column 5, for example, gets left
            // 120 + 1 * 2900 = 3020 and top 680. The remarks box, column 6, starts at 5920 + 1000
            // = 6920 and ends at 10320, short of the add button at 10500.
            const int left = 120 + (c % 4) * 2900;
            const int top = c < 4 ? 300 : 680;
            addLabel(frame, QString::fromUtf8(spec.label), left, top);
            // The cast gives both branches of the conditional the common type QWidget*;
            // registerBoxes stores them as such and boxText finds the real kind again.
            QWidget* box = spec.multiLine ? static_cast<QWidget*>(new QPlainTextEdit(frame)) : new QLineEdit(frame);
            box->setObjectName(QString::fromUtf8(spec.name));
            platform::setGeometryTwips(box, left + 1000, spec.multiLine ? top - 20 : top, spec.multiLine ? 3400 : 1700,
                spec.multiLine ? 360 : 300);
            registerBoxes[static_cast<size_t>(r)][static_cast<size_t>(c)] = box;
        }
        // The button shows only an icon, so the tool tip carries its caption.
        auto* button = new QPushButton(frame);
        button->setObjectName(QString::fromUtf8(addNames[r]));
        button->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
        button->setToolTip(QString::fromUtf8(captions[r]));
        platform::setGeometryTwips(button, 10500, 640, 1300, 380);
        *addButtons[r] = button;
        connect(button, &QPushButton::clicked, this, [this, r] { AddRegisterEntry(static_cast<Register>(r)); });
    }

    const char* gridNames[] = { "DataGrid1仓库", "DataGrid1经办人", "DataGrid1供应商", "DataGrid1新工程" };
    for (int r = 0; r < 4; ++r) {
        // All four grids are laid over the same rectangle, so exactly one may be visible at a
        // time; showWarehouseRegister and XPRadioButton1_Click keep to that.
        auto* grid = new warehouse::EditableGrid(warehouse::registerTable(static_cast<Register>(r)), page);
        grid->setObjectName(QString::fromUtf8(gridNames[r]));
        grid->setToolTip(GridHint + QStringLiteral("(点击列头可排序)"));
        // 46 px shorter than first drawn, and the hint under them as much higher: the page then
        // ends 550 px down, where it ends on a 1366x768 desktop with a panel at an 11 pt desktop font.
        platform::setGeometryTwips(grid, 240, 4700, 14500, 2910);
        grid->setVisible(r == 0);
        registerGrids[static_cast<size_t>(r)] = grid;
        // Must follow the assignment above, as the wiring fetches the grid from registerGrids.
        wireRegisterGrid(static_cast<Register>(r));
    }
    // Second names for the same four grids, not further widgets.
    DataGrid1仓库 = registerGrids[0];
    DataGrid1经办人 = registerGrids[1];
    DataGrid1供应商 = registerGrids[2];
    DataGrid1新工程 = registerGrids[3];
    auto* hint = new QLabel(GridHint, page);
    hint->setObjectName(QStringLiteral("Label37"));
    platform::setForeColor(hint, Qt::red);
    QFont font = hint->font();
    font.setPointSizeF(10.5);
    hint->setFont(font);
    platform::setGeometryTwips(hint, 240, 7670, 14500, 300);

    connect(新增仓库仓库, &QPushButton::clicked, this, &RegistersPage::AddWarehouse);
    connect(删除仓库仓库, &QPushButton::clicked, this, &RegistersPage::DeleteWarehouse);
}

// Connects a grid's editing callbacks to the register's database functions. The callbacks capture
// the page and the register by value, and exceptions from storing or deleting are passed on to the
// grid instead of being reported here.
void RegistersPage::wireRegisterGrid(Register which)
{
    warehouse::EditableGrid* grid = registerGrids[at(which)];
    grid->storeRow = [this, which](const QString& key, const QStringList& texts, const QStringList& listed) {
        // Only a row without a key is refused for a missing number; a row that has a key goes on
        // to the store even when its first cell is empty. value(0) also yields an empty text for
        // an empty list, so no range check is needed.
        if (key.isEmpty() && texts.value(0).isEmpty())
            throw warehouse::CellRefused(QStringLiteral("请填写编号!"));
        try {
            warehouse::storeRow(m_context.db(), warehouse::registerTable(which), key, texts, listed);
        } catch (const db::RecordChanged&) {
            // Another program changed or deleted the row: the grid shows the register as it is now.
            RefreshRegister(which);
            // RefreshRegister reports its own failures and does not throw them, so the exception
            // rethrown here is still the RecordChanged that the store raised.
            throw;
        }
    };
    // The warehouse grid gets no delete callback here; warehouses are deleted by the button,
    // through DeleteWarehouse.
    if (which != Register::Warehouse) {
        grid->deleteRow = [this, which](const QStringList& texts, const QStringList& listed) {
            try {
                warehouse::deleteRegisterEntry(m_context.db(), which, texts, listed);
            } catch (const db::RecordChanged&) {
                // As when storing, the register is listed afresh before the exception goes on to
                // the grid.
                RefreshRegister(which);
                throw;
            }
        };
    }
    // Runs with the name of the change made. It ends the pending state, writes a log entry for the
    // handler register alone, and lists the register again only after a deletion.
    grid->changed = [this, which](const QString& what) {
        NewRegisterRowPending = false;
        if (which == Register::Handler)
            m_context.writeLog(what + QStringLiteral("客户"));
        if (what == QStringLiteral("删除"))
            RefreshRegister(which);
    };
    // One flag serves all four grids, and newRegisterRowPending reports it to the window. It stays
    // set until a grid's changed callback clears it.
    grid->keyCellEdited = [this](int) { NewRegisterRowPending = true; };
    grid->headerClicked = [this, which](int position) { SortRegisterByHeader(which, position); };
}

// Reads the register in its remembered sort order and puts the rows into its grid. A failure is
// reported here and not thrown, so callers simply carry on; if the query itself fails, setRows is
// not reached and the grid keeps its former rows.
void RegistersPage::RefreshRegister(Register which)
{
    try {
        warehouse::EditableGrid* grid = registerGrids[at(which)];
        grid->setRows(
            warehouse::listRows(m_context.db(), warehouse::registerTable(which), m_registerOrders[at(which)]));
        if (which == Register::Warehouse) {
            // Clearing the box drops the typed text and filling it selects the first keeper, so
            // the text is saved first and put back last. As the box is editable, a name that is
            // not in the list survives too.
            const QString typed = DataCombo1仓库->currentText();
            DataCombo1仓库->clear();
            DataCombo1仓库->addItems(warehouse::keeperNames(m_context.db()));
            DataCombo1仓库->setCurrentText(typed);
        }
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("RefreshRegister："), error, this);
    }
}

// Brings the page to the warehouse register without a click on its switch. The three other add
// buttons are switched off whatever the rights, since their registers are not shown.
void RegistersPage::showWarehouseRegister()
{
    RefreshRegister(Register::Warehouse);
    for (int i = 0; i < 4; ++i)
        registerGrids[static_cast<size_t>(i)]->setVisible(i == 0);
    const bool advanced = warehouse::canEditRegisters(m_context.rights);
    新增仓库仓库->setEnabled(advanced);
    删除仓库仓库->setEnabled(advanced);
    增加经办人->setEnabled(false);
    增加供应商->setEnabled(false);
    增加新工程->setEnabled(false);
    m_shownRegister = Register::Warehouse;
}

// The radio's index is the Register value, so index 2 lists the suppliers, shows the third grid
// and enables only 增加供应商, and that only if the rights allow editing registers. The list is read
// before the grids are switched.
void RegistersPage::XPRadioButton1_Click(int index)
{
    const auto which = static_cast<Register>(index);
    RefreshRegister(which);
    for (int i = 0; i < 4; ++i)
        registerGrids[static_cast<size_t>(i)]->setVisible(i == index);
    const bool advanced = warehouse::canEditRegisters(m_context.rights);
    新增仓库仓库->setEnabled(advanced && which == Register::Warehouse);
    删除仓库仓库->setEnabled(advanced && which == Register::Warehouse);
    增加经办人->setEnabled(advanced && which == Register::Handler);
    增加供应商->setEnabled(advanced && which == Register::Supplier);
    增加新工程->setEnabled(advanced && which == Register::Project);
    m_shownRegister = which;
}

void RegistersPage::SortRegisterByHeader(Register which, int position)
{
    // The order is stored per register, so later refreshes keep it. The direction comes from the
    // window's shared header sort, whose state the goods page changes as well.
    m_registerOrders[at(which)] = { position, m_headerSort.flip(position) };
    warehouse::EditableGrid* grid = registerGrids[at(which)];
    // The view is taken before the refresh replaces the rows and put back afterwards; the add and
    // delete methods do the same.
    const warehouse::GridViewState view = grid->saveView();
    RefreshRegister(which);
    grid->restoreView(view);
}

void RegistersPage::AddWarehouse()
{
    try {
        // The values go in the order number, name, place, keeper, remarks, which is not the order
        // in which the controls are declared.
        warehouse::addWarehouse(m_context.db(),
            { 新仓库编号->text(), 仓库名称->text(), 仓库地点->text(), DataCombo1仓库->currentText(),
                备注仓库->toPlainText() });
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("新增仓库仓库_Click："), error, this);
        // After a failure the grid is not read again and the typed values stay in the boxes for
        // another try.
        return;
    }
    const warehouse::GridViewState view = DataGrid1仓库->saveView();
    RefreshRegister(Register::Warehouse);
    DataGrid1仓库->restoreView(view);
}

void RegistersPage::DeleteWarehouse()
{
    const int row = DataGrid1仓库->currentIndex().row();
    warehouse::EditableGridModel* model = DataGrid1仓库->rows();
    // The row is -1 when no cell is current, and rows from storedRowCount on have no stored
    // record. With three stored rows, 0 to 2 can be deleted and row 3 is passed over.
    if (row < 0 || row >= model->storedRowCount())
        return;
    try {
        // The texts as listed go along with the key, and a RecordChanged from this call means that
        // the record no longer is what the grid shows.
        warehouse::deleteWarehouse(m_context.db(), model->storedKey(row).toLongLong(), model->listedTexts(row));
    } catch (const db::RecordChanged& changed) {
        // Another program changed or deleted the warehouse: the grid shows them as they are now.
        ui::showRefusal(changed, this);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("删除仓库仓库_Click："), error, this);
        return;
    }
    // Reached after a deletion and also after a RecordChanged, since both leave the grid out of
    // date; any other error has returned above.
    const warehouse::GridViewState view = DataGrid1仓库->saveView();
    RefreshRegister(Register::Warehouse);
    DataGrid1仓库->restoreView(view);
}

// Meant for the handler, supplier and project registers with columns 0 to 6. The warehouse row of
// registerBoxes holds null pointers, for which boxText gives an empty text.
QString RegistersPage::registerBoxText(Register which, int column) const
{
    return warehouse::boxText(registerBoxes[at(which)][static_cast<size_t>(column)]);
}

void RegistersPage::clearRegisterBoxes(Register which)
{
    for (QWidget* box : registerBoxes[at(which)])
        warehouse::clearBox(box);
}

// Shared by the three add buttons built in the loop: gathers the seven boxes, stores the entry,
// lists the register again and then confirms.
void RegistersPage::AddRegisterEntry(Register which)
{
    QStringList values;
    // The position in the list tells the store which column a value belongs to, so empty boxes are
    // passed as empty texts and not skipped.
    for (int c = 0; c < 7; ++c)
        values << registerBoxText(which, c);
    try {
        warehouse::addRegisterEntry(m_context.db(), which, values);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("AddRegisterEntry："), error, this);
        return;
    }
    warehouse::EditableGrid* grid = registerGrids[at(which)];
    const warehouse::GridViewState view = grid->saveView();
    RefreshRegister(which);
    grid->restoreView(view);
    ui::message(warehouse::addedText(which), warehouse::addedTitle(which), ui::Icon::None, ui::Buttons::Ok, this);
    // The boxes are emptied only once the entry is stored; a refused entry returns above with its
    // text intact.
    clearRegisterBoxes(which);
}

} // namespace warehouse
