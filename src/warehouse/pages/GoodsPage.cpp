// The goods page 登记新货物 of the warehouse window: the goods and category grids, the entry boxes
// and their four buttons, the unit list and the import's read button.

#include "warehouse/pages/GoodsPage.h"

#include "platform/Geometry.h"
#include "platform/db/LoadedRow.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "warehouse/masterdata/Goods.h"
#include "warehouse/pages/HeaderSort.h"
#include "warehouse/pages/PageControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace warehouse {

namespace {

    const QColor Teal(0, 128, 128);

    // Both positions are in twips, like those of the boxes; the extra 2 is in pixels and is added
    // after the conversion, so a caption given the same top as a box sits slightly lower than the
    // box's upper edge.
    QLabel* addLabel(QWidget* page, const QString& text, int left, int top)
    {
        auto* label = new QLabel(text, page);
        platform::setForeColor(label, Teal);
        label->adjustSize();
        label->move(platform::twipsToPx(left), platform::twipsToPx(top) + 2);
        return label;
    }

    // Position and width are in twips, and the height is fixed at 300. The object names are
    // Chinese text in a plain char literal, so they have to be decoded as UTF-8.
    QLineEdit* addBox(QWidget* page, const char* name, int left, int top, int width)
    {
        auto* box = new QLineEdit(page);
        box->setObjectName(QString::fromUtf8(name));
        platform::setGeometryTwips(box, left, top, width, 300);
        return box;
    }

} // namespace

// The six import fields match the six boxes of importBoxes(). m_import is initialised before the
// body runs because the import frame built there takes a reference to it. The header sort is held
// by reference and must outlive the page. The grids get no rows here; RefreshGoodsPage() lists
// them.
GoodsPage::GoodsPage(const WarehouseContext& context, HeaderSort& headerSort, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_headerSort(headerSort)
    , m_import(std::vector<imports::ImportField>(6))
{
    setObjectName(QStringLiteral("GoodsPage"));
    paintPage(this);
    buildGoodsPage(this);
}

// Builds the controls first and wires them last: wireGoodsGrids() needs both grids and the
// category box, and the button connections need their buttons. Every position is in twips relative
// to the page.
void GoodsPage::buildGoodsPage(QWidget* page)
{
    auto* note = new QLabel(QStringLiteral("注：已登记过的货物点击相应的表格，可对其作相应的修改，货物编码不可改！"
                                           "设置安全库存（-1表示是,0表示否）(点击列头可排序)"),
        page);
    platform::setForeColor(note, Qt::red);
    platform::setGeometryTwips(note, 240, 60, 14400, 240);
    DataGrid2新货物 = new warehouse::EditableGrid(warehouse::goodsTable(), page);
    DataGrid2新货物->setObjectName(QStringLiteral("DataGrid2新货物"));
    platform::setGeometryTwips(DataGrid2新货物, 240, 330, 14500, 3795);

    DataGrid1新货物 = new warehouse::EditableGrid(warehouse::categoryTable(), page);
    DataGrid1新货物->setObjectName(QStringLiteral("DataGrid1新货物"));
    // The categories' grid 46 px shorter than first drawn, and what stands under it as much higher:
    // the column then ends 550 px down the page, where the page ends on a 1366x768 desktop with a
    // panel at an 11 pt desktop font.
    platform::setGeometryTwips(DataGrid1新货物, 240, 4380, 3700, 2310);
    auto* deleteNote = new QLabel(QStringLiteral("点击选中项后,按Delete键即可删除该记录."), page);
    platform::setForeColor(deleteNote, Qt::red);
    platform::setGeometryTwips(deleteNote, 240, 6730, 3700, 240);
    addLabel(page, QStringLiteral("类别名称:"), 240, 7050);
    类别名称 = addBox(page, "类别名称", 1200, 7050, 2700);
    addLabel(page, QStringLiteral("备注:"), 240, 7450);
    类别备注 = addBox(page, "类别备注", 1200, 7450, 2700);
    增加货物类别 = warehouse::addPageButton(page, "增加货物类别", QStringLiteral("增加类别"), 2400, 7870);

    // The category column ends at 240 + 3700 = 3940, so the goods entry starts just right of it.
    // buildGoodsImport() has its own `left` of the same value to put the letter boxes beside these
    // boxes; move both together.
    const int left = 4200;
    addLabel(page, QStringLiteral("货物编码:"), left, 4400);
    货物编号 = addBox(page, "货物编号", left + 1000, 4400, 1900);
    addLabel(page, QStringLiteral("货物类别:"), left + 3400, 4400);
    货物类别新货物 = addBox(page, "货物类别新货物", left + 4400, 4400, 2200);
    // The operator cannot type a category here, but setText still works on a read-only box: the
    // category grid's current row fills it, and so does an imported row. Storing a goods and
    // changing its category both read this text.
    货物类别新货物->setReadOnly(true);
    货物类别新货物->setFocusPolicy(Qt::NoFocus);
    货物类别新货物->setCursor(Qt::ArrowCursor);
    QFont bold = 货物类别新货物->font();
    bold.setBold(true);
    货物类别新货物->setFont(bold);
    addLabel(page, QStringLiteral("货物名称:"), left, 4800);
    货物名称新货物 = addBox(page, "货物名称新货物", left + 1000, 4800, 1900);
    addLabel(page, QStringLiteral("货物规格:"), left + 3400, 4800);
    货物规格新货物 = addBox(page, "货物规格新货物", left + 4400, 4800, 2200);
    addLabel(page, QStringLiteral("计量单位:"), left, 5200);
    计量单位 = addBox(page, "计量单位", left + 1000, 5200, 1900);
    addLabel(page, QStringLiteral("货物备注:"), left, 5600);
    备注 = new QPlainTextEdit(page);
    备注->setObjectName(QStringLiteral("备注"));
    platform::setGeometryTwips(备注, left + 1000, 5600, 5600, 700);

    XPCheck安全库存 = new QCheckBox(QStringLiteral("设置安全库存"), page);
    XPCheck安全库存->setObjectName(QStringLiteral("XPCheck安全库存"));
    platform::setGeometryTwips(XPCheck安全库存, left, 6400, 1800, 300);
    addLabel(page, QStringLiteral("最低限量(安全点):"), left + 1900, 6400);
    最低限量 = addBox(page, "最低限量", left + 3500, 6400, 1000);
    最低限量->setToolTip(QStringLiteral("当现剩余库存数量已到达安全点，或已到达安全点以下了，需要高级管理员才能出库"));
    addLabel(page, QStringLiteral("最高限量:"), left + 4700, 6400);
    最高限量 = addBox(page, "最高限量", left + 5600, 6400, 1000);
    addLabel(page, QStringLiteral("补货点:"), left + 1900, 6800);
    补货点 = addBox(page, "补货点", left + 3500, 6800, 1000);

    增加新货物新货物 = warehouse::addPageButton(page, "增加新货物新货物", QStringLiteral("增加新货物"), left, 7300);
    删除货物新货物 = warehouse::addPageButton(page, "删除货物新货物", QStringLiteral("删除货物"), left + 1700, 7300);
    更换类别 = warehouse::addPageButton(page, "更换类别", QStringLiteral("更换货物类别"), left + 3400, 7300);

    // Siblings stack in order of creation, so the list has to be made after the controls it opens
    // over: it reaches from 5500 to 7000, across the remarks box that begins at 5600 and the check
    // box at 6400.
    List_单位 = new QListWidget(page);
    List_单位->setObjectName(QStringLiteral("List_单位"));
    List_单位->addItems({ QStringLiteral("本"), QStringLiteral("把"), QStringLiteral("支"), QStringLiteral("套"),
        QStringLiteral("卷"), QStringLiteral("盒"), QStringLiteral("个"), QStringLiteral("张"), QStringLiteral("份"),
        QStringLiteral("袋"), QStringLiteral("只"), QStringLiteral("件"), QStringLiteral("双") });
    platform::setGeometryTwips(List_单位, left + 1000, 5500, 1200, 1500);
    List_单位->hide();
    // The list is clicked while the unit box keeps the focus, so leaving the box is what hides it.
    List_单位->setFocusPolicy(Qt::NoFocus);
    计量单位->installEventFilter(this);
    connect(List_单位, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        计量单位->setText(item->text());
        List_单位->hide();
        // The list is clicked while the unit box keeps the focus, so leaving the box is what hides it.
        List_单位->setFocusPolicy(Qt::NoFocus);
        计量单位->installEventFilter(this);
    });

    buildGoodsImport(page);

    connect(增加新货物新货物, &QPushButton::clicked, this, &GoodsPage::AddGoods);
    connect(删除货物新货物, &QPushButton::clicked, this, &GoodsPage::DeleteGoods);
    connect(更换类别, &QPushButton::clicked, this, &GoodsPage::ChangeGoodsCategory);
    connect(增加货物类别, &QPushButton::clicked, this, &GoodsPage::AddGoodsCategory);
    wireGoodsGrids();
}

// Gives each grid its store, delete and notification functions. A failure leaves them as an
// exception, which the grid shows. When the record was changed elsewhere, the grid is re-listed
// first and the same exception is then thrown on, so the operator sees both the current rows and
// the reason.
void GoodsPage::wireGoodsGrids()
{
    DataGrid2新货物->storeRow = [this](const QString& key, const QStringList& texts, const QStringList& listed) {
        // An empty key marks the new row, so a stored row skips this check. value(0) gives an
        // empty string even for an empty list, so a row without texts is refused too, before the
        // database is touched.
        if (key.isEmpty() && texts.value(0).isEmpty())
            throw warehouse::CellRefused(QStringLiteral("请填写货物编号!"));
        try {
            warehouse::storeRow(m_context.db(), warehouse::goodsTable(), key, texts, listed);
        } catch (const db::RecordChanged&) {
            // Another program changed or deleted the row: the grid shows the goods as they are now.
            reloadGoods();
            throw;
        }
    };
    DataGrid2新货物->deleteRow = [this](const QStringList& texts, const QStringList& listed) {
        try {
            // The goods is found by the code in column 0; the listed texts go along for the check
            // that the record is still as the grid showed it.
            warehouse::deleteGoods(m_context.db(), texts.value(0), listed);
        } catch (const db::RecordChanged&) {
            reloadGoods();
            throw;
        }
    };
    DataGrid2新货物->changed = [this](const QString& what) {
        // A store or a delete ends the waiting state that newGoodsRowPending() reports. Only a
        // delete re-lists the goods; after "增加" or "更新" the row stays where it is until the next
        // listing, even if the sort order would place it elsewhere.
        NewGoodsRowPending = false;
        if (what == QStringLiteral("删除"))
            reloadGoods();
    };
    DataGrid2新货物->headerClicked = [this](int position) { SortGoodsByHeader(position); };
    DataGrid2新货物->keyCellEdited = [this](int row) {
        // The new row takes the entry boxes' goods, the code box's text replacing what was typed.
        NewGoodsRowPending = true;
        // The model's signals are held back until the function returns, so writing these five
        // cells, the key cell among them, does not set off whatever listens to the model. The
        // columns run code, name, category, specification, unit, which differs from importBoxes(),
        // where the category comes before the name.
        const QSignalBlocker quiet(DataGrid2新货物->rows());
        warehouse::EditableGridModel* model = DataGrid2新货物->rows();
        model->setText(row, 0, 货物编号->text());
        model->setText(row, 1, 货物名称新货物->text());
        model->setText(row, 2, 货物类别新货物->text());
        model->setText(row, 3, 货物规格新货物->text());
        model->setText(row, 4, 计量单位->text());
    };

    // Follows the same course as the goods grid's function, with the category name as the key:
    // only a new row can be refused for an empty name, and a changed record re-lists the
    // categories before the exception goes on to the grid.
    DataGrid1新货物->storeRow = [this](const QString& key, const QStringList& texts, const QStringList& listed) {
        if (key.isEmpty() && texts.value(0).isEmpty())
            throw warehouse::CellRefused(QStringLiteral("请填写类别名称!"));
        try {
            warehouse::storeRow(m_context.db(), warehouse::categoryTable(), key, texts, listed);
        } catch (const db::RecordChanged&) {
            // Another program changed or deleted the category: the grid shows them as they are now.
            reloadCategories();
            throw;
        }
    };
    DataGrid1新货物->deleteRow = [this](const QStringList& texts, const QStringList& listed) {
        try {
            warehouse::deleteGoodsCategory(m_context.db(), texts.value(0), listed);
        } catch (const db::RecordChanged&) {
            reloadCategories();
            throw;
        }
    };
    DataGrid1新货物->changed = [this](const QString& what) {
        NewCategoryRowPending = false;
        if (what == QStringLiteral("删除"))
            reloadCategories();
    };
    DataGrid1新货物->keyCellEdited = [this](int) { NewCategoryRowPending = true; };
    // The category box always shows the category grid's current row and never writes back.
    connect(DataGrid1新货物->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) {
            const int row = current.row();
            warehouse::EditableGridModel* model = DataGrid1新货物->rows();
            // With three stored categories, rows 0 to 2 put their name into the box, while row 3
            // (the new row) and -1 (no current row) empty it.
            货物类别新货物->setText(
                row >= 0 && row < model->storedRowCount() ? model->rowTexts(row).value(0) : QString());
        });
}

// Re-lists the goods in the order last chosen by a header click, with the current cell and scroll
// position saved before the rows are replaced. The listing runs before setRows() is entered, so if
// it throws, the grid keeps its old rows and the caller gets the exception.
void GoodsPage::reloadGoods()
{
    const warehouse::GridViewState view = DataGrid2新货物->saveView();
    DataGrid2新货物->setRows(warehouse::listGoods(m_context.db(), m_goodsOrder));
    DataGrid2新货物->restoreView(view);
}

void GoodsPage::reloadCategories()
{
    const warehouse::GridViewState view = DataGrid1新货物->saveView();
    DataGrid1新货物->setRows(warehouse::listCategories(m_context.db()));
    DataGrid1新货物->restoreView(view);
    const int row = DataGrid1新货物->currentIndex().row();
    // The restored row may no longer be a stored one: if the last of four categories was deleted,
    // row 3 now lies past the three that remain. Moving to the first row gives the category box a
    // name again, provided a category is left.
    if (row < 0 || row >= DataGrid1新货物->rows()->storedRowCount())
        DataGrid1新货物->setCurrentIndex(DataGrid1新货物->rows()->index(0, 0));
}

// Starts the page afresh, where the reload functions keep the view. The first category becomes
// current, which feeds the category box, and the last goods is made current and scrolled to: of 12
// goods, row 11. With no goods at all, "1" is proposed as the first code; otherwise the code box
// is left alone.
void GoodsPage::RefreshGoodsPage()
{
    try {
        DataGrid1新货物->setRows(warehouse::listCategories(m_context.db()));
        DataGrid1新货物->setCurrentIndex(DataGrid1新货物->rows()->index(0, 0));
        DataGrid2新货物->setRows(warehouse::listGoods(m_context.db(), m_goodsOrder));
        const int stored = DataGrid2新货物->rows()->storedRowCount();
        if (stored > 0) {
            DataGrid2新货物->setCurrentIndex(DataGrid2新货物->rows()->index(stored - 1, 0));
            DataGrid2新货物->scrollTo(DataGrid2新货物->currentIndex());
        } else {
            货物编号->setText(QStringLiteral("1"));
        }
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("RefreshGoodsPage："), error, this);
    }
}

// Storing and re-listing have separate handlers. If storing fails, the failure is reported and the
// boxes keep their texts for another try; a failed re-listing does not hold back the success
// message, since the goods is already in the database.
void GoodsPage::AddGoods()
{
    try {
        // These values are matched by position, and nearly all are texts, so two swapped ones
        // would still compile. The reorder point comes before the lower and upper limits, unlike
        // their order on the page.
        warehouse::addGoods(m_context.db(),
            { 货物编号->text(), 货物名称新货物->text(), 货物类别新货物->text(), 货物规格新货物->text(),
                计量单位->text(), 补货点->text(), 最低限量->text(), 最高限量->text(), 备注->toPlainText(),
                XPCheck安全库存->isChecked() });
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("增加新货物新货物_Click："), error, this);
        return;
    }
    try {
        reloadGoods();
    } catch (const std::exception&) {
        // The goods is stored; the list shows it at the next re-read.
    }
    ui::message(QStringLiteral("保存成功"), QStringLiteral("操作报告提示"), ui::Icon::None, ui::Buttons::Ok, this);
    // Only these four are emptied. The category, remarks, limits and safety stock check box keep
    // their values and apply to the next goods as well unless changed.
    for (QLineEdit* box : { 货物编号, 货物名称新货物, 计量单位, 货物规格新货物 })
        box->clear();
}

// The success message and the emptied boxes come only after both the store and the re-listing have
// gone through; if either throws, the failure is reported and the typed texts stay.
void GoodsPage::AddGoodsCategory()
{
    try {
        warehouse::addGoodsCategory(m_context.db(), 类别名称->text(), 类别备注->text());
        reloadCategories();
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("增加货物类别_Click："), error, this);
        return;
    }
    ui::message(QStringLiteral("保存成功"), QString(), ui::Icon::None, ui::Buttons::Ok, this);
    类别名称->clear();
    类别备注->clear();
}

// Gives the goods grid's current row the category shown in the category box, which normally means
// the category grid's current row. It passes the stored key and the texts as listed, so edits
// still being typed in the row are not part of the change.
void GoodsPage::ChangeGoodsCategory()
{
    const int row = DataGrid2新货物->currentIndex().row();
    warehouse::EditableGridModel* model = DataGrid2新货物->rows();
    // -1 means there is no current row, and a row equal to the stored count is the new row, which
    // has no record yet; both are passed over without a message.
    if (row < 0 || row >= model->storedRowCount())
        return;
    try {
        warehouse::changeGoodsCategory(
            m_context.db(), model->storedKey(row), 货物类别新货物->text(), model->listedTexts(row));
        reloadGoods();
    } catch (const db::RecordChanged& changed) {
        // Another program changed or deleted the goods: the grid shows the goods as they are now.
        ui::showRefusal(changed, this);
        reloadGoods();
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("更换类别_Click："), error, this);
    }
}

// The button exists from buildGoodsImport() on, and OpenExcelWorkbook() enables it once a workbook
// and its sheet have been found.
void GoodsPage::windowLoaded() { But读取下一条->setEnabled(false); }

// Takes the same path as the Delete key in the grid, so the button and the key both end in the
// deleteRow function set by wireGoodsGrids().
void GoodsPage::DeleteGoods() { DataGrid2新货物->deleteCurrentRow(); }

void GoodsPage::SortGoodsByHeader(int position)
{
    try {
        // The order is set before sorting because both functions below read it, and it stays in
        // force for later re-listings. The direction is shared with the register page: if this
        // position was last ascending there, a click here makes it descending.
        m_goodsOrder = { position, m_headerSort.flip(position) };
        // The rows the grid holds are reordered where the engine's order allows it.
        DataGrid2新货物->sortRows(
            [&](warehouse::MasterRows& rows) {
                return warehouse::sortListedRows(m_context.db(), warehouse::goodsTable(), rows, m_goodsOrder);
            },
            [&] { return warehouse::listGoods(m_context.db(), m_goodsOrder); });
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("DataGrid2新货物_HeadClick："), error, this);
    }
}

// Only a mouse press opens the unit list, so reaching the box with the Tab key leaves it closed.
// The events are passed on to the base class after the list is shown or hidden, so the box still
// places its cursor and handles the loss of focus as usual.
bool GoodsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == 计量单位) {
        if (event->type() == QEvent::MouseButtonPress)
            List_单位->show();
        else if (event->type() == QEvent::FocusOut)
            List_单位->hide();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace warehouse
