// The goods balance page of the warehouse window: the warehouse and goods choice, the period, and
// the sheet. The figures and the roll-forward are BalanceSheet; this file wires the page's controls.

#include "warehouse/pages/BalancePage.h"

#include "warehouse/pages/PageControls.h"
#include "warehouse/pages/WarehouseSelection.h"

#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "platform/ui/WaitCursor.h"
#include "report/FlexGrid.h"
#include "warehouse/stock/BalanceSheet.h"
#include "warehouse/stock/GridReport.h"
#include "warehouse/windows/ApprovalPrompt.h"
#include "warehouse/windows/PickFilterValue.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace warehouse {

namespace {

    // Shades the total rows (5, 11 and 12) and, for counted goods, the result rows 14 and 15.
    const QColor TotalColour(231, 235, 254);
    // Used for rows 13 to 15 of goods that have no count.
    const QColor GreyText(192, 192, 192);
    const QColor GreyHelp = platform::fromWinColor(8421504);

    // Position and width are in twips and the height is fixed at 255. The label belongs to
    // `parent`, which deletes it.
    QLabel* addLabel(QWidget* parent, const QString& text, int left, int top, int width)
    {
        auto* label = new QLabel(text, parent);
        platform::setGeometryTwips(label, left, top, width, 255);
        return label;
    }

    // Hands back the same pointer with its own type, so a control can be created, named and
    // assigned in one expression.
    template <class Widget> Widget* named(Widget* widget, const QString& name)
    {
        widget->setObjectName(name);
        return widget;
    }

    // An information message with a single OK button; ClearLastBalance also shows its result text
    // through it.
    void refuse(QWidget* parent, const QString& text)
    {
        ui::message(text, {}, ui::Icon::Information, ui::Buttons::Ok, parent);
    }

} // namespace

// All controls exist once the constructor ends. The larger database cache is not taken here but in
// showEvent, when the page is first seen.
BalancePage::BalancePage(const WarehouseContext& context, WarehouseSelection& selection, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_selection(selection)
{
    setObjectName(QStringLiteral("BalancePage"));
    paintPage(this);
    buildBalancePage(this);
}

// Everything sits at fixed twips positions inside one frame; only the frame itself follows the
// size of the page. The button signals are connected last, when the controls their slots read have
// been created.
void BalancePage::buildBalancePage(QWidget* page)
{
    // One frame in the input colour fills the page.
    const QColor paper = platform::fromWinColor(platform::DefaultInputColor);
    auto* frame = new QFrame(page);
    frame->setObjectName(QStringLiteral("XPFrame平衡表"));
    frame->setFont(platform::mappedFont(QStringLiteral("宋体"), 9));
    platform::setBackColor(frame, paper);
    auto* fill = new QVBoxLayout(page);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(frame);

    addLabel(frame, QStringLiteral("仓库名称："), 75, 240, 885);
    平衡表仓库名称 = named(new QLineEdit(frame), QStringLiteral("平衡表仓库名称"));
    platform::setGeometryTwips(平衡表仓库名称, 960, 240, 2515, 270);
    platform::setBoxBackColor(平衡表仓库名称, paper);
    for (int i = 0; i < 9; ++i) {
        // Boxes 1 to 5 run down the left column, 6 to 9 down the right one.
        const bool left = i < 5;
        // The right column starts again at the top: box 7 (i = 6) gets 600 + (6 - 5) * 360 = 960,
        // level with box 2. Captions count from 1 while object names and array positions count
        // from 0, so 物料7 is Text物料_6.
        const int top = 600 + (left ? i : i - 5) * 360;
        addLabel(frame, QStringLiteral("物料%1：").arg(i + 1), left ? 240 : 2640, top, 675);
        // A reference to the member slot, so the assignment below fills the array that the other
        // methods read.
        QLineEdit*& box = Text物料[size_t(i)];
        box = named(new QLineEdit(frame), QStringLiteral("Text物料_%1").arg(i));
        box->setToolTip(QStringLiteral("双击鼠标可选择货物名称,为空则不限制."));
        platform::setGeometryTwips(box, left ? 960 : 3360, top, left ? 1560 : 1680, 270);
        // The handlers keep this address for the life of the box, so BalanceGoodsCodes must not
        // move or change its size.
        QString* key = &BalanceGoodsCodes[size_t(i)];
        warehouse::dropKeyOnHandEdit(box, key);
        // `box` and `key` are captured by value, because the loop's own variables are gone when
        // the double click comes.
        warehouse::onDoubleClick(box, [this, box, key] {
            warehouse::PickFilterValue(m_context.databasePath(), warehouse::FilterPicker::BalanceGoods, box, key);
        });
    }
    XPCheckAll = named(new QCheckBox(QStringLiteral("全部物料"), frame), QStringLiteral("XPCheckAll"));
    platform::setGeometryTwips(XPCheckAll, 3360, 2160, 1095, 255);
    // Typing over the name drops the key, so a key that is present belongs to a picked warehouse.
    // This box opens its picker on a single click, the goods boxes on a double click.
    warehouse::dropKeyOnHandEdit(平衡表仓库名称, &BalanceWarehouseKey);
    warehouse::onClick(平衡表仓库名称, [this] { PickBalanceWarehouse(); });

    addLabel(frame, QStringLiteral("货物列的宽度："), 4800, 240, 1335);
    // The width stays a text here and goes to runBalanceSheet as typed; the number the grid uses
    // comes back in the outcome.
    Text_列宽度 = named(new QLineEdit(QStringLiteral("1300"), frame), QStringLiteral("Text_列宽度"));
    platform::setGeometryTwips(Text_列宽度, 6120, 240, 795, 270);
    platform::setBoxBackColor(Text_列宽度, paper);
    addLabel(frame, QStringLiteral("期初时间："), 5160, 600, 915);
    // The period offered at first runs from 1 January of the current year to today, both taken
    // from BalanceToday.
    DTPicker1 = named(new QDateEdit(QDate(BalanceToday().year(), 1, 1), frame), QStringLiteral("DTPicker1"));
    platform::setGeometryTwips(DTPicker1, 6120, 600, 1335, 255);
    addLabel(frame, QStringLiteral("期末时间："), 5160, 1080, 915);
    DTPicker2 = named(new QDateEdit(BalanceToday(), frame), QStringLiteral("DTPicker2"));
    platform::setGeometryTwips(DTPicker2, 6120, 1080, 1335, 255);
    for (QDateEdit* picker : { DTPicker1, DTPicker2 }) {
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker->setCalendarPopup(true);
    }
    // Captures by reference, which is sound only because the lambda is used within this method and
    // not kept.
    const auto button = [&](const QString& name, const QString& caption, int left, int top, int width) {
        auto* b = named(new QPushButton(caption, frame), name);
        platform::setGeometryTwips(b, left, top, width, 375);
        return b;
    };
    XPBut清除 = button(QStringLiteral("XPBut清除"), QStringLiteral("清除上次平衡结果"), 6000, 1560, 1575);
    Com平衡表 = button(QStringLiteral("Com平衡表"), QStringLiteral("计算平衡表"), 4560, 2040, 1335);
    // Despite its object name this button prints the sheet, as its caption says and as its
    // connection below shows.
    XPBut实盘运算 = button(QStringLiteral("XPBut实盘运算"), QStringLiteral("打印平衡表"), 6000, 2040, 1575);

    auto* help = new QGroupBox(QStringLiteral("提示说明："), frame);
    help->setObjectName(QStringLiteral("XPFrame17"));
    platform::setGeometryTwips(help, 7560, 0, 7575, 2535);
    platform::setForeColor(help, GreyHelp);
    // Must hold nine entries, the number the loop below reads. Entries 5 and 6 form one sentence,
    // and so do 7 and 8, which is why some end in the middle of a phrase.
    const char* lines[]
        = { "1、选择要平衡计算的仓库名--->>可“全部物料”、也可任选几件物料", "2、点击“计算平衡表”得到如下结果：",
              "2.1 期初数据：为上期仓库实盘值，若上期未实盘，则以上期系统计算现存量值代替",
              "2.2 系统计算现库存量 = 期初数量(原有库存) + 到XX时间为止流入 - 到XX时间为止流出",
              "XX时间：a.如实盘-->> 最近实盘时间；b.未实盘-->> 当前此时此刻",
              "2.3 实盘现库存量>>>其数值为用户本期在库盘点表中输入的实际盘点货物数值，若本期 ",
              "尚未库实盘，则显示“本期未盘库”，并不进行货物平衡和盘库状况计算",
              "2.4 若本期所选库已实盘，则输出货物平衡结果(以数值显示)和盘库状况结果(显示“盘 ",
              "盈”，“盘亏”和“盘平”三种状态)" };
    for (int i = 0; i < 9; ++i) {
        // Lines 1 to 3 start at the margin; the continuation lines below them are indented twice.
        const int indent = i < 3 ? 120 : i % 2 == 1 ? 360 : 720;
        // The last line starts at 360 + 8 * 240 = 2280 and is 255 high, so it ends at 2535,
        // exactly the height of the group box. A tenth line would be cut off.
        QLabel* line = addLabel(help, QString::fromUtf8(lines[i]), indent, 360 + i * 240, 7575 - indent - 60);
        line->setObjectName(QStringLiteral("Label75_%1").arg(i));
        platform::setForeColor(line, GreyHelp);
    }

    MSFGrid1平衡表 = named(new report::FlexGrid(frame), QStringLiteral("MSFGrid1平衡表"));
    // Ends 550 px down the page, where the page ends on a 1366x768 desktop with a panel at an 11 pt
    // desktop font: the window then fits the screen whole.
    platform::setGeometryTwips(MSFGrid1平衡表, 120, 2640, 14610, 5610);
    // A single empty cell until the first run; showBalancePlan sets the real size.
    MSFGrid1平衡表->setRows(1);
    MSFGrid1平衡表->setCols(1);
    // A goods heading is code and name in one line, often longer than the chosen column width: on
    // screen the column makes room for it, while the paper keeps the chosen width.
    MSFGrid1平衡表->setHeadingsWhole(true);
    connect(Com平衡表, &QPushButton::clicked, this, &BalancePage::ComputeBalanceSheet);
    connect(XPBut清除, &QPushButton::clicked, this, &BalancePage::ClearLastBalance);
    connect(XPBut实盘运算, &QPushButton::clicked, this, &BalancePage::PrintBalanceSheet);
}

void BalancePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show event can come again without a hide in between having cleared this; the cache object
    // already held is then kept.
    if (m_widePageCache)
        return;
    try {
        m_widePageCache.emplace(m_context.db());
    } catch (const db::DbError&) {
        // The sheet is the same without the larger cache, only slower on a large file.
    }
}

void BalancePage::hideEvent(QHideEvent* event)
{
    // Ends the larger cache as soon as the page is out of sight; the next show event takes it
    // anew, also when the last attempt failed.
    m_widePageCache.reset();
    QWidget::hideEvent(event);
}

void BalancePage::PickBalanceWarehouse()
{
    // Picked into a local first: when no key comes back, the page's key and the window's selection
    // both stay as they were.
    QString key;
    warehouse::PickFilterValue(
        m_context.databasePath(), warehouse::FilterPicker::BalanceWarehouse, 平衡表仓库名称, &key);
    if (key.isEmpty())
        return;
    // The page keeps its own key, so a later choice on another page never redirects this sheet;
    // the window's selection still hears of the choice.
    BalanceWarehouseKey = key;
    m_selection.set(key);
}

// Prints the grid as it stands, without computing it again. The warehouse name in the titles is
// read from the box at this moment.
void BalancePage::PrintBalanceSheet()
{
    warehouse::PrintGridReport(MSFGrid1平衡表,
        warehouse::balanceSheetTitles(window()->windowTitle(), 平衡表仓库名称->text()), this, BalanceToday());
}

// Collects the controls into a BalanceInput, lets runBalanceSheet do the work and shows its
// outcome. The grid is touched only after a run that did not throw, so a refusal or an error
// leaves the previous sheet on screen.
void BalancePage::ComputeBalanceSheet()
{
    BalanceInput input;
    input.columnWidth = Text_列宽度->text();
    // Both name and key are handed over, as a name typed by hand comes with an empty key.
    input.warehouseName = 平衡表仓库名称->text();
    input.warehouseKey = BalanceWarehouseKey;
    input.start = DTPicker1->date();
    input.end = DTPicker2->date();
    input.today = BalanceToday();
    input.allGoods = XPCheckAll->isChecked();
    // All nine boxes go along, empty ones included, each as its code and its shown text.
    for (size_t i = 0; i < Text物料.size(); ++i)
        input.boxes.push_back({ BalanceGoodsCodes[i], Text物料[i]->text() });
    // The hourglass runs from the answer to the end of the run, and is gone before any message.
    std::optional<ui::WaitCursor> wait;
    BalanceOutcome outcome;
    try {
        // The question about the mode is asked from inside the run, when runBalanceSheet calls
        // back. Any answer other than the first means EndDate. If the run ends before asking,
        // `wait` was never filled and the resets below do nothing.
        outcome = runBalanceSheet(m_context.db(), input, [&] {
            const BalanceMode mode = askPrompt(balanceSheetPrompt(), this) == PromptAnswer::First
                ? BalanceMode::CountDate
                : BalanceMode::EndDate;
            wait.emplace();
            return mode;
        });
    } catch (const platform::Refusal& refusal) {
        wait.reset();
        refuse(this, refusal.text());
        return;
    } catch (const std::exception& error) {
        // Other exceptions are reported under the handler's label, while a refusal above shows
        // just its own text.
        wait.reset();
        ui::reportHandlerFailure(QStringLiteral("Com平衡表_Click："), error, this);
        return;
    }
    wait.reset();
    // A run may end without a plan and without an exception. The grid is then cut down to its
    // heading cell if goods were chosen singly, and left alone if all goods were asked for.
    if (outcome.plan) {
        showBalancePlan(*outcome.plan, outcome.columnWidth);
    } else if (!input.allGoods) {
        report::FlexGrid* grid = MSFGrid1平衡表;
        grid->setRows(1);
        grid->setCols(1);
        grid->setTextMatrix(0, 0, QStringLiteral("单据类别"));
    }
}

// Lays the plan out with one column for each of the goods and 16 rows: the heading and the 15
// labels. A plan with three goods gives 16 rows by 4 columns. `width` applies to the goods columns
// only; the label column has its own.
void BalancePage::showBalancePlan(const BalancePlan& plan, int width)
{
    report::FlexGrid* grid = MSFGrid1平衡表;
    static const char* labels[] = { "期初数量", "入库单", "借入单", "调拔单(拨进)", "流入货物总量>>>", "出库单",
        "借出单", "调拔单(拨出)", "报损单", "退库单", "流出货物总量>>>", "系统计算现库存量", "实盘现库存量",
        "货物平衡结果>>>", "盘库状况结果>>>" };
    // Drawing stays off until the last line of the method, so a return added in between would have
    // to turn it on again.
    grid->setRedraw(false);
    // Shrinking first drops the texts and colours of the previous run.
    grid->setRows(1);
    grid->setCols(1);
    grid->setRows(16);
    grid->setCols(int(plan.columns.size()) + 1);
    grid->setFixedRows(1);
    grid->setFixedCols(1);
    grid->setTextMatrix(0, 0, QStringLiteral("单据类别"));
    grid->setColWidth(0, 1600);
    for (int row = 0; row < 16; ++row) {
        grid->setRowHeight(row, 330);
        if (row > 0) {
            // Row 0 is the heading, so labels are shifted by one: row 5 takes labels[4], the
            // inflow total.
            grid->setTextMatrix(row, 0, QString::fromUtf8(labels[row - 1]));
            grid->setCellBackColor(row, 0, QApplication::palette().color(QPalette::Base));
        }
    }
    for (int i = 0; i < int(plan.columns.size()); ++i) {
        const warehouse::BalanceColumn& c = plan.columns[size_t(i)];
        const int col = i + 1;
        grid->setColWidth(col, width);
        grid->setTextMatrix(0, col, QStringLiteral("(") + c.code + QStringLiteral(")") + c.name);
        grid->setCellAlignment(0, col, report::flexAlignCenterCenter);
        // Must keep the order of the first 12 labels, since figures[row - 1] is set beside
        // labels[row - 1]: position 4 is the inflow, 10 the outflow, 11 the computed stock.
        const platform::Decimal figures[] = { c.opening, c.receipts, c.borrowedIn, c.transferredIn, c.inflow, c.issued,
            c.lentOut, c.transferredOut, c.writtenOff, c.returned, c.outflow, c.computed };
        for (int row = 1; row <= 12; ++row) {
            grid->setTextMatrix(row, col, figures[row - 1].toString());
            grid->setCellAlignment(row, col, report::flexAlignCenterCenter);
        }
        for (int row : { 5, 11, 12 })
            grid->setCellBackColor(row, col, TotalColour);
        // Without a count there is nothing to compare: rows 14 and 15 stay empty and unshaded. The
        // `continue` also keeps the code below from reading a count that is not there.
        if (!c.counted) {
            grid->setTextMatrix(13, col, QStringLiteral("未实盘"));
            for (int row : { 13, 14, 15 })
                grid->setCellForeColor(row, col, GreyText);
            continue;
        }
        grid->setTextMatrix(13, col, c.counted->toString());
        grid->setTextMatrix(14, col, c.difference()->toString());
        // Whatever is neither Surplus nor Even is shown as 盘亏 in red, so a further verdict would
        // need its own case here.
        const bool surplus = c.verdict == warehouse::BalanceVerdict::Surplus;
        const bool even = c.verdict == warehouse::BalanceVerdict::Even;
        grid->setTextMatrix(15, col,
            surplus    ? QStringLiteral("盘盈")
                : even ? QStringLiteral("盘平")
                       : QStringLiteral("盘亏"));
        grid->setCellForeColor(15, col, surplus ? QColor(0, 0, 192) : even ? QColor(0, 0, 0) : QColor(192, 0, 0));
        for (int row = 13; row <= 15; ++row)
            grid->setCellAlignment(row, col, report::flexAlignCenterCenter);
        for (int row : { 14, 15 })
            grid->setCellBackColor(row, col, TotalColour);
    }
    grid->setRedraw(true);
}

void BalancePage::ClearLastBalance()
{
    bool keyed = false;
    // An empty key is no number, so `keyed` turns false for it as well.
    const qint64 warehouseId = BalanceWarehouseKey.toLongLong(&keyed);
    // A typed name has no key, so no other page's warehouse is ever reset from here.
    if (平衡表仓库名称->text().isEmpty() || !keyed) {
        refuse(this, QStringLiteral("请填写仓库名称"));
        return;
    }
    std::vector<QString> goods;
    for (int i = 0; i < 9; ++i) {
        // The text decides whether a box counts, but its stored goods code is what is passed on.
        if (!Text物料[size_t(i)]->text().isEmpty())
            goods.push_back(BalanceGoodsCodes[size_t(i)]);
    }
    const bool all = XPCheckAll->isChecked();
    // With no goods chosen and the check box off there is nothing to clear, and the method ends
    // without a message.
    if (!all && goods.empty())
        return;
    try {
        // clearLastBalance returns the text to show, which appears as an information message. The
        // sheet on screen is not changed by the clearing.
        refuse(this, warehouse::clearLastBalance(m_context.db(), warehouseId, goods, all));
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("XPBut清除_Click："), error, this);
    }
}

} // namespace warehouse
