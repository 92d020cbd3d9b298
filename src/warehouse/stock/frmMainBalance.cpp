// The goods balance page of the warehouse window: the warehouse and goods choice, the period, and
// the sheet. The figures and the roll-forward are BalanceSheet; this file wires the page's controls.

#include "warehouse/frmMain.h"

#include "platform/Geometry.h"
#include "platform/db/ModuleMain.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "platform/ui/WaitCursor.h"
#include "report/FlexGrid.h"
#include "warehouse/documents/ApprovalPrompt.h"
#include "warehouse/stock/BalanceSheet.h"
#include "warehouse/stock/PickFilterValue.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// TotalColour shades the rows that sum up others, 5, 11 and 12, and the two result rows 14 and 15
// once goods have been counted. GreyText marks rows 13 to 15 of goods without a count.
const QColor TotalColour(231, 235, 254);
const QColor GreyText(192, 192, 192);

// Positions and width are in twips relative to `parent`, like the rest of the page; the height is
// fixed at 255, one line of text. The parent owns the label, so callers may drop the pointer.
QLabel* addLabel(QWidget* parent, const QString& text, int left, int top, int width)
{
    auto* label = new QLabel(text, parent);
    platform::setGeometryTwips(label, left, top, width, 255);
    return label;
}

// Returns the same pointer with its own type, so a control can be created, named and stored in its
// member in one expression. The object names match the members' names, except that the goods boxes
// carry their index, as in "Text物料_0".
template <class Widget> Widget* named(Widget* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Besides refusals, this box also shows the result text of ClearLastBalance. It only informs, so
// the caller has to return by itself after a refusal.
void refuse(QWidget* parent, const QString& text)
{
    ui::message(text, {}, ui::Icon::Information, ui::Buttons::Ok, parent);
}

} // namespace

// Builds the page in three parts: the choice group at the left, the help text at the right and the
// sheet below them. Each filter box is tied to a key member that a double-click pick fills, and
// ComputeBalanceSheet and ClearLastBalance later work from those keys rather than from the visible
// names. The two buttons are connected last, when all the controls their handlers read exist.
void frmMain::buildBalancePage(QWidget* page)
{
    auto* choice = new QGroupBox(page);
    platform::setGeometryTwips(choice, 120, 60, 9000, 2400);
    addLabel(choice, QStringLiteral("仓库名称："), 120, 240, 1000);
    平衡表仓库名称 = named(new QLineEdit(choice), QStringLiteral("平衡表仓库名称"));
    platform::setGeometryTwips(平衡表仓库名称, 1100, 200, 2000, 330);
    addLabel(choice, QStringLiteral("期初时间："), 3300, 240, 1000);
    // The period starts out as 1 January of the current year up to today, both taken from
    // BalanceToday() rather than from the system clock directly.
    DTPicker1 = named(new QDateEdit(QDate(BalanceToday().year(), 1, 1), choice), QStringLiteral("DTPicker1"));
    platform::setGeometryTwips(DTPicker1, 4300, 200, 1600, 330);
    addLabel(choice, QStringLiteral("期末时间："), 6100, 240, 1000);
    DTPicker2 = named(new QDateEdit(BalanceToday(), choice), QStringLiteral("DTPicker2"));
    platform::setGeometryTwips(DTPicker2, 7100, 200, 1600, 330);
    for (QDateEdit* picker : { DTPicker1, DTPicker2 }) {
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker->setCalendarPopup(true);
    }
    XPCheckAll = named(new QCheckBox(QStringLiteral("全部物料"), choice), QStringLiteral("XPCheckAll"));
    platform::setGeometryTwips(XPCheckAll, 120, 700, 1200, 300);
    // Nine goods boxes in three rows of three. For i = 4 the column is 1 and the row is 1, so left
    // is 120 + 2900 = 3020 and top is 1100 + 420 = 1520, with the box itself 700 further right at
    // 3720. The captions count from 1, the object names and arrays from 0.
    for (int i = 0; i < 9; ++i) {
        const int left = 120 + (i % 3) * 2900;
        const int top = 1100 + (i / 3) * 420;
        addLabel(choice, QStringLiteral("物料%1：").arg(i + 1), left, top + 40, 700);
        // A reference to the array slot, so the assignment below fills the member itself. The
        // lambda further down copies the pointer and not this reference, and so stays valid after
        // the loop turn ends.
        QLineEdit*& box = Text物料[size_t(i)];
        box = named(new QLineEdit(choice), QStringLiteral("Text物料_%1").arg(i));
        platform::setGeometryTwips(box, left + 700, top, 2000, 330);
        // The handlers keep this address for as long as the box lives, so BalanceGoodsCodes must
        // stay a fixed array whose elements never move.
        QString* key = &BalanceGoodsCodes[size_t(i)];
        warehouse::dropKeyOnHandEdit(box, key);
        warehouse::onDoubleClick(
            box, [this, box, key] { warehouse::PickFilterValue(warehouse::FilterPicker::BalanceGoods, box, key); });
    }
    warehouse::dropKeyOnHandEdit(平衡表仓库名称, &BalanceWarehouseKey);
    warehouse::onDoubleClick(平衡表仓库名称, [this] {
        warehouse::PickFilterValue(warehouse::FilterPicker::DocumentWarehouse, 平衡表仓库名称, &BalanceWarehouseKey);
    });
    addLabel(choice, QStringLiteral("货物列的宽度："), 1500, 740, 1400);
    Text_列宽度 = named(new QLineEdit(QStringLiteral("1300"), choice), QStringLiteral("Text_列宽度"));
    platform::setGeometryTwips(Text_列宽度, 2900, 700, 900, 330);
    Com平衡表 = named(new QPushButton(QStringLiteral("计算平衡表"), choice), QStringLiteral("Com平衡表"));
    platform::setGeometryTwips(Com平衡表, 4300, 660, 1600, 400);

    auto* help = new QGroupBox(QStringLiteral("提示说明："), page);
    platform::setGeometryTwips(help, 9240, 60, 5780, 2400);
    const char* lines[]
        = { "1、选择要平衡计算的仓库名--->>可“全部物料”、也可任选几件物料", "2、点击“计算平衡表”得到如下结果：",
              "2.1 期初数据：为上期仓库实盘值，若上期未实盘，则以上期系统计算现存量值代替",
              "2.2 系统计算现库存量 = 期初数量(原有库存) + 到XX时间为止流入 - 到XX时间为止流出",
              "XX时间：a.如实盘-->> 最近实盘时间；b.未实盘-->> 当前此时此刻",
              "2.3 实盘现库存量>>>其数值为用户本期在库盘点表中输入的实际盘点货物数值，若本期 ",
              "尚未库实盘，则显示“本期未盘库”，并不进行货物平衡和盘库状况计算",
              "2.4 若本期所选库已实盘，则输出货物平衡结果(以数值显示)和盘库状况结果(显示“盘 ",
              "盈”，“盘亏”和“盘平”三种状态)" };
    // The bound must equal the number of entries in `lines`. At 235 twips a line the last one
    // starts at 240 + 8 * 235 = 2120 and ends at 2375, just inside the group's height of 2400.
    for (int i = 0; i < 9; ++i)
        addLabel(help, QString::fromUtf8(lines[i]), 120, 240 + i * 235, 5560);

    MSFGrid1平衡表 = named(new report::FlexGrid(page), QStringLiteral("MSFGrid1平衡表"));
    platform::setGeometryTwips(MSFGrid1平衡表, 120, 2550, 14900, 6000);
    MSFGrid1平衡表->setRows(1);
    MSFGrid1平衡表->setCols(1);
    XPBut清除 = named(new QPushButton(QStringLiteral("清除上次平衡结果"), choice), QStringLiteral("XPBut清除"));
    platform::setGeometryTwips(XPBut清除, 6000, 660, 1700, 400);
    connect(Com平衡表, &QPushButton::clicked, this, &frmMain::ComputeBalanceSheet);
    connect(XPBut清除, &QPushButton::clicked, this, &frmMain::ClearLastBalance);
}

// Works in stages, each of which can end the run: check the inputs, collect the goods, ask how the
// period ends, compute and store, then draw. The sheet is filled only after the writes have
// succeeded, so after a refusal or a failure the previous sheet is still on screen.
void frmMain::ComputeBalanceSheet()
{
    // Read once, so that the input check and the request use the same day even when midnight
    // passes in between.
    const QDate today = BalanceToday();
    try {
        warehouse::checkBalanceInputs(
            Text_列宽度->text(), 平衡表仓库名称->text(), DTPicker1->date(), DTPicker2->date(), today);
    } catch (const platform::Refusal& refusal) {
        refuse(this, refusal.text());
        return;
    }
    // A typed name has no key: the sheet is only ever computed for a warehouse chosen here.
    bool keyed = false;
    // An empty key fails the conversion just as a non-numeric one does, so `keyed` covers both
    // cases.
    const qint64 warehouseId = BalanceWarehouseKey.toLongLong(&keyed);
    if (!keyed) {
        refuse(this, QStringLiteral("请填写仓库名称"));
        return;
    }
    warehouse::BalanceRequest request;
    request.warehouseId = warehouseId;
    request.start = DTPicker1->date();
    request.end = DTPicker2->date();
    request.today = today;
    try {
        // With all goods ticked the nine boxes are not read at all, so leftover text in them
        // neither narrows the sheet nor causes a refusal.
        if (XPCheckAll->isChecked()) {
            request.goods = warehouse::allBalanceGoods(appDb());
        } else {
            for (int i = 0; i < 9; ++i) {
                const QString text = Text物料[size_t(i)]->text();
                const QString& code = BalanceGoodsCodes[size_t(i)];
                if (text.isEmpty())
                    continue;
                // Text without a code means the goods were typed and not picked. The whole run
                // stops here instead of skipping the box, so the sheet never silently lacks goods
                // the user entered.
                if (code.isEmpty()) {
                    refuse(this, QStringLiteral("物料%1：请双击选择物料！").arg(i + 1));
                    return;
                }
                // Goods picked in two boxes get one column, at the place of the first. Codes are
                // compared without regard to case, so "ab1" and "AB1" count as the same goods.
                const bool shown = std::any_of(request.goods.begin(), request.goods.end(),
                    [&](const warehouse::BalanceGoods& g) { return g.code.compare(code, Qt::CaseInsensitive) == 0; });
                if (!shown)
                    request.goods.push_back({ code, text });
            }
        }
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Com平衡表_Click："), error, this);
        return;
    }
    // toInt() would give 0 for text that is no number; this relies on checkBalanceInputs having
    // been given the same text above.
    const int width = Text_列宽度->text().trimmed().toInt();
    report::FlexGrid* grid = MSFGrid1平衡表;
    if (request.goods.empty()) {
        // With no goods chosen, the sheet shrinks to its single heading cell. When all goods are
        // ticked but none are found, the sheet is left as it stands.
        if (!XPCheckAll->isChecked()) {
            grid->setRows(1);
            grid->setCols(1);
            grid->setTextMatrix(0, 0, QStringLiteral("单据类别"));
        }
        return;
    }
    // Everything but the first button means EndDate: 计算B is the prompt's third button, which
    // answers None, and so does closing the prompt. The question comes after the goods check, so
    // it is not asked for an empty request.
    request.mode = askPrompt(balanceSheetPrompt(), this) == PromptAnswer::First ? warehouse::BalanceMode::CountDate
                                                                                : warehouse::BalanceMode::EndDate;

    // Declared outside the try block because the drawing below still needs it.
    warehouse::BalancePlan plan;
    try {
        // The hourglass goes with the scope, before any message.
        const ui::WaitCursor wait;
        plan = warehouse::computeBalance(appDb(), request);
        // The writes come from the finished plan, so a failure while computing stores nothing.
        warehouse::applyBalanceWrites(appDb(), warehouseId, plan.writes);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Com平衡表_Click："), error, this);
        return;
    }
    // One label for each of the rows 1 to 15, so row r shows labels[r - 1]. The order must match
    // `figures` below and the fixed row numbers used for colours and results.
    static const char* labels[] = { "期初数量", "入库单", "借入单", "调拔单(拨进)", "流入货物总量>>>", "出库单",
        "借出单", "调拔单(拨出)", "报损单", "退库单", "流出货物总量>>>", "系统计算现库存量", "实盘现库存量",
        "货物平衡结果>>>", "盘库状况结果>>>" };
    // Nothing between here and the closing setRedraw(true) may return early, or the grid would
    // stay with redrawing switched off.
    grid->setRedraw(false);
    grid->setRows(16);
    // One column per goods, plus column 0 for the row labels.
    grid->setCols(int(plan.columns.size()) + 1);
    grid->setFixedRows(1);
    grid->setFixedCols(1);
    grid->setTextMatrix(0, 0, QStringLiteral("单据类别"));
    grid->setColWidth(0, 1600);
    for (int row = 0; row < 16; ++row) {
        grid->setRowHeight(row, 330);
        if (row > 0) {
            grid->setTextMatrix(row, 0, QString::fromUtf8(labels[row - 1]));
            grid->setCellBackColor(row, 0, QApplication::palette().color(QPalette::Base));
        }
    }
    for (int i = 0; i < int(plan.columns.size()); ++i) {
        const warehouse::BalanceColumn& c = plan.columns[size_t(i)];
        const int col = i + 1;
        grid->setColWidth(col, width);
        // The heading joins code and name, so code A1 with name 钢管 reads "(A1)钢管".
        grid->setTextMatrix(0, col, QStringLiteral("(") + c.code + QStringLiteral(")") + c.name);
        grid->setCellAlignment(0, col, report::flexAlignCenterCenter);
        // In the order of labels 1 to 12: the opening stock, three kinds of inflow and their total
        // in row 5, five kinds of outflow and their total in row 11, then the computed stock in
        // row 12.
        const platform::Decimal figures[] = { c.opening, c.receipts, c.borrowedIn, c.transferredIn, c.inflow, c.issued,
            c.lentOut, c.transferredOut, c.writtenOff, c.returned, c.outflow, c.computed };
        for (int row = 1; row <= 12; ++row) {
            grid->setTextMatrix(row, col, figures[row - 1].toString());
            grid->setCellAlignment(row, col, report::flexAlignCenterCenter);
        }
        for (int row : { 5, 11, 12 })
            grid->setCellBackColor(row, col, TotalColour);
        // Goods without a count have no difference and no verdict. The `continue` keeps them away
        // from the dereferences of `counted` and `difference()` below.
        if (!c.counted) {
            grid->setTextMatrix(13, col, QStringLiteral("未实盘"));
            for (int row : { 13, 14, 15 })
                grid->setCellForeColor(row, col, GreyText);
            continue;
        }
        grid->setTextMatrix(13, col, c.counted->toString());
        grid->setTextMatrix(14, col, c.difference()->toString());
        const bool surplus = c.verdict == warehouse::BalanceVerdict::Surplus;
        const bool even = c.verdict == warehouse::BalanceVerdict::Even;
        // A verdict that is neither Surplus nor Even is written as 盘亏, so a further verdict value
        // would need its own branch here and in the colour below.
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

// Resets the last balance of the chosen warehouse, for the goods in the boxes or for all. The
// sheet on screen is not touched; only the message tells the outcome.
void frmMain::ClearLastBalance()
{
    bool keyed = false;
    const qint64 warehouseId = BalanceWarehouseKey.toLongLong(&keyed);
    // A typed name has no key, so no other page's warehouse is ever reset from here.
    if (平衡表仓库名称->text().isEmpty() || !keyed) {
        refuse(this, QStringLiteral("请填写仓库名称"));
        return;
    }
    std::vector<QString> goods;
    for (int i = 0; i < 9; ++i) {
        if (!Text物料[size_t(i)]->text().isEmpty())
            goods.push_back(BalanceGoodsCodes[size_t(i)]);
    }
    const bool all = XPCheckAll->isChecked();
    // Nothing chosen means nothing to clear, and the click ends without a message.
    if (!all && goods.empty())
        return;
    try {
        // The clearing runs first, as the argument, and its returned text is then shown. If it
        // throws, no such box appears and only the failure is reported.
        refuse(this, warehouse::clearLastBalance(appDb(), warehouseId, goods, all));
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("XPBut清除_Click："), error, this);
    }
}
