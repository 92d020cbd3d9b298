/*
 * Shows the shipping items in a list with four entry boxes, and adds, changes, deletes and imports
 * them from a workbook. A click on a row copies it into the boxes and into m_loaded, the item as
 * the operator saw it; changing and deleting hand such a loaded row to ItemRepository, which can
 * refuse when the stored item has since changed. Successful edits load the list again from the
 * database. The workbook import passes its rows through the same boxes, and most workbook handlers
 * give up while a run is busy. Box index 0 to 3 means number, name, quantity and remark
 * throughout.
 */
#include "orders/Frm_材料.h"

#include "orders/ItemImport.h"
#include "orders/RecordEntry.h"
#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/db/Session.h"
#include "platform/import/ColumnImportFrame.h"
#include "platform/ui/CentredColumnsDelegate.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "platform/ui/RecordList.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>

using platform::setGeometryTwips;

namespace orders {

namespace {

    // These two captions are also the state of the help toggle: XPButton2_Click compares the
    // button's text with the first one to decide whether to show or hide.
    const QString ShowHelpCaption = QStringLiteral("帮助显示>>>");
    const QString HideHelpCaption = QStringLiteral("帮助隐藏<<<");
    const QString SheetNameMissingText = QStringLiteral("请您输入想要读取Excel文件内的表名!");

    QFont songti(double points, bool bold = false)
    {
        return platform::mappedFont(QStringLiteral("宋体"), points, bold);
    }

    // The help text of the item import: the steps of the column-letter import, with 备注 and the
    // letter D as the example of a field that the workbook lacks.
    QString itemImportHelpText()
    {
        return QStringLiteral(
            "<p><b>Excel数据导入步骤：</b></p>"
            "<p>1、先人工打开要读取的Excel文件，看清要读取的工作表的名称（工作表标签上的名字）。</p>"
            "<p>2、在“Excel工作表名”框内输入该工作表名，例如 sheet1。</p>"
            "<p>3、在“读工作表内起始行”框内输入第一条要读取的数据所在的行号，例如 3 表示从工作表的第三行读起。</p>"
            "<p>4、在每一项信息右边的小框（列标号）内输入该信息在工作表中所在列的字母，例如物品名称在 B 列就输入 "
            "B。</p>"
            "<p>5、点击“打开Excel文件”，选择要读取的文件（.xlsx 或 .xls）。</p>"
            "<p>6、点击“读取下一条并保存”读取一行并直接保存。</p>"
            "<p>"
            "7、点击“读取全部数据”，从起始行读到工作表的最后一行，全部保存；其中有一行不能保存时，本次读取的数据都不保"
            "存"
            "。</p>"
            "<p><b>注意：</b></p>"
            "<p>1、各项信息的列标号不能重复，每一列只读入一项信息；工作表中没有的信息，例如没有备注时，"
            "把备注右边小框里的 D 清空。</p>"
            "<p>2、可直接读取 .xlsx 和 .xls 文件，不必另存为 Excel 2003 格式。</p>");
    }

} // namespace

// Qt::Window makes this a window of its own even when it has a parent. The import session is
// created before the controls, because the import frame is built on its columns() object.
Frm_材料::Frm_材料(const platform::Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_import(std::make_unique<ItemImportSession>())
    , m_session(session)
{
    buildControls();
    Form_Load();
}

// Defined here, where ItemImport.h is included, because destroying the unique_ptr needs the
// complete ItemImportSession type.
Frm_材料::~Frm_材料() = default;

void Frm_材料::buildControls()
{
    setWindowTitle(QStringLiteral("物品数据明细"));
    setFixedSize(platform::twipsToPx(15180), platform::twipsToPx(10920));
    const QColor frameColour = platform::fromWinColor(platform::DefaultInputColor);

    XPFrame2 = new QFrame(this);
    setGeometryTwips(XPFrame2, 0, 0, 15135, 10935);
    platform::setBoxBackColor(XPFrame2, frameColour);
    XPFrame2->setFont(songti(9));

    Frame4 = new QFrame(XPFrame2);
    setGeometryTwips(Frame4, 240, 120, 14655, 3075);
    Frame4->setFrameShape(QFrame::StyledPanel);
    platform::setBoxBackColor(Frame4, frameColour);

    LabKh11 = new QLabel(QStringLiteral("单击列头可按升序排列"), XPFrame2);
    setGeometryTwips(LabKh11, 240, 3240, 3735, 255);

    ListView1 = new ui::RecordListView(XPFrame2);
    setGeometryTwips(ListView1, 240, 3480, 14685, 7140);
    connect(ListView1, &ui::RecordListView::recordClicked, this, [this] { ListView1_Click(); });
    // Columns count from 0 with the hidden one included, so 2, 3 and 4 are the name, the quantity
    // and the remark.
    ListView1->setItemDelegate(new ui::CentredColumnsDelegate({ 2, 3, 4 }, ListView1));

    // The help starts at the same top left corner as the list and lies over it when shown, so it
    // begins hidden.
    RichTextBox1 = new QTextBrowser(XPFrame2);
    setGeometryTwips(RichTextBox1, 240, 3480, 11415, 6255);
    RichTextBox1->setFont(songti(9));
    RichTextBox1->setHtml(itemImportHelpText());
    RichTextBox1->hide();

    // All places are in twips inside Frame4; colLeft and colTop belong to the small letter box
    // beside the entry.
    struct BoxPlace {
        QString caption;
        int labelLeft, labelTop, left, top, width, height, colLeft, colTop;
    };
    // The order of these entries fixes the box indexes that fieldText, boxItem and the import rely
    // on, so reordering them would move values into other fields.
    const std::array<BoxPlace, 4> places { {
        { QStringLiteral("物品编号:"), 120, 660, 1080, 600, 1935, 315, 3120, 600 },
        { QStringLiteral("物品名称:"), 120, 1380, 1080, 1320, 1935, 315, 3120, 1320 },
        { QStringLiteral("物品数量:"), 3960, 600, 4920, 540, 2175, 315, 7200, 600 },
        { QStringLiteral("备注:"), 4320, 1320, 4920, 1320, 2175, 735, 7200, 1320 },
    } };
    for (size_t i = 0; i < places.size(); ++i) {
        const BoxPlace& p = places[i];
        Label2[i] = new QLabel(p.caption, Frame4);
        // The label reaches exactly to its box: for the number that is 1080 - 120 = 960 twips, for
        // the remark 4920 - 4320 = 600.
        setGeometryTwips(Label2[i], p.labelLeft, p.labelTop, p.left - p.labelLeft, 255);
        if (i == 3) {
            // The remark is the only multi-line entry, so Text_kh holds two kinds of widget and
            // its texts go through entryText and setEntryText instead of QLineEdit calls.
            auto* remark = new QPlainTextEdit(Frame4);
            // Tab moves on to the next box here too; it never types a tab character into the remark.
            remark->setTabChangesFocus(true);
            remark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            Text_kh[i] = remark;
        } else {
            Text_kh[i] = new QLineEdit(Frame4);
        }
        setGeometryTwips(Text_kh[i], p.left, p.top, p.width, p.height);
        platform::setBoxBackColor(Text_kh[i], Qt::white);
        if (i < 2)
            Text_kh[i]->setFont(songti(9, true));

        Text_col[i] = new QLineEdit(Frame4);
        setGeometryTwips(Text_col[i], p.colLeft, p.colTop, 615, 270);
        Text_col[i]->setAlignment(Qt::AlignCenter);
        imports::upperCaseOnLeaving(Text_col[i]);
    }
    Label49 = new QLabel(QStringLiteral("列标号"), Frame4);
    setGeometryTwips(Label49, 3120, 330, 615, 255);
    Label48 = new QLabel(QStringLiteral("列标号"), Frame4);
    setGeometryTwips(Label48, 7200, 330, 615, 255);
    for (QLabel* l : { Label49, Label48 }) {
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("color: grey"));
    }

    XPCheckBox1 = new QCheckBox(QStringLiteral("自动生成编号"), Frame4);
    // Wider than designed: with the desktop's CJK font the caption needs a few pixels more than the
    // designed 1335 twips leave beside the tick, and the row is free to its right.
    setGeometryTwips(XPCheckBox1, 1080, 960, 1590, 255);

    XPFrame10 = new imports::ColumnImportFrame(m_import->columns(), QString(), false, Frame4);
    setGeometryTwips(XPFrame10, 10080, 120, 3495, 2775);

    // The buttons form one row, so only the left edge and the size vary; the top is fixed at 2640.
    auto button = [this](const QString& caption, int left, int width, int height) {
        auto* b = new QPushButton(caption, Frame4);
        setGeometryTwips(b, left, 2640, width, height);
        return b;
    };
    XPBut_XinZhen = button(QStringLiteral("新   增"), 120, 1185, 375);
    But读取下一条 = button(QStringLiteral("读取下一条并保存"), 1440, 1575, 375);
    XPBut_BaoC = button(QStringLiteral("保   存"), 3120, 1185, 375);
    XPBut_XiuGai = button(QStringLiteral("修   改"), 4440, 1185, 360);
    Comd_Del = button(QStringLiteral("打勾删除"), 5760, 1185, 375);
    XPButton2 = button(ShowHelpCaption, 7080, 1185, 375);
    Command4 = button(QStringLiteral("返  回"), 8400, 1185, 375);

    // A new item needs nothing beyond emptying the boxes, so the button calls ClearItemFields
    // directly.
    connect(XPBut_XinZhen, &QPushButton::clicked, this, &Frm_材料::ClearItemFields);
    connect(XPBut_BaoC, &QPushButton::clicked, this, &Frm_材料::XPBut_BaoC_Click);
    connect(XPBut_XiuGai, &QPushButton::clicked, this, &Frm_材料::XPBut_XiuGai_Click);
    connect(Comd_Del, &QPushButton::clicked, this, &Frm_材料::Comd_Del_Click);
    connect(XPButton2, &QPushButton::clicked, this, &Frm_材料::XPButton2_Click);
    connect(Command4, &QPushButton::clicked, this, &Frm_材料::Command4_Click);
    connect(XPFrame10->But读取Excel, &QPushButton::clicked, this, &Frm_材料::But读取Excel_Click);
    connect(XPFrame10->But关闭Excel, &QPushButton::clicked, this, &Frm_材料::But关闭Excel_Click);
    connect(But读取下一条, &QPushButton::clicked, this, &Frm_材料::But读取下一条_Click);
    connect(XPFrame10->XPBut读取全部, &QPushButton::clicked, this, &Frm_材料::XPBut读取全部_Click);
    // sectionClicked delivers the logical section, which the hidden second column does not shift,
    // so the number can be used as the list column as it is.
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &Frm_材料::ListView1_ColumnClick);
}

void Frm_材料::Form_Load()
{
    try {
        platform::setBoxBackColor(ListView1, QColor(182, 214, 255));
        // LoadItemList reports its own failure and returns, so the buttons and letters below are
        // still set when the list cannot be read.
        LoadItemList();
        XPBut_XiuGai->setEnabled(false);
        Comd_Del->setEnabled(false);
        // Both reads wait until But读取Excel_Click has opened a workbook.
        But读取下一条->setEnabled(false);
        XPFrame10->XPBut读取全部->setEnabled(false);
        XPCheckBox1->setChecked(true);
        for (size_t i = 0; i < Text_col.size(); ++i)
            Text_col[i]->setText(ItemImportSession::defaultLetters().value(static_cast<qsizetype>(i)));
    } catch (const std::exception& e) {
        ui::reportHandlerFailure(QStringLiteral("Form_Load："), e, this);
    }
}

// The index must be 0 to 3. The cast turns a negative index into a huge one, which the bounds
// check of at() then rejects.
QString Frm_材料::fieldText(int index) const { return entryText(Text_kh.at(static_cast<size_t>(index))); }

void Frm_材料::setFieldText(int index, const QString& text)
{
    setEntryText(Text_kh.at(static_cast<size_t>(index)), text);
}

// The braces fill the item by position, so the box order must match the order of its fields.
ShippingItem Frm_材料::boxItem() const { return { fieldText(0), fieldText(1), fieldText(2), fieldText(3) }; }

// Empties the list before it queries the database, so a failed query leaves an empty list and a
// report, not old rows.
void Frm_材料::LoadItemList()
{
    ui::RecordListModel* list = ListView1->records();
    list->setHeaders({ QStringLiteral("物品编号"), QStringLiteral("物品编号"), QStringLiteral("物品名称"),
        QStringLiteral("物品数量"), QStringLiteral("备注") });
    list->clear();
    showColumns();
    SetListViewExStyle(ListView1, ui::RecordListView::HoverSelection, true);
    try {
        const std::vector<ShippingItem> items = ItemRepository(m_session.database()).all();
        // The number twice (the second column is the program's own) and once more as the key.
        platform::TextColumns rows(6);
        for (const ShippingItem& item : items) {
            // An item numbered A1 becomes A1, A1, name, quantity, remark, A1: columns 0 and 1 are
            // the two copies and column 5 is the key.
            for (int column : { 0, 1, 5 })
                rows.append(column, item.number);
            rows.append(2, item.name);
            rows.append(3, item.quantity);
            rows.append(4, item.remark);
            rows.endRow();
        }
        list->setRows(std::move(rows));
        // Hiding depends on the list's column count and key column, so it is applied again now
        // that the rows are in.
        showColumns();
        // Each successful load goes back to sorting by name. After a click on the quantity header
        // (column 3) a save shows the list by name again, and only if some header was clicked
        // before.
        m_sortKey = 2;
        if (m_sortingOn)
            list->sortByText(m_sortKey);
    } catch (const std::exception& e) {
        ui::reportHandlerFailure(QStringLiteral("comd_ShuaX_Click："), e, this);
    }
}

void Frm_材料::showColumns()
{
    const ui::RecordListModel* list = ListView1->records();
    // Five widths for the columns that have headers; the 0 belongs to the second number column,
    // which is hidden below as well.
    ListView1->setColumnWidthsTwips({ 1500, 0, 2500, 900, 2500 });
    // The second column repeats the number for the program's own use and is never shown; so is
    // the list's own key column.
    for (int c = 0; c < list->columnCount(); ++c)
        ListView1->setColumnHidden(c, c == 1 || c == list->keyColumn());
}

void Frm_材料::ListView1_Click()
{
    recordListClicked(
        *ListView1, recordButtons(), [this](int row) { showItemRow(row); }, this);
}

// Reads the item from the list and not from the database, so it holds what the operator sees. The
// fields start at column 1, the second copy of the number.
ShippingItem Frm_材料::shownItem(int row) const
{
    const ui::RecordListModel* list = ListView1->records();
    return { list->text(row, 1), list->text(row, 2), list->text(row, 3), list->text(row, 4) };
}

void Frm_材料::showItemRow(int row)
{
    const ShippingItem item = shownItem(row);
    // m_loaded keeps the row as the list showed it, while the boxes can be edited afterwards; a
    // change needs both, the old values and the new ones.
    m_loaded = ItemRepository::loadedRow(item);
    // Box i takes column i + 1, so box 0 gets the number from column 1 and box 3 the remark from
    // column 4.
    for (int i = 0; i < 4; ++i)
        setFieldText(i, ListView1->records()->text(row, i + 1));
}

// Brings the window up to date before the message appears, so the operator reads the refusal with
// the present state in view.
void Frm_材料::showRefusedItemAsItIsNow(const db::RecordChanged& refusal)
{
    LoadItemList();
    // Looks for the item last shown in the boxes, by its key; finding it runs showItemRow, which
    // renews m_loaded too. With no item loaded, as when rows were ticked without one being shown,
    // or with the item gone, the boxes are emptied.
    if (!m_loaded || !showRowOfKey(*ListView1, m_loaded->key().toString(), [this](int row) { showItemRow(row); })) {
        ClearItemFields();
    }
    ui::showRefusal(refusal, this);
}

// Positional as well: save, change, delete.
RecordButtons Frm_材料::recordButtons() const { return { XPBut_BaoC, XPBut_XiuGai, Comd_Del }; }

void Frm_材料::ListView1_ColumnClick(int column)
{
    m_sortKey = column;
    // Nothing in this class switches sorting off again, so later loads and appended rows are
    // sorted too.
    m_sortingOn = true;
    ListView1->records()->sortByText(column);
}

void Frm_材料::ClearItemFields()
{
    for (int i = 0; i < 4; ++i)
        setFieldText(i, QString());
    // Without a loaded item a following 修改 returns without doing anything until a row is shown
    // again.
    m_loaded.reset();
    recordButtons().showNewRecord();
}

void Frm_材料::showItemRefusal(const platform::Refusal& refusal)
{
    ui::showRefusal(refusal, this);
    // Runs after the message is closed, so the cursor is ready in the number box when that one is
    // empty.
    if (fieldText(0).isEmpty())
        Text_kh[0]->setFocus();
}

void Frm_材料::XPBut_BaoC_Click()
{
    try {
        // The stored item comes back from add, and the message names its number rather than the
        // text in the box.
        const ShippingItem item = ItemRepository(m_session.database()).add(boxItem());
        LoadItemList();
        ui::message(QStringLiteral("编号为") + item.number + QStringLiteral("的记录保存成功！"),
            QStringLiteral("系统提示"), ui::Icon::Information, ui::Buttons::Ok, this);
        // Only a successful save empties the boxes; after a refusal or failure the typed texts
        // stay for correction.
        ClearItemFields();
    } catch (const platform::Refusal& refusal) {
        showItemRefusal(refusal);
    } catch (const std::exception& e) {
        ui::reportHandlerFailure(QStringLiteral("XPBut_BaoC_Click："), e, this);
    }
}

void Frm_材料::XPBut_XiuGai_Click()
{
    try {
        // Comes before the selection test, so an unacceptable number is reported even when no row
        // is selected.
        checkTypedNumber(fieldText(0));
        // A change needs a selected row and the values it was loaded with; if one is missing, the
        // click has no effect.
        if (ListView1->selectedRow() < 0 || !m_loaded)
            return;
        const ShippingItem item = ItemRepository(m_session.database()).change(*m_loaded, boxItem());
        // Renewed from the stored result, so that m_loaded does not go on describing the item as
        // it was before this change.
        m_loaded = ItemRepository::loadedRow(item);
        LoadItemList();
        ui::message(QStringLiteral("编号为") + item.number + QStringLiteral("的记录修改成功！请返回"),
            QStringLiteral("系统提示"), ui::Icon::Information, ui::Buttons::Ok, this);
    } catch (const db::RecordChanged& refusal) {
        showRefusedItemAsItIsNow(refusal);
    } catch (const platform::Refusal& refusal) {
        showItemRefusal(refusal);
    } catch (const std::exception& e) {
        ui::reportHandlerFailure(QStringLiteral("XPBut_XiuGai_Click："), e, this);
    }
}

void Frm_材料::Comd_Del_Click()
{
    try {
        const ui::RecordListModel* list = ListView1->records();
        if (!ui::confirmTickedDelete(*list, this))
            return;
        // The ticked rows are collected as shown, with all their values and not just the key, and
        // go to the repository in a single call before the list is reloaded.
        std::vector<db::LoadedRow> ticked;
        for (int row : tickedRows(*list))
            ticked.push_back(ItemRepository::loadedRow(shownItem(row)));
        ItemRepository(m_session.database()).remove(ticked);
        LoadItemList();
    } catch (const db::RecordChanged& refusal) {
        // The boxes then follow m_loaded, the item last shown in them, which need not be one of
        // the ticked rows.
        showRefusedItemAsItIsNow(refusal);
    } catch (const std::exception& e) {
        ui::reportHandlerFailure(QStringLiteral("Comd_Del_Click："), e, this);
    }
}

void Frm_材料::XPButton2_Click()
{
    if (XPButton2->text() == ShowHelpCaption) {
        RichTextBox1->show();
        // The help shares its space with the list, so it has to be brought to the front to be
        // readable.
        RichTextBox1->raise();
        XPButton2->setText(HideHelpCaption);
    } else {
        RichTextBox1->hide();
        XPButton2->setText(ShowHelpCaption);
    }
}

// close() goes through closeEvent, so this button is held back by a running import just like the
// window's own close button.
void Frm_材料::Command4_Click() { close(); }

void Frm_材料::closeEvent(QCloseEvent* event)
{
    if (XPFrame10->busy()) {
        // An import runs under this handler's caller: it is cancelled, and the window stays until
        // it has ended.
        XPFrame10->cancelRun();
        event->ignore();
        return;
    }
    // The workbook is released before the window goes; this point is reached only when no run is
    // using it.
    XPFrame10->closeWorkbook();
    event->accept();
}

// ---- The workbook import ----

QStringList Frm_材料::letterTexts() const
{
    // One letter per box in the order of the entries, with the number's letter first.
    QStringList letters;
    for (const QLineEdit* box : Text_col)
        letters << box->text();
    return letters;
}

void Frm_材料::But读取Excel_Click()
{
    if (XPFrame10->busy())
        return;
    // The name is required before the file dialog, because opening looks for that sheet in the
    // chosen workbook.
    if (XPFrame10->Text_sheet->text().isEmpty()) {
        ui::message(SheetNameMissingText, {}, ui::Icon::None, ui::Buttons::Ok, this);
        return;
    }
    // The named sheet must be there; its used range is what the reads walk.
    switch (XPFrame10->openWorkbook(QStringLiteral("电子表格Excel文件(*.xlsx *.xls *.XLSX *.XLS)"), true)) {
    case imports::ColumnImportFrame::OpenOutcome::Opened:
        But读取下一条->setEnabled(true);
        XPFrame10->XPBut读取全部->setEnabled(true);
        break;
    case imports::ColumnImportFrame::OpenOutcome::Failed:
        // Nothing usable is held now: the reads wait for the next successful open.
        But读取下一条->setEnabled(false);
        XPFrame10->XPBut读取全部->setEnabled(false);
        break;
    // No file was picked, so whatever the read buttons allowed before still holds.
    case imports::ColumnImportFrame::OpenOutcome::Cancelled:
    case imports::ColumnImportFrame::OpenOutcome::NoFile:
        break;
    }
}

void Frm_材料::But关闭Excel_Click()
{
    // The run reads from this workbook, so it cannot be closed until the run has ended.
    if (XPFrame10->busy())
        return;
    XPFrame10->closeWorkbook();
    But读取下一条->setEnabled(false);
    XPFrame10->But读取Excel->setEnabled(true);
}

void Frm_材料::But读取下一条_Click()
{
    if (XPFrame10->busy())
        return;
    // The read starts from the texts now in the boxes and works on this copy, so the boxes change
    // only once it has succeeded.
    QStringList values;
    for (int i = 0; i < 4; ++i)
        values << fieldText(i);
    try {
        XPFrame10->checkSettings(SheetNameMissingText);
        const imports::ImportSettings settings = XPFrame10->settings(letterTexts());
        if (m_import->columns().fileName().isEmpty())
            return;
        // A failed read leaves the boxes and the start row as they were.
        const qint64 next = m_import->readNextRow(m_session.database(), settings, XPCheckBox1->isChecked(), values);
        // Shown and moved on before saving. With start row 3 and a read that returns 4, a failed
        // save leaves row 3 in the boxes and 4 as the start row, so the operator can correct and
        // save it by hand while the next read goes on.
        showRowInBoxes(values);
        XPFrame10->setStartRow(next);
        ItemImportSession::saveRow(m_session.database(), values);
    } catch (const std::exception& e) {
        XPFrame10->showReadError(e);
        return;
    }
    // Reached only after the row was saved, since the failure path returns with the boxes still
    // filled.
    ClearItemFields();
}

void Frm_材料::XPBut读取全部_Click()
{
    if (XPFrame10->busy())
        return;
    // These checks have a try of their own, so a refusal ends the handler before the boxes are
    // emptied and the run begins.
    try {
        XPFrame10->checkSettings(SheetNameMissingText);
        ItemImportSession::checkNumberLetter(Text_col[0]->text());
    } catch (const platform::Refusal& refusal) {
        ui::showRefusal(refusal, this);
        if (Text_col[0]->text().isEmpty())
            Text_col[0]->setFocus();
        return;
    }
    ClearItemFields();
    // Shared with the run by reference through the lambda below, which hands it to the import as
    // its row buffer.
    QStringList values;
    try {
        const imports::ImportSettings settings = XPFrame10->settings(letterTexts());
        if (m_import->columns().fileName().isEmpty())
            return;
        // The three callbacks tie the run to the window: ask turns a number into the operator's
        // answer, seen puts a row into the boxes, stored adds it to the list and empties the
        // boxes.
        const auto ask = [this](const QString& number) { return askOverwrite(number); };
        const auto seen = [this](const QStringList& row) { showRowInBoxes(row); };
        const auto stored = [this](const QStringList& row) {
            showItemInList({ row.value(0), row.value(1), row.value(2), row.value(3) });
            ClearItemFields();
        };
        const imports::AllRowsResult result
            = XPFrame10->readAllRows([&](const imports::ColumnImport::Advance& advance) {
                  return m_import->readAllRows(
                      m_session.database(), settings, XPCheckBox1->isChecked(), values, ask, seen, stored, advance);
              });
        if (result.cancelled) {
            // The rows stored before the operator's Stop stay (a cancel of the progress stored none);
            // the list shows the table as it now is, without the second line that a replaced item
            // got on the way.
            LoadItemList();
            return;
        }
        // A cancelled run has returned above, so it leaves the start row as it was; other runs
        // move it on even when they did not reach the last row.
        XPFrame10->setStartRow(result.nextRow);
        if (result.reachedEnd()) {
            LoadItemList();
            ui::message(QStringLiteral("读取全部记录，保存完成！"), QStringLiteral("系统提示"), ui::Icon::Information,
                ui::Buttons::Ok, this);
        }
    } catch (const std::exception& e) {
        // Nothing of the run is stored; the list shows the table again.
        LoadItemList();
        ui::reportHandlerFailure(QStringLiteral("XPBut_BaoC_Click："), e, this);
    }
}

OverwriteAnswer Frm_材料::askOverwrite(const QString& number)
{
    const ui::Answer answer = ui::message(QStringLiteral("已经存在编号为 ") + number
            + QStringLiteral(" 的记录,是否复盖原有记录？1、选择‘是’表示会复盖原有记录，等人工读取；2、选择‘否’表示"
                             "不保存此记录，继续读取下一条；3、选择‘取消’表示读取全部数据停止！"),
        QStringLiteral("操作提示"), ui::Icon::Information, ui::Buttons::YesNoCancel, this);
    // Yes replaces the existing item and No skips this row. Every other answer, Cancel included,
    // stops the run, so the existing item is overwritten only on an explicit Yes.
    if (answer == ui::Answer::Yes)
        return OverwriteAnswer::Replace;
    return answer == ui::Answer::No ? OverwriteAnswer::Skip : OverwriteAnswer::Stop;
}

void Frm_材料::showRowInBoxes(const QStringList& row)
{
    // value() gives an empty text past the end of the row, so a short or empty row clears the
    // remaining boxes.
    for (int i = 0; i < 4; ++i)
        setFieldText(i, row.value(i));
}

// Changes only the list on screen, without a database call. It always appends and does not look
// for a line with the same number.
void Frm_材料::showItemInList(const ShippingItem& boxes)
{
    ui::RecordListModel* list = ListView1->records();
    // Laid out like the rows of LoadItemList, but the key is trimmed: a number typed as " A1 " is
    // shown with its blanks and has the key A1.
    list->appendRow({ boxes.number, boxes.number, boxes.name, boxes.quantity, boxes.remark, boxes.number.trimmed() });
    // The new line lands at the bottom, so a sorted list has to be sorted again by the current
    // column.
    if (m_sortingOn)
        list->sortByText(m_sortKey);
}

} // namespace orders
