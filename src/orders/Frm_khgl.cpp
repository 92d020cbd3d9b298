/*
 * Builds and runs an orders window: twelve boxes and their buttons above, the order list below, a
 * help text that can cover the list, and controls for importing from a workbook. Typed texts pass
 * through checkOrder before OrderRepository stores them, and the list is then loaded again. A
 * clicked row fills the boxes, the hidden key box and m_loaded, the snapshot that a later change
 * is compared with. Key box and snapshot must name the same order, or a change is not carried out.
 * Closing the window is put off while an import runs.
 */
#include "orders/Frm_khgl.h"

#include "orders/RecordEntry.h"
#include "platform/ErrorText.h"
#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/db/Session.h"
#include "platform/ui/CentredColumnsDelegate.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "platform/ui/RecordList.h"

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>

#include <algorithm>
#include <cmath>

namespace orders {

namespace {

    const QString TitleSystem = QStringLiteral("系统提示");
    const QString TitleWarning = QStringLiteral("警告");

    // There is no height because the boxes share one, 270 twips. The caption is UTF-8 and is
    // decoded when the label is made.
    struct BoxPlace {
        const char* caption;
        int left;
        int top;
        int width;
    };

    // Text_kh(1) to Text_kh(12): the caption of the label in front, the box's place in twips.
    const BoxPlace BoxPlaces[Frm_khgl::BoxCount - 1] = {
        { "收货人姓名：", 1440, 300, 2055 },
        { "联系电话：", 1440, 660, 2055 },
        { "联系手机：", 1440, 1020, 2055 },
        { "收货地址：", 1440, 1380, 2055 },
        { "买家会员名：", 1440, 1740, 2055 },
        { "买家支付宝账号：", 1440, 2100, 2055 },
        { "买家应付货款：", 6060, 300, 2505 },
        { "总金额：", 6060, 720, 2535 },
        { "宝贝标题：", 6060, 1080, 2550 },
        { "订单时间：", 6060, 1440, 2535 },
        { "订单状态：", 6060, 1800, 2505 },
        { "实付邮费：", 6060, 2160, 2505 },
    };

    // The key, then the twelve order columns, each headed by its column's name.
    const QStringList& listHeaders()
    {
        // Built on the first call and then reused. Column 0 is the key and column k belongs to box
        // k, which is why rows and boxes can be copied with the same index.
        static const QStringList headers = QStringList { QStringLiteral("用户编号") }
            + QStringList(orderFieldColumns().begin(), orderFieldColumns().end());
        return headers;
    }

    // Thirteen widths in list order, the key first; a new order column needs one here too.
    const std::vector<int> ListWidthsTwips
        = { 1300, 1000, 1300, 1300, 2500, 1700, 1500, 1000, 900, 1500, 1800, 1500, 1000 };

    // The widest text the shop reads whole in a column, beside its heading: an 11-digit mobile
    // number, a telephone with its area code.
    QString widestText(int column)
    {
        // Looks the column up by its heading rather than its number, so the samples stay with
        // their columns if the order changes.
        const QString& name = listHeaders().at(column);
        if (name == QStringLiteral("联系手机"))
            return QStringLiteral("13900000000");
        if (name == QStringLiteral("联系电话"))
            return QStringLiteral("0571-88888888");
        // An empty result means that no sample is measured and the heading and the designed width
        // decide alone.
        return {};
    }

    // The designed widths, each widened where the list's font (the desktop's) needs more for the
    // column's heading or its widest text.
    void setListWidths(ui::RecordListView* list)
    {
        // Each call starts again from the designed widths, so widening does not add up over
        // repeated loads.
        list->setColumnWidthsTwips(ListWidthsTwips);
        // A cell's text has the style's focus margin and a pixel on either side, as the item
        // delegate lays it out.
        const int cellMargin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        // Starts at 1: the key column keeps its designed width.
        for (int column = 1; column < int(listHeaders().size()); ++column) {
            const QString widest = widestText(column);
            // The text is laid out at its fractional width, rounded up.
            const int text = widest.isEmpty()
                ? 0
                : int(std::ceil(QFontMetricsF(list->font()).horizontalAdvance(widest))) + cellMargin;
            // The header works out this size itself, so the headings must already be set.
            const int heading = list->header()->sectionSizeHint(column);
            // The largest of the three wins, so a column is never narrower than designed. With 87
            // px designed, 95 for the text and 60 for the heading, it becomes 95.
            list->setColumnWidth(column, std::max({ list->columnWidth(column), text, heading }));
        }
    }

    // The list's back colour, RGB(182, 214, 255).
    const QColor ListBackColour(182, 214, 255);

    QFont songti(double points) { return platform::mappedFont(QStringLiteral("宋体"), points); }

    // The adjacent literals join without a gap, so a break in mid-sentence does not show. The text
    // quotes button captions and import rules; when one of those changes, it has to change here as
    // well.
    const char* const HelpHtml
        = "<p><b>Excel数据导入步骤：</b></p>"
          "<p>1、先人工打开要读取的Excel文件，看清要读取的工作表的名称（工作表标签上的名字）。</p>"
          "<p>2、在“Excel工作表名”框内输入该工作表名，例如 sheet1。</p>"
          "<p>3、在“读工作表内起始行”框内输入第一条要读取的数据所在的行号，例如 3 表示从工作表的第三行读起。</p>"
          "<p>4、在每一项信息右边的小框（列标号）内输入该信息在工作表中所在列的字母，例如收货人姓名在 M 列就输入 M；"
          "工作表中没有的信息，小框留空。</p>"
          "<p>5、点击“打开Excel文件”，选择要读取的文件（.xlsx、.xls 或 .csv）。</p>"
          "<p>6、点击“读取下一条”把一行读入上面的各框，核对后点击“保  "
          "存”；或点击“读取下一条并保存”读取一行并直接保存。</p>"
          "<p>"
          "7、点击“读取全部数据”，从起始行读到工作表的最后一行，全部保存；其中有一行不能保存时，本次读取的数据都不保存"
          "。</p>"
          "<p><b>注意：</b></p>"
          "<p>1、各项信息的列标号不能重复，每一列只读入一项信息。</p>"
          "<p>2、可直接读取 .xlsx、.xls 和 .csv 文件，不必另存为 Excel 2003 格式；"
          ".csv 文件只有一个工作表，工作表名填什么（包括默认的 sheet1）都读它；"
          "订单时间须是日期时间，例如 2026-12-12 10:30:00、2026/12/12 10:30、2026.12.12 或 2026年12月12日 10:30；"
          "未付款的订单订单时间可以为空；买家应付货款、总金额和实付邮费须是数字，例如 80.5，也可以为空。</p>";

} // namespace

// The session is held by reference and must outlive the window. Form_Load comes last because it
// fills the list and sets buttons that the two build steps create.
Frm_khgl::Frm_khgl(const platform::Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_session(session)
{
    setWindowTitle(QStringLiteral("客户订单信息"));
    // 36 px lower than first drawn: on a 1366x768 desktop with a panel, the window and its title bar
    // then fit the screen. The list is 6 px shorter.
    resize(platform::twipsToPx(15225), platform::twipsToPx(10440));
    platform::setBackColor(this, platform::fromWinColor(platform::DefaultInputColor));

    buildControls();
    buildImportControls();
    Form_Load();
}

void Frm_khgl::Form_Load()
{
    // The list, then the buttons that need a clicked order or an open workbook.
    try {
        // Reports its own failures instead of throwing, so the buttons below are put into their
        // starting state even when the orders cannot be read.
        LoadOrderList();
        recordButtons().showNewRecord();
        setReadButtonsEnabled(false);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Form_Load："), error, this);
    }
}

RecordButtons Frm_khgl::recordButtons() const { return { XPBut_BaoC, XPBut_XiuGai, Comd_Del }; }

Frm_khgl::~Frm_khgl() = default;

// The position is relative to the parent, which also owns the button and deletes it.
QPushButton* Frm_khgl::makeButton(QWidget* parent, const QString& caption, int left, int top, int width, int height)
{
    auto* button = new QPushButton(caption, parent);
    platform::setGeometryTwips(button, left, top, width, height);
    return button;
}

// Creates the boxes, buttons, list and help text. The frame gets its colours and font first, and
// its children inherit them unless they set their own.
void Frm_khgl::buildControls()
{
    XPFrame2 = new QFrame(this);
    XPFrame2->setFrameShape(QFrame::StyledPanel);
    platform::setGeometryTwips(XPFrame2, 0, 0, 15135, 3975);
    // Back colour 16706535, fore colour 8388608 (navy), 宋体 9 point for everything in the frame.
    QPalette framePalette = XPFrame2->palette();
    framePalette.setColor(QPalette::Window, platform::fromWinColor(platform::DefaultInputColor));
    framePalette.setColor(QPalette::WindowText, platform::fromWinColor(8388608));
    XPFrame2->setPalette(framePalette);
    // A plain child widget does not paint its Window colour by itself; without this the colour set
    // above would not show.
    XPFrame2->setAutoFillBackground(true);
    XPFrame2->setFont(songti(9));

    // Box 0 holds the key of the order shown and stays hidden. Being in Text_kh, it is emptied
    // together with the other boxes.
    Text_kh[0] = new QLineEdit(XPFrame2);
    platform::setGeometryTwips(Text_kh[0], 1440, 0, 2055, 270);
    Text_kh[0]->setVisible(false);
    Text_kh[0]->setFont(songti(10.5));
    QPalette keyPalette = Text_kh[0]->palette();
    keyPalette.setColor(QPalette::Text, platform::fromWinColor(0xFF0000));
    Text_kh[0]->setPalette(keyPalette);
    // The key box has no label, so a loop over LabKh has to start at 1 or test for null.
    LabKh[0] = nullptr;
    // Box k takes entry k - 1 of the table, as the key box has none: box 7 gets entry 6, 买家应付货款.
    for (int k = 1; k < BoxCount; ++k) {
        const BoxPlace& place = BoxPlaces[k - 1];
        Text_kh[k] = new QLineEdit(XPFrame2);
        platform::setGeometryTwips(Text_kh[k], place.left, place.top, place.width, 270);
        LabKh[k] = new QLabel(QString::fromUtf8(place.caption), XPFrame2);
        LabKh[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The label ends exactly where the box begins: for a box at 6060 it runs from 4620 to
        // 6060.
        platform::setGeometryTwips(LabKh[k], place.left - 1440, place.top, 1440, 270);
    }
    for (QLineEdit* box : Text_kh) {
        box->setAlignment(Qt::AlignCenter);
        // Enter saves only while 修改 is disabled. With an order open for changing it does nothing,
        // since saving would store a second order beside the first.
        connect(box, &QLineEdit::returnPressed, this, [this] {
            if (!XPBut_XiuGai->isEnabled())
                XPBut_BaoC_Click();
        });
    }

    XPBut_XinZhen = makeButton(XPFrame2, QStringLiteral("新记录"), 120, 3360, 1185, 375);
    XPBut_BaoC = makeButton(XPFrame2, QStringLiteral("保   存"), 1440, 3360, 1185, 375);
    XPBut_XiuGai = makeButton(XPFrame2, QStringLiteral("修   改"), 2760, 3360, 1185, 360);
    Comd_Del = makeButton(XPFrame2, QStringLiteral("打勾删除"), 4080, 3360, 1185, 375);
    XPButALLdelete = makeButton(XPFrame2, QStringLiteral("全部删除"), 5400, 3360, 1185, 375);
    XPButton2 = makeButton(XPFrame2, QStringLiteral("帮助显示>>>"), 6720, 3360, 1185, 375);
    Command4 = makeButton(XPFrame2, QStringLiteral("返  回"), 8040, 3360, 1185, 375);
    XPButton1 = makeButton(XPFrame2, QStringLiteral("显示全部记录"), 4080, 2880, 1635, 375);

    LabSortHint = new QLabel(QStringLiteral("单击列头可按升序排列"), XPFrame2);
    platform::setGeometryTwips(LabSortHint, 9420, 3420, 2700, 270);

    connect(XPBut_XinZhen, &QPushButton::clicked, this, &Frm_khgl::XPBut_XinZhen_Click);
    connect(XPBut_BaoC, &QPushButton::clicked, this, &Frm_khgl::XPBut_BaoC_Click);
    connect(XPBut_XiuGai, &QPushButton::clicked, this, &Frm_khgl::XPBut_XiuGai_Click);
    connect(Comd_Del, &QPushButton::clicked, this, &Frm_khgl::Comd_Del_Click);
    connect(XPButALLdelete, &QPushButton::clicked, this, &Frm_khgl::XPButALLdelete_Click);
    connect(XPButton2, &QPushButton::clicked, this, &Frm_khgl::XPButton2_Click);
    connect(Command4, &QPushButton::clicked, this, &Frm_khgl::Command4_Click);
    connect(XPButton1, &QPushButton::clicked, this, &Frm_khgl::XPButton1_Click);

    ListView1 = new ui::RecordListView(this);
    platform::setGeometryTwips(ListView1, 0, 4020, 15105, 6390);
    QPalette listPalette = ListView1->palette();
    listPalette.setColor(QPalette::Base, ListBackColour);
    ListView1->setPalette(listPalette);
    // The key column keeps the default left alignment; the order columns are centred.
    QSet<int> centred;
    for (int column = 1; column < listHeaders().size(); ++column)
        centred.insert(column);
    // The view does not own its delegate, so the delegate is made its child to be deleted with it.
    ListView1->setItemDelegate(new ui::CentredColumnsDelegate(centred, ListView1));
    // The headings come before the widths, because setListWidths asks the header for the size of
    // each one.
    ListView1->records()->setHeaders(listHeaders());
    setListWidths(ListView1);
    connect(ListView1, &ui::RecordListView::recordClicked, this, &Frm_khgl::ListView1_Click);
    // The handler merely notes that a heading was clicked; the sorting is done by the list.
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &Frm_khgl::ListView1_ColumnClick);

    // Lies over the left part of the list, at the same top left corner, and stays hidden until
    // XPButton2_Click shows it.
    RichTextBox1 = new QTextBrowser(this);
    platform::setGeometryTwips(RichTextBox1, 0, 4020, 11415, 6255);
    RichTextBox1->setFont(songti(9));
    RichTextBox1->setHtml(QString::fromUtf8(HelpHtml));
    RichTextBox1->setVisible(false);
}

// Either puts the closing off or releases the workbook and lets it happen. The busy test must come
// first: closing the workbook would take it away from an import still reading it.
void Frm_khgl::closeEvent(QCloseEvent* event)
{
    if (XPFrame10->busy()) {
        // An import runs under this handler's caller: it is cancelled, and the window stays until
        // it has ended.
        XPFrame10->cancelRun();
        // The request is dropped, not remembered: nothing in this handler closes the window once
        // the import has ended.
        event->ignore();
        return;
    }
    // Releases the workbook of the import; nothing is asked and nothing stored.
    m_import.columns().close();
    event->accept();
}

// Gives the list a fresh source of rows, then restores sorting and widths. The source asks the
// session for its database when it needs it, and holds the session by reference, not the window.
// Failures are reported here, so callers carry on after a failed load; a save, for instance, still
// confirms that the order was stored.
void Frm_khgl::LoadOrderList()
{
    try {
        SetListViewExStyle(ListView1, ui::RecordListView::HoverSelection, true);
        // The list reads the orders it shows as they are shown, a few hundred at a time.
        ListView1->records()->showRowSource(
            orderListRows([&session = m_session]() -> db::Database& { return session.database(); }));
        // Until a heading has been clicked the orders keep the order of their source.
        if (m_sorted)
            ListView1->records()->sortByText(1);
        setListWidths(ListView1);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("comd_ShuaX_Click："), error, this);
    }
}

// The shared click handling receives the three buttons and the way to show a row, so a click ends
// in showOrderRow, which sets the boxes and the snapshot together.
void Frm_khgl::ListView1_Click()
{
    recordListClicked(
        *ListView1, recordButtons(), [this](int row) { showOrderRow(row); }, this);
}

// Builds the snapshot from the texts in the list, columns 1 to 12 becoming fields 0 to 11. It
// holds what the user saw, not what the database holds now, and that difference is what lets a
// change or deletion be refused.
db::LoadedRow Frm_khgl::loadedOrder(int row) const
{
    const ui::RecordListModel* model = ListView1->records();
    OrderFields shown;
    for (int k = 1; k < BoxCount; ++k)
        shown[static_cast<size_t>(k - 1)] = model->text(row, k);
    return OrderRepository::loadedRow(parseOrderKey(model->key(row)), shown);
}

// Snapshot, key box and the twelve boxes come from the same row. XPBut_XiuGai_Click compares the
// first two and does nothing if they differ.
void Frm_khgl::showOrderRow(int row)
{
    const ui::RecordListModel* model = ListView1->records();
    m_loaded = loadedOrder(row);
    Text_kh[0]->setText(model->key(row));
    for (int k = 1; k < BoxCount; ++k)
        Text_kh[k]->setText(model->text(row, k));
}

// Used after a refused change or deletion. The list is loaded first, then the order is looked up
// by the key box; if it is still there, showOrderRow renews the snapshot so that the next attempt
// starts from the current values. If not, the boxes are emptied. The refusal is shown last, with
// the list already up to date.
void Frm_khgl::showRefusedOrderAsItIsNow(const db::RecordChanged& refusal)
{
    LoadOrderList();
    if (!m_loaded || !showRowOfKey(*ListView1, Text_kh[0]->text(), [this](int row) { showOrderRow(row); })) {
        m_loaded.reset();
        newRecordStep();
    }
    ui::showRefusal(refusal, this);
}

// A click on 总金额 sorts by that column now, but the next load goes back to column 1.
void Frm_khgl::ListView1_ColumnClick(int)
{
    // The list itself sorts by the clicked column; from now on every load sorts by 收货人姓名.
    m_sorted = true;
}

// Kept apart from the button's handler so that saving and the refusal path can use it too; it
// catches nothing itself. Clearing includes the key box, and dropping the snapshot makes 修改 return
// at once.
void Frm_khgl::newRecordStep()
{
    for (QLineEdit* box : Text_kh)
        box->clear();
    m_loaded.reset();
    recordButtons().showNewRecord();
}

void Frm_khgl::XPBut_XinZhen_Click()
{
    try {
        newRecordStep();
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("XPBut_XinZhen_Click："), error, this);
    }
}

// Leaves out the key box, so box k becomes field k - 1. The texts are unchecked; checkOrder takes
// them from here.
OrderFields Frm_khgl::typedOrder() const
{
    OrderFields fields;
    for (int k = 1; k < BoxCount; ++k)
        fields[static_cast<size_t>(k - 1)] = Text_kh[k]->text();
    return fields;
}

// Unlike typedOrder this includes the key as the first text, the layout showInBoxes expects back.
QStringList Frm_khgl::boxTexts() const
{
    QStringList texts;
    for (const QLineEdit* box : Text_kh)
        texts << box->text();
    return texts;
}

// Value 0 goes to the key box. A shorter list leaves the remaining boxes as they are, and surplus
// values are ignored: three values set boxes 0 to 2. m_loaded is not touched.
void Frm_khgl::showInBoxes(const QStringList& values)
{
    for (int k = 0; k < BoxCount && k < values.size(); ++k)
        Text_kh[k]->setText(values.at(k));
}

// Checks before the database is asked for, so a rejected order gets no further than that. Returns
// the new key and leaves messages, boxes and the list to the caller; exceptions pass through to
// it.
qint64 Frm_khgl::storeOrder()
{
    const CheckedOrder order = checkOrder(typedOrder());
    OrderRepository repository(m_session.database());
    return repository.insert(order);
}

// Stores the boxes as a new order, even if they were filled by a click. After a failure they keep
// their text for correction.
void Frm_khgl::XPBut_BaoC_Click()
{
    try {
        const qint64 key = storeOrder();
        LoadOrderList();
        ui::message(QStringLiteral("编号为") + QString::number(key) + QStringLiteral("的记录保存成功！"), TitleSystem,
            ui::Icon::Information, ui::Buttons::Ok, this);
        // Last, so that the boxes are emptied only once the order has been stored.
        newRecordStep();
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("XPBut_BaoC_Click："), error, this);
    }
}

// Replaces the clicked order with the contents of the boxes. Without a selected row or a snapshot
// it ends silently.
void Frm_khgl::XPBut_XiuGai_Click()
{
    if (ListView1->selectedRow() < 0 || !m_loaded)
        return;
    try {
        // The key box names the order the boxes show, which is the order remembered as loaded.
        if (parseOrderKey(Text_kh[0]->text()) != m_loaded->key().toLongLong())
            return;
        const CheckedOrder order = checkOrder(typedOrder());
        OrderRepository repository(m_session.database());
        const qint64 newKey = repository.change(*m_loaded, order);
        // The boxes now show the order under its new key: a second 修改 changes it again
        // instead of adding a copy beside it.
        m_loaded = OrderRepository::loadedRow(newKey, order.texts);
        // The key box has to follow the snapshot. If order 15 is stored again under 42, both must
        // say 42, or the comparison at the top would make the next 修改 do nothing.
        Text_kh[0]->setText(QString::number(newKey));
        LoadOrderList();
        ui::message(
            QStringLiteral("收货人姓名为：") + Text_kh[1]->text().trimmed() + QStringLiteral("的记录修改成功！请返回"),
            TitleSystem, ui::Icon::Information, ui::Buttons::Ok, this);
    } catch (const db::RecordChanged& refusal) {
        showRefusedOrderAsItIsNow(refusal);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("XPBut_XiuGai_Click："), error, this);
    }
}

// Works on the ticked rows, not on the clicked one. Snapshots are collected before anything is
// deleted, while the list still shows the rows the user ticked.
void Frm_khgl::Comd_Del_Click()
{
    try {
        const ui::RecordListModel* model = ListView1->records();
        if (!ui::confirmTickedDelete(*model, this))
            return;
        std::vector<db::LoadedRow> ticked;
        for (int row : tickedRows(*model))
            ticked.push_back(loadedOrder(row));
        OrderRepository repository(m_session.database());
        repository.remove(ticked);
        LoadOrderList();
    } catch (const db::RecordChanged& refusal) {
        showRefusedOrderAsItIsNow(refusal);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Comd_Del_Click："), error, this);
    }
}

// Ignores ticks and selection. No snapshots are handed over, so orders that changed since they
// were listed are removed as well.
void Frm_khgl::XPButALLdelete_Click()
{
    // Anything but Ok ends here, before the database is touched.
    if (ui::message(QStringLiteral("确认要删除所有的客户记录吗？"), TitleWarning, ui::Icon::Exclamation,
            ui::Buttons::OkCancel, this)
        != ui::Answer::Ok)
        return;
    try {
        OrderRepository repository(m_session.database());
        repository.removeAll();
        LoadOrderList();
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("XPButALLdelete_Click："), error, this);
    }
}

void Frm_khgl::XPButton1_Click() { LoadOrderList(); }

// The button's caption is the state: it tells whether the help is showing. The closed caption must
// read the same here, below and in buildControls, or the comparison fails and the help cannot be
// opened.
void Frm_khgl::XPButton2_Click()
{
    if (XPButton2->text() == QStringLiteral("帮助显示>>>")) {
        RichTextBox1->setVisible(true);
        // The help shares its place with the list, so it has to be brought to the front to be
        // seen.
        RichTextBox1->raise();
        XPButton2->setText(QStringLiteral("帮助隐藏<<<"));
    } else {
        RichTextBox1->setVisible(false);
        XPButton2->setText(QStringLiteral("帮助显示>>>"));
    }
}

// close() goes through closeEvent, so during an import this button cancels the run and the window
// stays open.
void Frm_khgl::Command4_Click() { close(); }

} // namespace orders
