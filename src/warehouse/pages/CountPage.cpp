// The stock-taking page of the warehouse window: the count sheet of one warehouse (or the totals over
// all warehouses), its cell editor, and saving and confirming the count. The lists and the writes are
// StockCount; this file wires the page's controls.

#include "warehouse/pages/CountPage.h"

#include "warehouse/pages/PageControls.h"
#include "warehouse/pages/WarehouseSelection.h"

#include "platform/Geometry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "platform/ui/WaitCursor.h"
#include "report/FlexGrid.h"
#include "warehouse/WarehouseStart.h"
#include "warehouse/pages/CellEditorKeys.h"
#include "warehouse/pages/StockListControls.h"
#include "warehouse/stock/GridReport.h"
#include "warehouse/stock/StockCount.h"
#include "warehouse/stock/StockService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <utility>

namespace warehouse {

namespace {

    // Marks the count cells of rows that have an opening row; showCountSheet applies it.
    const QColor CountCellColour(231, 235, 254);

    // Returns the widget with its own type, so that creating, naming and storing a control fit in
    // one expression.
    template <class Widget> Widget* named(Widget* widget, const char* name)
    {
        widget->setObjectName(QString::fromUtf8(name));
        return widget;
    }

    QLabel* addLabel(QWidget* parent, const QString& text, int left, int top, int width, int height = 255)
    {
        auto* label = new QLabel(text, parent);
        label->setWordWrap(true);
        platform::setGeometryTwips(label, left, top, width, height);
        return label;
    }

} // namespace

CountPage::CountPage(const WarehouseContext& context, WarehouseSelection& selection, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_selection(selection)
{
    setObjectName(QStringLiteral("CountPage"));
    paintPage(this);
    buildCountPage(this);
}

void CountPage::buildCountPage(QWidget* page)
{
    auto* query = new QGroupBox(page);
    platform::setGeometryTwips(query, 120, 60, 8600, 3000);
    using warehouse::FilterPicker;
    warehouse::addStockQueryControls(query,
        { { XPRadio盘点单个, "XPRadio盘点单个" }, { XPRadioButton3, "XPRadioButton3" }, { DataCombo2, "DataCombo2" },
            { 货物名称盘点, "货物名称盘点", FilterPicker::CountGoodsName },
            { 货物类别盘点, "货物类别盘点", FilterPicker::CountCategory },
            { 货物规格盘点, "货物规格盘点", FilterPicker::CountSpecification } },
        m_context.databasePath());

    addLabel(query, QStringLiteral("盘点人："), 120, 2040, 800);
    Text盘点人 = named(new QLineEdit(query), "Text盘点人");
    Text盘点人->setToolTip(QStringLiteral("双击鼠标可选择经办人姓名,为空则不限制."));
    platform::setGeometryTwips(Text盘点人, 900, 2000, 1500, 330);
    // The target is a reference to the member pointer, so the call both creates the button and
    // stores it for the connections below.
    auto button = [&](QPushButton*& target, const char* name, const QString& caption, int left, int top) {
        target = named(new QPushButton(caption, query), name);
        platform::setGeometryTwips(target, left, top, 1400, 400);
    };
    button(XPBut盘点查询, "XPBut盘点查询", QStringLiteral("执行查询 "), 2600, 1970);
    button(XPBut暂存数据, "XPBut暂存数据", QStringLiteral("暂存数据"), 4100, 1970);
    button(XPBut期初数设定, "XPBut期初数设定", QStringLiteral("确认实盘"), 5600, 1970);
    button(XPButton3, "XPButton3", QStringLiteral("打印输出"), 2600, 2480);
    button(XPButton5, "XPButton5", QStringLiteral("导出Excel文件"), 4100, 2480);

    auto* period = new QGroupBox(QStringLiteral("请设定仓库实盘周期"), page);
    platform::setGeometryTwips(period, 8820, 60, 2700, 3000);
    XPCheck盘库提醒 = named(new QCheckBox(QStringLiteral("盘库提醒"), period), "XPCheck盘库提醒");
    // The page starts with the reminder on and the monthly period chosen, which writeStockCount
    // turns into period index 0.
    XPCheck盘库提醒->setChecked(true);
    platform::setGeometryTwips(XPCheck盘库提醒, 120, 300, 2000, 300);
    const char* periods[] = { "每月一次", "每季一次", "半年一次", "每年一次", "不定期实盘" };
    // The position of a caption is the index that writeStockCount passes to countPeriod, so
    // reordering the captions changes which period is saved. The buttons stand 420 twips apart,
    // from 700 for the first to 2380 for the fifth.
    for (int i = 0; i < 5; ++i) {
        QRadioButton*& radio = XPRadio提醒[size_t(i)];
        radio = new QRadioButton(QString::fromUtf8(periods[i]), period);
        radio->setObjectName(QStringLiteral("XPRadio提醒_%1").arg(i));
        platform::setGeometryTwips(radio, 240, 700 + i * 420, 2000, 300);
    }
    XPRadio提醒[0]->setChecked(true);

    auto* help = new QGroupBox(page);
    platform::setGeometryTwips(help, 11620, 60, 3400, 3000);
    addLabel(help, QStringLiteral("1、按需要查询仓库，货物"), 120, 200, 3160);
    addLabel(help, QStringLiteral("2、在“实盘数量”栏输入实际盘    点数"), 120, 500, 3160, 480);
    addLabel(help, QStringLiteral("3、保存盘库信息"), 120, 1000, 3160);
    addLabel(help, QStringLiteral("4、一般在月底实盘库，点击“确     认保存”后，实盘值自动转存     为下期的期初值。"),
        120, 1300, 3160, 700);
    addLabel(help, QStringLiteral("盘点时间："), 120, 2100, 1000);
    Text提醒 = named(new QPlainTextEdit(help), "Text提醒");
    platform::setGeometryTwips(Text提醒, 1100, 2050, 2200, 850);

    MSFGrid2 = named(new report::FlexGrid(page), "MSFGrid2");
    // Ends 550 px down the page, where the page ends on a 1366x768 desktop with a panel at an 11 pt
    // desktop font: the window then fits the screen whole.
    platform::setGeometryTwips(MSFGrid2, 120, 3150, 14595, 5100);
    MSFGrid2->setFixedCols(0);
    MSFGrid2->setRows(1);
    // As a child of the viewport the editor can take the rectangle from visualRect unchanged.
    FillInText = named(new QLineEdit(MSFGrid2->viewport()), "FillInText");
    FillInText->setStyleSheet(QStringLiteral("background: white; color: black;"));
    FillInText->hide();
    // No focusLost is given, so leaving the editor runs the Esc action and the typed count is
    // dropped.
    warehouse::watchCellEditor(FillInText,
        { .enter = [this] { FillInText_Enter(); },
            .escape = [this] { FillInText_Cancel(); },
            .asking = &m_countEditorAsking });
    // Enter on the sheet opens the editor as a click does.
    warehouse::onEnterKey(MSFGrid2, [this] { MSFGrid2_Click(); });

    connect(XPBut盘点查询, &QPushButton::clicked, this, &CountPage::QueryStockCount);
    connect(XPBut暂存数据, &QPushButton::clicked, this, &CountPage::SaveStockCount);
    connect(XPBut期初数设定, &QPushButton::clicked, this, &CountPage::ConfirmStockCount);
    // The titles are worked out at the click, from the warehouse and mode chosen at that moment.
    // The two handlers copy this lambda because they outlive the function.
    const auto titles = [this] {
        return warehouse::countSheetTitles(
            window()->windowTitle(), DataCombo2->currentText(), XPRadio盘点单个->isChecked());
    };
    connect(XPButton3, &QPushButton::clicked, this,
        [this, titles] { warehouse::PrintGridReport(MSFGrid2, titles(), this); });
    connect(
        XPButton5, &QPushButton::clicked, this, [this, titles] { warehouse::ExportGridCsv(MSFGrid2, titles(), this); });
    // The clicked position is not passed on: MSFGrid2_Click asks the grid for its current cell,
    // which lets Enter share the same handler.
    connect(MSFGrid2, &report::FlexGrid::cellClicked, this, [this] { MSFGrid2_Click(); });
    warehouse::onClick(Text盘点人,
        [this] { warehouse::PickFilterValue(m_context.databasePath(), FilterPicker::Counter, Text盘点人); });
}

// An empty reminder leaves the text in the box as it is.
void CountPage::showReminder(const QString& reminder)
{
    if (!reminder.isEmpty())
        Text提醒->setPlainText(reminder);
}

// Sets both write buttons together. QueryStockCount sets them anew according to the mode, the
// rights and the filter, so this state lasts until the next successful query.
void CountPage::allowCountWrites(bool allowed)
{
    XPBut期初数设定->setEnabled(allowed);
    XPBut暂存数据->setEnabled(allowed);
}

void CountPage::refreshCountPage()
{
    warehouse::offerWarehouses(DataCombo2, warehouse::warehouseEntries(m_context.db()));
}

// Shows either the totals over all warehouses or the count sheet of the named one. A missing or
// unknown warehouse name ends with a message before anything about the current sheet is changed,
// apart from closing the editor.
void CountPage::QueryStockCount()
{
    // The editor remembers a row of the list that is about to be replaced.
    FillInText->hide();
    const warehouse::StockFilter filter {
        .name = 货物名称盘点->text(), .category = 货物类别盘点->text(), .specification = 货物规格盘点->text()
    };
    try {
        if (!XPRadio盘点单个->isChecked()) {
            // Totals cannot be counted against a single warehouse. Disabling both buttons also
            // locks the cells, because MSFGrid2_Click tests these buttons before it opens the
            // editor.
            XPBut暂存数据->setEnabled(false);
            XPBut期初数设定->setEnabled(false);
            warehouse::showList(MSFGrid2, warehouse::countTotalsList(m_context.db(), filter));
            return;
        }
        const QString name = DataCombo2->currentText();
        if (name.isEmpty()) {
            ui::message(warehouse::NoWarehouseNameText, {}, ui::Icon::None, ui::Buttons::Ok, this);
            return;
        }
        const std::optional<qint64> id
            = warehouse::warehouseIdByName(m_context.db(), name, warehouse::chosenWarehouse(DataCombo2));
        if (!id) {
            ui::message(warehouse::UnknownWarehouseText, warehouse::StockNoticeTitle, ui::Icon::Information,
                ui::Buttons::Ok, this);
            return;
        }
        m_selection.set(QString::number(*id));
        // These members describe the sheet being shown. Writing and refreshing rely on them and
        // not on the query controls, which the user may have changed since the query.
        m_countWarehouseId = *id;
        m_countWarehouseName = name;
        m_countFilter = filter;
        // A single filter is enough to make the sheet partial: with only a category entered this
        // is false, and the confirm button stays disabled even for a user with the right to edit.
        m_countWholeWarehouse = filter.name.isEmpty() && filter.category.isEmpty() && filter.specification.isEmpty();
        const bool advanced = warehouse::canEditRegisters(m_context.rights);
        XPBut暂存数据->setEnabled(advanced);
        XPBut期初数设定->setEnabled(advanced && m_countWholeWarehouse);
        showCountSheet();
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("XPBut盘点查询_Click："), error, this);
    }
}

// Reads the sheet for the remembered warehouse and filter. It serves the query and also the
// refresh after a db::RecordChanged, so it must not depend on the current state of the controls.
void CountPage::showCountSheet()
{
    warehouse::CountSheetList sheet = warehouse::countSheetList(m_context.db(), m_countWarehouseId, m_countFilter);
    warehouse::showList(MSFGrid2, sheet.list);
    for (int row = 0; row < int(sheet.hasOpeningRow.size()); ++row) {
        // The flags start at the first line, while grid row 0 is the heading, so flag 2 colours
        // grid row 3.
        if (sheet.hasOpeningRow[size_t(row)])
            MSFGrid2->setCellBackColor(row + 1, warehouse::CountColumn, CountCellColour);
    }
    // Replaced only after the list is on screen, so that an exception before this point leaves the
    // remembered counts untouched.
    m_loadedCounts = std::move(sheet.loaded);
}

void CountPage::MSFGrid2_Click()
{
    // With neither write button enabled a typed count could not be stored, so no editor opens.
    if (!XPBut暂存数据->isEnabled() && !XPBut期初数设定->isEnabled())
        return;
    const int row = MSFGrid2->row();
    // Besides the heading and the other columns this excludes the totals list, which has no count
    // columns.
    if (row < 1 || MSFGrid2->col() != warehouse::CountColumn || MSFGrid2->cols() <= warehouse::CounterColumn)
        return;
    FillInText->setGeometry(MSFGrid2->visualRect(MSFGrid2->currentIndex()));
    FillInText->setText(MSFGrid2->textMatrix(row, warehouse::CountColumn));
    // The row alone is remembered, since the editor works on the count column and no other.
    FillInText->setProperty("row", row);
    FillInText->show();
    FillInText->setFocus();
}

// Commits a count together with its date and counter. A missing counter or an invalid number
// brings a message and keeps the editor open.
void CountPage::FillInText_Enter()
{
    const auto ask = [this](const QString& text) {
        // The flag tells the event filter that the focus goes to the message box, which would
        // otherwise cancel the edit. The focus then returns to the editor so that typing can go
        // on.
        m_countEditorAsking = true;
        ui::message(text, {}, ui::Icon::Information, ui::Buttons::Ok, this);
        m_countEditorAsking = false;
        FillInText->setFocus();
    };
    // The name is written into the row beside the count, so it has to be there before any count is
    // accepted.
    if (Text盘点人->text().isEmpty()) {
        ask(QStringLiteral("请您选择盘点人！"));
        return;
    }
    // Counts are quantities like any other: no sign, no letters.
    if (!warehouse::plainQuantity(FillInText->text())) {
        FillInText->clear();
        ask(QStringLiteral("请输入有效数字！"));
        return;
    }
    const int row = FillInText->property("row").toInt();
    // The grid may have been refilled with fewer rows; a remembered row outside it is not written.
    if (row >= 1 && row < MSFGrid2->rows()) {
        MSFGrid2->setTextMatrix(row, warehouse::CountColumn, FillInText->text());
        MSFGrid2->setTextMatrix(row, warehouse::CountDateColumn, CountToday().toString(QStringLiteral("yyyy-MM-dd")));
        MSFGrid2->setTextMatrix(row, warehouse::CounterColumn, Text盘点人->text());
        // The current cell moves to the counter column, where MSFGrid2_Click opens no editor, so
        // pressing Enter once more does not reopen the cell just filled.
        MSFGrid2->setRow(row);
        MSFGrid2->setCol(warehouse::CounterColumn);
    }
    FillInText->hide();
    MSFGrid2->setFocus();
}

void CountPage::FillInText_Cancel()
{
    // This also serves as the focus-loss action, and with the editor already hidden the focus must
    // not be pulled to the grid.
    if (FillInText->isHidden())
        return;
    FillInText->hide();
    MSFGrid2->setFocus();
}

void CountPage::SaveStockCount() { writeStockCount(false); }

void CountPage::ConfirmStockCount() { writeStockCount(true); }

// Does the work of both write buttons: it gathers the sheet from the grid, checks it, asks if
// needed and then stores or confirms it. The steps up to the write are the same, so both report
// refusals and conflicts alike.
void CountPage::writeStockCount(bool confirm)
{
    // A count not yet committed with Enter is dropped; the cells of the grid are what gets
    // written.
    FillInText->hide();
    warehouse::CountSheet sheet;
    sheet.warehouseId = m_countWarehouseId;
    // The box must still name a warehouse; the closing message names the one the sheet was built for.
    sheet.warehouseName = DataCombo2->currentText().isEmpty() ? QString() : m_countWarehouseName;
    sheet.counter = Text盘点人->text();
    sheet.wholeWarehouse = m_countWholeWarehouse;
    // The loop stops at 4, so the last choice needs no test: 半年一次 gives index 2, and with none of
    // the first four checked the index is 4. With the reminder off the period keeps its default.
    if (XPCheck盘库提醒->isChecked()) {
        int index = 0;
        while (index < 4 && !XPRadio提醒[size_t(index)]->isChecked())
            ++index;
        sheet.period = warehouse::countPeriod(index);
    }
    // Only a one-warehouse sheet has the count columns.
    if (MSFGrid2->cols() > warehouse::CounterColumn) {
        // Row 0 is the heading. Each line carries column 0, the count, its date and the counter,
        // in that order.
        for (int row = 1; row < MSFGrid2->rows(); ++row) {
            sheet.lines.push_back({ MSFGrid2->textMatrix(row, 0), MSFGrid2->textMatrix(row, warehouse::CountColumn),
                MSFGrid2->textMatrix(row, warehouse::CountDateColumn),
                MSFGrid2->textMatrix(row, warehouse::CounterColumn) });
        }
    }
    // Names the button in failure reports, including a failure of the refresh further down.
    const QString label = confirm ? QStringLiteral("XPBut期初数设定_Click：") : QStringLiteral("XPBut暂存数据_Click：");
    try {
        // Runs before the question, so the user is not asked to confirm a sheet that the check
        // then refuses.
        warehouse::checkCountSheet(sheet);
        // The question belongs to confirming a whole warehouse; saving goes on without it. Any
        // answer other than Ok leaves before the write.
        if (confirm && m_countWholeWarehouse
            && ui::message(warehouse::confirmCountQuestion(), {}, ui::Icon::Information, ui::Buttons::OkCancel, this)
                != ui::Answer::Ok)
            return;
        QString done;
        {
            // The block ends the wait cursor before the closing message opens, which is why the
            // text is declared outside it.
            const ui::WaitCursor wait;
            done = confirm ? warehouse::confirmStockCount(m_context.db(), sheet, &m_loadedCounts)
                           : warehouse::saveStockCount(m_context.db(), sheet, &m_loadedCounts);
        }
        ui::message(done, {}, ui::Icon::Information, ui::Buttons::Ok, this);
    } catch (const db::RecordChanged& changed) {
        // Another program counted, changed or deleted what the sheet shows: it shows the rows as
        // they are now.
        ui::showRefusal(changed, this);
        // An exception thrown inside a handler is not caught by the handlers next to it, so the
        // refresh needs its own try.
        try {
            showCountSheet();
        } catch (const std::exception& error) {
            ui::reportHandlerFailure(label, error, this);
        }
    } catch (const platform::Refusal& refusal) {
        // A refusal brings its own text, title and icon, so it is shown as it stands, without the
        // button label.
        ui::message(refusal.text(), refusal.title(), refusal.icon(), ui::Buttons::Ok, this);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(label, error, this);
    }
}

} // namespace warehouse
