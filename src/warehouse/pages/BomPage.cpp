// The bill-of-materials page 项目配料表 of the warehouse window: the configured items, the material
// lines of the chosen item on a flex grid with its cell editor, saving and printing the lines.

#include "warehouse/pages/BomPage.h"

#include "warehouse/pages/CellEditorKeys.h"

#include "platform/Decimal.h"
#include "platform/Geometry.h"
#include "platform/select/Pick.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "report/FlexGrid.h"
#include "report/frm_PrinterConfig.h"
#include "warehouse/masterdata/Bom.h"
#include "warehouse/pages/CellEditorKeys.h"
#include "warehouse/pages/PageControls.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace warehouse {

namespace {

    // These positions index BomColumns: 5 is 所需量 and 7 is 备    注. MSFlexGrid配料_Click opens the
    // cell editor on these two columns and on no other.
    constexpr int QuantityColumn = 5;
    constexpr int RemarkColumn = 7;

    // A heading of the material grid with its column width in twips. The place of an entry in
    // BomColumns is its grid column number.
    struct BomColumn {
        const char* header;
        int widthTwips;
    };
    // The order is shared with other code: AddBomLine passes its eight texts in this sequence and
    // DeleteBomLine takes the goods code from column 0. Moving an entry means changing those
    // places and the two column constants too.
    const BomColumn BomColumns[] = { { "物料编号", 1800 }, { "物料名称", 2000 }, { "物料类别", 1400 },
        { "物料规格", 1400 }, { "计量单位", 900 }, { "所需量", 1000 }, { "库存总量", 1000 }, { "备    注", 5000 } };

} // namespace

// Builds the controls without reading the database. The item names arrive later through
// bomItemsLoaded, and the grid keeps a bare heading row until an item or a line is chosen.
BomPage::BomPage(const WarehouseContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("BomPage"));
    paintPage(this);
    buildBomPage(this);
}

void BomPage::buildBomPage(QWidget* page)
{
    auto* nameLabel = new QLabel(QStringLiteral("配置项目名称："), page);
    platform::setGeometryTwips(nameLabel, 240, 300, 1400, 300);
    Text_产品名称 = new QLineEdit(page);
    Text_产品名称->setObjectName(QStringLiteral("Text_产品名称"));
    platform::setGeometryTwips(Text_产品名称, 1640, 300, 2800, 300);
    XPBut新增配置产品 = warehouse::addPageButton(page, "XPBut新增配置产品", QStringLiteral("新增配置项目"), 4600, 250);

    auto* chooseLabel = new QLabel(QStringLiteral("选择配置项目："), page);
    platform::setGeometryTwips(chooseLabel, 240, 800, 1400, 300);
    Combo1 = new QComboBox(page);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    platform::setGeometryTwips(Combo1, 1640, 800, 2800, 300);
    XPBut删除配置产品 = warehouse::addPageButton(page, "XPBut删除配置产品", QStringLiteral("删除配置项目"), 4600, 750);

    XPBut添加配件 = warehouse::addPageButton(page, "XPBut添加配件", QStringLiteral("添加配料"), 6600, 750);
    XPBut删除配料 = warehouse::addPageButton(page, "XPBut删除配料", QStringLiteral("删除配料"), 8300, 750);
    XPBut保存配料 = warehouse::addPageButton(page, "XPBut保存配料", QStringLiteral("保存配料表"), 10000, 750);
    XPBut导出配料 = warehouse::addPageButton(page, "XPBut导出配料", QStringLiteral("打印配料表"), 11700, 750);

    auto* gridLabel = new QLabel(QStringLiteral("项目的配料清单如下：(点击选中某记录后--->>可选择\"删除配料\")"), page);
    platform::setGeometryTwips(gridLabel, 240, 1350, 9000, 300);
    MSFlexGrid配料 = new report::FlexGrid(page);
    MSFlexGrid配料->setObjectName(QStringLiteral("MSFlexGrid配料"));
    platform::setGeometryTwips(MSFlexGrid配料, 240, 1700, 14500, 6600);
    MSFlexGrid配料->setRows(1);
    MSFlexGrid配料->setFixedRows(1);
    MSFlexGrid配料->setFixedCols(0);

    // One editor serves all cells. It is a child of the viewport because visualRect gives viewport
    // coordinates, which can then be used as its geometry unchanged.
    FillInText2 = new QLineEdit(MSFlexGrid配料->viewport());
    FillInText2->setObjectName(QStringLiteral("FillInText2"));
    FillInText2->hide();
    // Enter checks and commits, while Esc drops the text and gives the focus back to the grid. The
    // filter gets the address of m_editorAsking, so it sees the flag's value at the moment the
    // focus is lost.
    warehouse::watchCellEditor(FillInText2,
        { .enter = [this] { FillInText2_Enter(); },
            .escape =
                [this] {
                    closeCellEditor(false);
                    MSFlexGrid配料->setFocus();
                },
            // Leaving the editor keeps the cell as it was.
            .focusLost = [this] { FillInText2->hide(); },
            .asking = &m_editorAsking });

    connect(XPBut新增配置产品, &QPushButton::clicked, this, &BomPage::AddBomItem);
    connect(XPBut删除配置产品, &QPushButton::clicked, this, &BomPage::DeleteBomItem);
    connect(XPBut添加配件, &QPushButton::clicked, this, &BomPage::AddBomLine);
    connect(XPBut删除配料, &QPushButton::clicked, this, &BomPage::DeleteBomLine);
    connect(XPBut保存配料, &QPushButton::clicked, this, &BomPage::SaveBom);
    connect(XPBut导出配料, &QPushButton::clicked, this, &BomPage::PrintBom);
    // The signal activated comes from a choice by the user, not from setCurrentIndex, so
    // bomItemsLoaded and DeleteBomItem can reset the box without starting a load.
    connect(Combo1, &QComboBox::activated, this, [this](int) { LoadBomLines(); });
    connect(MSFlexGrid配料, &report::FlexGrid::cellClicked, this, &BomPage::MSFlexGrid配料_Click);
}

void BomPage::bomItemsLoaded(const QStringList& names)
{
    // The names are appended to whatever the box already holds, so this is meant to run once for a
    // page.
    Combo1->addItems(names);
    // No item is chosen until the user picks one.
    Combo1->setCurrentIndex(-1);
}

// Cuts the grid to its heading row and lays out the columns from BomColumns. Lines in the grid are
// lost, so call it before filling, not after.
void BomPage::setUpBomGrid()
{
    MSFlexGrid配料->setRows(1);
    MSFlexGrid配料->setCols(static_cast<int>(std::size(BomColumns)));
    for (int c = 0; c < MSFlexGrid配料->cols(); ++c) {
        MSFlexGrid配料->setTextMatrix(0, c, QString::fromUtf8(BomColumns[c].header));
        MSFlexGrid配料->setColWidth(c, BomColumns[c].widthTwips);
        MSFlexGrid配料->setColAlignment(
            c, c == RemarkColumn ? report::flexAlignGeneral : report::flexAlignCenterCenter);
    }
}

// The row count before growing is the index of the new row: with the heading alone rows() is 1,
// and the first line goes into row 1.
void BomPage::addBomGridLine(const QStringList& texts)
{
    const int row = MSFlexGrid配料->rows();
    MSFlexGrid配料->setRows(row + 1);
    MSFlexGrid配料->setRowTexts(row, texts);
}

// Reads the lines as the grid shows them, from row 1 because row 0 is the heading. A grid with the
// heading alone gives an empty vector.
std::vector<QStringList> BomPage::bomGridLines() const
{
    std::vector<QStringList> lines;
    for (int r = 1; r < MSFlexGrid配料->rows(); ++r) {
        QStringList texts;
        for (int c = 0; c < MSFlexGrid配料->cols(); ++c)
            texts << MSFlexGrid配料->textMatrix(r, c);
        lines.push_back(texts);
    }
    return lines;
}

// Shows the stored lines of the item in Combo1, replacing what the grid holds. It also runs after
// a db::RecordChanged, so unsaved edits in the grid give way to the stored state there.
void BomPage::LoadBomLines()
{
    // The text being edited belongs to a row that is about to disappear, so it is dropped.
    closeCellEditor(false);
    if (Combo1->currentText().isEmpty()) {
        ui::message(QStringLiteral("请选择配置项目!"), QString(), ui::Icon::None, ui::Buttons::Ok, this);
        return;
    }
    // The remembered lines must match the grid. They are cleared before the read, and setUpBomGrid
    // empties the grid first, so a failed read does not leave the previous item's lines behind.
    m_loadedLines.clear();
    try {
        setUpBomGrid();
        for (const warehouse::BomLine& line :
            warehouse::loadBomLines(m_context.db(), Combo1->currentText(), &m_loadedLines))
            addBomGridLine(line.texts());
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Combo1_Click："), error, this);
    }
}

void BomPage::AddBomItem()
{
    try {
        // The name is not tested here: whatever addBomItem throws is reported, and the focus goes
        // to the name box if it was left empty. The list is extended only once the database call
        // has returned.
        warehouse::addBomItem(m_context.db(), Text_产品名称->text());
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("XPBut新增配置产品_Click："), error, this);
        if (Text_产品名称->text().isEmpty())
            Text_产品名称->setFocus();
        return;
    }
    Combo1->addItem(Text_产品名称->text());
    Text_产品名称->clear();
}

void BomPage::DeleteBomItem()
{
    const QString item = Combo1->currentText();
    if (item.isEmpty()) {
        ui::message(QStringLiteral("请选择配置产品!"), QString(), ui::Icon::None, ui::Buttons::Ok, this);
        return;
    }
    if (ui::message(QStringLiteral("一旦点击“确定”，") + item + QStringLiteral(" 所有的配料明细数据全删除了，请确认！"),
            QString(), ui::Icon::Information, ui::Buttons::OkCancel, this)
        != ui::Answer::Ok)
        return;
    try {
        // The remembered lines go along so that a change made elsewhere since the load surfaces as
        // db::RecordChanged instead of being deleted unseen.
        warehouse::deleteBomItem(m_context.db(), item, &m_loadedLines);
    } catch (const db::RecordChanged& changed) {
        // Another program changed the item's lines or deleted the item: the grid shows them as they now are.
        ui::showRefusal(changed, this);
        LoadBomLines();
        return;
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("XPBut删除配置产品_Click："), error, this);
        return;
    }
    closeCellEditor(false);
    m_loadedLines.clear();
    // The removal needs the current index, so it comes before the reset. Qt moves the choice to a
    // neighbouring entry when the current one is removed; setting -1 keeps that entry from looking
    // chosen above an empty grid.
    Combo1->removeItem(Combo1->currentIndex());
    Combo1->setCurrentIndex(-1);
    MSFlexGrid配料->setRows(1);
}

void BomPage::AddBomLine()
{
    // A line belongs to the chosen item: without one it could only be saved under no item.
    if (Combo1->currentText().isEmpty()) {
        ui::message(QStringLiteral("请选择配置项目!"), QString(), ui::Icon::None, ui::Buttons::Ok, this);
        return;
    }
    // The five selected fields come back as result1 to result5 and fill grid columns 0 to 4, so
    // the SELECT list must keep the order of BomColumns.
    const selection::PickAnswer chosen = selection::pick(m_context.databasePath(),
        { .sql = QStringLiteral("SELECT 编号,货物名称,货物类别,货物规格,计量单位 FROM 货物信息"),
            .title = QStringLiteral("请选择货物名称") },
        this);
    if (!chosen.chosen())
        return;
    try {
        // Before the first load the grid does not have its eight columns yet. Once it has them the
        // setup is skipped, because it would throw away the lines already there.
        if (MSFlexGrid配料->cols() != static_cast<int>(std::size(BomColumns)))
            setUpBomGrid();
        // The quantity and the remark start empty for the user to fill in. The line is not entered
        // in m_loadedLines, which stands for stored lines.
        addBomGridLine({ chosen.result1, chosen.result2, chosen.result3, chosen.result4, chosen.result5, QString(),
            warehouse::stockTotal(m_context.db(), chosen.result1), QString() });
        MSFlexGrid配料->scrollToBottom();
    } catch (const std::exception&) {
        // The line is only in the grid until it is saved; a stock total that cannot be read is left out.
    }
}

void BomPage::DeleteBomLine()
{
    const QString item = Combo1->currentText();
    if (item.isEmpty()) {
        ui::message(QStringLiteral("请选择配置产品!"), QString(), ui::Icon::None, ui::Buttons::Ok, this);
        return;
    }
    const int row = MSFlexGrid配料->row();
    // There is nothing to delete when the grid holds its heading alone or when the heading row is
    // the current one.
    if (MSFlexGrid配料->rows() <= 1 || row < 1)
        return;
    const QString code = MSFlexGrid配料->textMatrix(row, 0);
    try {
        // The row leaves the grid only when deleteBomLine returns true; on false the grid and the
        // remembered lines stay as they are.
        if (warehouse::deleteBomLine(m_context.db(), item, code, &m_loadedLines)) {
            // The remembered lines are keyed by the case-folded code, so a grid code of A-01 is
            // erased under a-01. Erasing by the unfolded text would miss the entry.
            m_loadedLines.erase(code.toCaseFolded());
            // The editor remembers its cell by row number, and removing a row shifts those below
            // it: with row 2 gone, a remembered row 3 would mean the former row 4. It is therefore
            // closed first.
            closeCellEditor(false);
            MSFlexGrid配料->removeItem(row);
        }
    } catch (const db::RecordChanged& changed) {
        // Another program changed or deleted the line: the grid shows the item's lines as they are now.
        ui::showRefusal(changed, this);
        LoadBomLines();
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("XPBut删除配料_Click："), error, this);
    }
}

// Hands the whole grid to saveBom, together with the lines as loaded. A grid without lines is not
// saved, so emptying an item goes through the delete buttons.
void BomPage::SaveBom()
{
    if (MSFlexGrid配料->rows() <= 1)
        return;
    const QString item = Combo1->currentText();
    std::vector<warehouse::BomLine> lines;
    for (const QStringList& texts : bomGridLines())
        lines.push_back(warehouse::BomLine::fromTexts(texts));
    // Qt stacks override cursors, so each way out has to restore this one exactly once. The
    // handlers do it before their message, which would otherwise appear under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        warehouse::saveBom(m_context.db(), item, lines, &m_loadedLines);
    } catch (const db::RecordChanged& changed) {
        QApplication::restoreOverrideCursor();
        ui::showRefusal(changed, this);
        LoadBomLines();
        return;
    } catch (const std::exception& error) {
        QApplication::restoreOverrideCursor();
        ui::reportHandlerFailure(QStringLiteral("XPBut保存配料_Click："), error, this);
        return;
    }
    QApplication::restoreOverrideCursor();
    ui::message(item + QStringLiteral("配料数据保存成功！"), QString(), ui::Icon::Information, ui::Buttons::Ok, this);
}

void BomPage::PrintBom()
{
    if (MSFlexGrid配料->rows() <= 1)
        return;
    // A text still in the open editor goes into its cell first, so that the printed sheet contains
    // it.
    closeCellEditor(true);
    try {
        // The title joins the window title, the item and 配料明细表; for an item 甲 it ends in 甲配料明细表.
        report::frm_PrinterConfig::printReport(MSFlexGrid配料,
            window()->windowTitle() + Combo1->currentText() + QStringLiteral("配料明细表"),
            QStringLiteral("日期:") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                + QStringLiteral("\r\n"),
            report::flexAlignCenterCenter, this);
    } catch (const std::exception&) {
        // The print dialog reports its own failures; nothing else is said.
    }
}

// Places the editor over a clicked quantity or remark cell. Clicks on the heading or on another
// column are ignored.
void BomPage::MSFlexGrid配料_Click(int row, int col)
{
    if (row < 1 || (col != QuantityColumn && col != RemarkColumn))
        return;
    // The position comes from the grid's current cell, but the text and the remembered cell come
    // from the arguments, so both must name the same cell.
    const QModelIndex cell = MSFlexGrid配料->currentIndex();
    FillInText2->setGeometry(MSFlexGrid配料->visualRect(cell));
    FillInText2->setText(MSFlexGrid配料->textMatrix(row, col));
    // The cell is kept on the editor itself as dynamic properties, which FillInText2_Enter and
    // closeCellEditor read back.
    FillInText2->setProperty("row", row);
    FillInText2->setProperty("col", col);
    FillInText2->show();
    FillInText2->setFocus();
}

void BomPage::FillInText2_Enter()
{
    // Only the quantity has to be a number; a remark is committed as typed.
    if (FillInText2->property("col").toInt() == QuantityColumn) {
        try {
            // The parsed value is not used: the call is there for the DecimalError it throws on
            // text that is not a number.
            platform::Decimal::fromText(FillInText2->text());
        } catch (const platform::DecimalError&) {
            // The message box takes the focus. Without the flag the event filter would treat that
            // as leaving the editor and hide it before the user could correct the number.
            m_editorAsking = true;
            ui::message(QStringLiteral("请输入有效数字！"), QString(), ui::Icon::Information, ui::Buttons::Ok, this);
            m_editorAsking = false;
            FillInText2->clear();
            FillInText2->setFocus();
            return;
        }
    }
    closeCellEditor(true);
    MSFlexGrid配料->setFocus();
}

// Hides the editor and, with keepText, first writes its text into the remembered cell. It makes no
// check of the text itself.
void BomPage::closeCellEditor(bool keepText)
{
    // A hidden editor still carries the text and cell of its last use; returning here keeps them
    // from being written again and lets callers close without asking whether it is open.
    if (FillInText2->isHidden())
        return;
    if (keepText) {
        const int row = FillInText2->property("row").toInt();
        const int col = FillInText2->property("col").toInt();
        // The grid may have shrunk since the editor opened. With rows() at 4 the lines are 1 to 3,
        // so a remembered row 4 is dropped.
        if (row >= 1 && row < MSFlexGrid配料->rows() && col < MSFlexGrid配料->cols())
            MSFlexGrid配料->setTextMatrix(row, col, FillInText2->text());
    }
    FillInText2->hide();
}

} // namespace warehouse
