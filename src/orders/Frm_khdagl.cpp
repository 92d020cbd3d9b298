/*
 * Builds and runs a window with an entry page and a query page above a record list. The
 * constructor creates the controls first and then fills the list, because loading writes into
 * those controls. A click copies a list row into the boxes and keeps it in m_loaded as a snapshot
 * of what the user saw. Changes and deletions hand such snapshots to CustomerArchive, and a
 * refusal because the stored entry differs comes back as db::RecordChanged. After a successful
 * save, change or deletion the list is read again from the database.
 */
#include "orders/Frm_khdagl.h"

#include "orders/RecordEntry.h"
#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/db/Session.h"
#include "platform/ui/CentredColumnsDelegate.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "platform/ui/RecordList.h"

#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>

using platform::setGeometryTwips;

namespace orders {

namespace {

    QFont songti(double points, bool bold = false)
    {
        return platform::mappedFont(QStringLiteral("宋体"), points, bold);
    }

    // The positions matter, because showEntries fills columns by number: the entry time goes into
    // 0 and 1, and field i into column i + 2. So 手机号, field 3, belongs under heading 5. A new or
    // moved field has to change here, in the box table, in the widths and in the centred columns
    // together.
    const QStringList ListHeaders { QStringLiteral("记录时间"), QStringLiteral("记录时间"), QStringLiteral("淘宝名"),
        QStringLiteral("客户姓名"), QStringLiteral("QQ号"), QStringLiteral("手机号"), QStringLiteral("兴趣产品"),
        QStringLiteral("地址"), QStringLiteral("备注") };

} // namespace

// The session is kept by reference, so it must outlive the window. The controls must exist before
// Form_Load runs, since it writes to the list, the date and time editors and the buttons.
Frm_khdagl::Frm_khdagl(const platform::Session& session, QWidget* parent, std::function<QDateTime()> now)
    : QWidget(parent, Qt::Window)
    , m_session(session)
{
    // An empty function leaves the default clock from the class in place; calling an empty
    // std::function would throw.
    if (now)
        ArchiveNow = std::move(now);
    buildControls();
    Form_Load();
}

namespace {

    // The design places a page's controls from the top of the tab control, its tab strip
    // included; a Qt page starts below the strip, so they move up by the strip's height.
    constexpr int TabStripTwips = 360;

    // Shifts the controls a page already has, so it belongs after the page is complete and must
    // run once per page: a second call would move them up again. A button placed at 2220 twips
    // ends up about where 1860 would be.
    void movePageControlsUp(QWidget* page)
    {
        const int up = platform::twipsToPx(TabStripTwips);
        // Direct children suffice: the inner widgets of a box or editor are placed relative to it
        // and travel with it. Moving them as well would displace them inside their own control.
        for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->move(child->x(), child->y() - up);
    }

} // namespace

// Lays out the frame, the tab control and the list, then has the two pages filled. Positions are
// in twips, relative to the parent widget.
void Frm_khdagl::buildControls()
{
    setWindowTitle(QStringLiteral("客户档案管理"));
    setFixedSize(platform::twipsToPx(15240), platform::twipsToPx(11010));
    const QColor frameColour = platform::fromWinColor(platform::DefaultInputColor);

    XPFrame2 = new QFrame(this);
    setGeometryTwips(XPFrame2, 0, 0, 15195, 10935);
    platform::setBoxBackColor(XPFrame2, frameColour);
    XPFrame2->setFont(songti(9));

    SSTab1 = new QTabWidget(XPFrame2);
    setGeometryTwips(SSTab1, 60, 0, 15015, 3015);

    LabKh11 = new QLabel(QStringLiteral("单击列头可按升序排列"), XPFrame2);
    setGeometryTwips(LabKh11, 240, 3060, 3735, 255);

    ListView1 = new ui::RecordListView(XPFrame2);
    setGeometryTwips(ListView1, 60, 3360, 14985, 7320);
    connect(ListView1, &ui::RecordListView::recordClicked, this, [this] { ListView1_Click(); });
    // Centres QQ号, 手机号, 兴趣产品, 地址 and 备注; the times and the two names keep the default alignment.
    // The view does not take ownership of a delegate, so it is made the delegate's parent and
    // deletes it that way.
    ListView1->setItemDelegate(new ui::CentredColumnsDelegate({ 4, 5, 6, 7, 8 }, ListView1));
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &Frm_khdagl::ListView1_ColumnClick);

    buildEntryPage();
    buildQueryPage();
    // The shift comes after both pages are built, because it reaches only controls that already
    // exist.
    movePageControlsUp(Frame4);
    movePageControlsUp(XPFrame3);
}

void Frm_khdagl::buildEntryPage()
{
    const QColor frameColour = platform::fromWinColor(platform::DefaultInputColor);
    // Created without a parent; addTab below gives the page to the tab control, which then owns
    // it.
    Frame4 = new QFrame;
    platform::setBoxBackColor(Frame4, frameColour);
    SSTab1->addTab(Frame4, QStringLiteral("新增记录"));

    struct BoxPlace {
        QString caption;
        int left, top, width, height;
    };
    // The index in this table is the field number used throughout: boxFields, setFieldText and
    // list column i + 2 rely on the same order. The top values count from the top of the tab
    // control and are corrected later by movePageControlsUp.
    const std::array<BoxPlace, ArchiveFieldCount> places { {
        { QStringLiteral("淘宝名："), 1140, 480, 3135, 315 },
        { QStringLiteral("客户姓名："), 1140, 960, 3135, 315 },
        { QStringLiteral("QQ号："), 1140, 1440, 3135, 315 },
        { QStringLiteral("手机号："), 5880, 420, 3135, 315 },
        { QStringLiteral("兴趣产品："), 5880, 960, 3135, 315 },
        { QStringLiteral("地址："), 5880, 1500, 3135, 315 },
        { QStringLiteral("备注："), 9840, 420, 4695, 1395 },
    } };
    for (size_t i = 0; i < places.size(); ++i) {
        const BoxPlace& p = places[i];
        LabKh[i] = new QLabel(p.caption, Frame4);
        // The label starts 1080 twips left of its box and is 1050 wide, which leaves a gap of 30.
        // For the first box at 1140 it runs from 60 to 1110. The extra 45 downwards lines its text
        // up with the box.
        setGeometryTwips(LabKh[i], p.left - 1080, p.top + 45, 1050, 255);
        LabKh[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // 手机号 and 备注 take several lines, the others one. Text_kh therefore holds plain QWidget
        // pointers, and its text is read and written through fieldText and setFieldText, not
        // through one widget class.
        if (i == 3 || i == 6) {
            auto* box = new QPlainTextEdit(Frame4);
            // Tab moves on to the next box here too; it never types a tab character into the entry.
            box->setTabChangesFocus(true);
            // 备注 shows its scroll bar permanently; 手机号 is a single line high and has no room for
            // one.
            box->setVerticalScrollBarPolicy(i == 6 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
            box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            Text_kh[i] = box;
        } else {
            Text_kh[i] = new QLineEdit(Frame4);
        }
        setGeometryTwips(Text_kh[i], p.left, p.top, p.width, p.height);
        platform::setBoxBackColor(Text_kh[i], Qt::white);
        if (i < 2)
            Text_kh[i]->setFont(songti(9, true));
    }
    Text_temp = new QLineEdit(Frame4);
    setGeometryTwips(Text_temp, 1140, 180, 1335, 270);
    Text_temp->hide();

    // The five buttons share one row, so only the caption and the left edge differ.
    auto button = [this](const QString& caption, int left) {
        auto* b = new QPushButton(caption, Frame4);
        setGeometryTwips(b, left, 2220, 1185, 375);
        return b;
    };
    XPBut_XinZhen = button(QStringLiteral("新记录"), 1200);
    XPBut_BaoC = button(QStringLiteral("保   存"), 2640);
    XPBut_XiuGai = button(QStringLiteral("修   改"), 4080);
    Comd_Del = button(QStringLiteral("打勾删除"), 5520);
    Command4 = button(QStringLiteral("返  回"), 6960);
    connect(XPBut_XinZhen, &QPushButton::clicked, this, &Frm_khdagl::XPBut_XinZhen_Click);
    connect(XPBut_BaoC, &QPushButton::clicked, this, &Frm_khdagl::XPBut_BaoC_Click);
    connect(XPBut_XiuGai, &QPushButton::clicked, this, &Frm_khdagl::XPBut_XiuGai_Click);
    connect(Comd_Del, &QPushButton::clicked, this, &Frm_khdagl::Comd_Del_Click);
    connect(Command4, &QPushButton::clicked, this, &Frm_khdagl::Command4_Click);
}

void Frm_khdagl::buildQueryPage()
{
    XPFrame3 = new QFrame;
    platform::setBoxBackColor(XPFrame3, platform::fromWinColor(platform::DefaultInputColor));
    SSTab1->addTab(XPFrame3, QStringLiteral("查询记录"));

    auto periodLabel = [this](const QString& caption, int top) {
        auto* label = new QLabel(caption, XPFrame3);
        setGeometryTwips(label, 120, top, 1035, 255);
        label->setFont(songti(9.75));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: rgb(0, 128, 128)"));
    };
    periodLabel(QStringLiteral("起始日期"), 660);
    periodLabel(QStringLiteral("终止时间"), 1200);
    // Each end of the period is edited in two controls, a date and a time, which Comd_CXData_Click
    // joins into one QDateTime.
    auto dateEdit = [this](int top) {
        auto* edit = new QDateEdit(XPFrame3);
        setGeometryTwips(edit, 1200, top, 1275, 315);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
        return edit;
    };
    auto timeEdit = [this](int top) {
        auto* edit = new QTimeEdit(XPFrame3);
        setGeometryTwips(edit, 2520, top, 1095, 300);
        edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        return edit;
    };
    DTP_QSrq = dateEdit(540);
    DTP_QSsj = timeEdit(540);
    DTP_JZrq = dateEdit(1200);
    DTP_JZsj = timeEdit(1200);

    // Radio buttons with the same parent exclude each other, so no button group is needed. None is
    // checked at the start, and a click cannot uncheck the chosen one, only move the choice to
    // another.
    auto radio = [this](const QString& caption, int top) {
        auto* r = new QRadioButton(caption, XPFrame3);
        setGeometryTwips(r, 5460, top, 1335, 300);
        return r;
    };
    XPRadioButton2 = radio(QStringLiteral("淘宝名"), 420);
    XPRadioButton3 = radio(QStringLiteral("客户姓名"), 900);
    XPRadioButton4 = radio(QStringLiteral("QQ号"), 1380);
    XPRadioButton1 = radio(QStringLiteral("地址"), 1800);
    XPRadioButton5 = radio(QStringLiteral("兴趣产品"), 2220);

    auto* prompt = new QLabel(QStringLiteral("请输入条件内容(空为全部)："), XPFrame3);
    setGeometryTwips(prompt, 7140, 480, 2700, 255);
    Txt_CXtj = new QLineEdit(XPFrame3);
    setGeometryTwips(Txt_CXtj, 7200, 900, 2355, 315);
    Txt_CXtj->setFont(songti(10.5));
    Comd_CXData = new QPushButton(QStringLiteral("数据查询 "), XPFrame3);
    setGeometryTwips(Comd_CXData, 7320, 2040, 1515, 375);
    connect(Comd_CXData, &QPushButton::clicked, this, &Frm_khdagl::Comd_CXData_Click);
}

// Sets the colours, the default period and the first list. A failure is reported here and does not
// leave the constructor, so the window still comes into being.
void Frm_khdagl::Form_Load()
{
    try {
        QPalette palette = ListView1->palette();
        palette.setColor(QPalette::Base, QColor(182, 214, 255));
        ListView1->setPalette(palette);
        // The clock is read once, so both dates agree even if midnight passes in between.
        const QDate today = ArchiveNow().date();
        DTP_QSrq->setDate(today);
        DTP_JZrq->setDate(today);
        // The default period is the whole of today, from 00:00:00 to 23:59:59. It applies to the
        // query button alone: the first list below shows the entries of every day.
        DTP_QSsj->setTime(QTime(0, 0, 0));
        DTP_JZsj->setTime(QTime(23, 59, 59));
        LoadCustomerList();
        // No entry has been clicked yet, so there is nothing to change or delete.
        XPBut_XiuGai->setEnabled(false);
        Comd_Del->setEnabled(false);
    } catch (const std::exception& e) {
        ui::reportHandlerFailure(QStringLiteral("Form_Load："), e, this);
    }
}

// at() throws std::out_of_range for an index outside 0 to 6; a negative index becomes a huge
// size_t and is caught the same way.
QString Frm_khdagl::fieldText(int index) const { return entryText(Text_kh.at(static_cast<size_t>(index))); }

void Frm_khdagl::setFieldText(int index, const QString& text)
{
    setEntryText(Text_kh.at(static_cast<size_t>(index)), text);
}

// Takes the texts as typed, without trimming.
ArchiveFields Frm_khdagl::boxFields() const
{
    ArchiveFields fields;
    for (int i = 0; i < ArchiveFieldCount; ++i)
        fields[static_cast<size_t>(i)] = fieldText(i);
    return fields;
}

// Replaces whatever the list shows, including the result of a query, with the whole archive. The
// list is emptied before the database is read, so it stays empty if reading throws; the exception
// goes on to the caller.
void Frm_khdagl::LoadCustomerList()
{
    ui::RecordListModel* list = ListView1->records();
    list->setHeaders(ListHeaders);
    list->clear();
    showColumns();
    SetListViewExStyle(ListView1, ui::RecordListView::HoverSelection, true);
    const std::vector<ArchiveEntry> entries = CustomerArchive(m_session.database()).all();
    // Must precede showEntries, which sorts by this column. Once a heading has been clicked, each
    // full load therefore falls back to 淘宝名, whichever column was chosen.
    m_sortKey = 2;
    showEntries(entries);
}

void Frm_khdagl::showColumns()
{
    const ui::RecordListModel* list = ListView1->records();
    ListView1->setColumnWidthsTwips({ 2100, 0, 1500, 1500, 2500, 900, 2500, 900, 2500 });
    // The second column repeats the entry time for the program's own use and is never shown; so
    // is the list's own key column.
    for (int c = 0; c < list->columnCount(); ++c)
        ListView1->setColumnHidden(c, c == 1 || c == list->keyColumn());
}

// Shared by the full load and the query. Turns the entries into text columns, hands them to the
// list and restores the sorting.
void Frm_khdagl::showEntries(const std::vector<ArchiveEntry>& entries)
{
    // The entry time twice (the second column is the program's own), the fields, and the key.
    constexpr int keyColumn = ArchiveFieldCount + 2;
    // With seven fields the key is column 9 and there are ten columns: 0 and 1 for the time, 2 to
    // 8 for the fields, 9 for the key.
    platform::TextColumns rows(keyColumn + 1);
    for (const ArchiveEntry& e : entries) {
        rows.append(0, e.recordTime);
        rows.append(1, e.recordTime);
        for (int i = 0; i < ArchiveFieldCount; ++i)
            rows.append(i + 2, e.fields[static_cast<size_t>(i)]);
        rows.appendNumber(keyColumn, e.id);
        rows.endRow();
    }
    ui::RecordListModel* list = ListView1->records();
    list->setRows(std::move(rows));
    showColumns();
    // Until a heading is clicked the rows keep the order in which the archive returned them.
    if (m_sortingOn)
        list->sortByText(m_sortKey);
}

void Frm_khdagl::ListView1_Click()
{
    recordListClicked(
        *ListView1, recordButtons(), [this](int row) { showEntryRow(row); }, this);
}

// Rebuilds the entry from the list's texts, not from the database. That is intended: a change or
// deletion has to be compared with what the user saw, and a fresh read would hide another
// program's change.
ArchiveEntry Frm_khdagl::shownEntry(int row) const
{
    const ui::RecordListModel* list = ListView1->records();
    ArchiveEntry entry;
    entry.id = list->key(row).toLongLong();
    // Taken from the hidden copy of the time, column 1.
    entry.recordTime = list->text(row, 1);
    for (int i = 0; i < ArchiveFieldCount; ++i)
        entry.fields[static_cast<size_t>(i)] = list->text(row, i + 2);
    return entry;
}

// The snapshot, the key in Text_temp and the boxes are all set from the same row and have to stay
// together: a change uses the snapshot, and a refusal finds the row again by the key.
void Frm_khdagl::showEntryRow(int row)
{
    const ArchiveEntry entry = shownEntry(row);
    m_loaded = CustomerArchive::loadedRow(entry);
    Text_temp->setText(ListView1->records()->key(row));
    for (int i = 0; i < ArchiveFieldCount; ++i)
        setFieldText(i, entry.fields[static_cast<size_t>(i)]);
}

// Serves refused changes and refused deletions. After a refused deletion it is the entry clicked
// last that is shown again, which need not be one of the ticked ones.
void Frm_khdagl::showRefusedEntryAsItIsNow(const db::RecordChanged& refusal)
{
    // Loading comes first, so the row looked up next carries the current values. It leaves
    // m_loaded and Text_temp alone, which the search still needs.
    LoadCustomerList();
    // m_loaded is tested first because Text_temp keeps an old key after the boxes were emptied for
    // a new record. When the row is found, showEntryRow also renews the snapshot, so the next
    // change starts from the current state.
    if (!m_loaded || !showRowOfKey(*ListView1, Text_temp->text(), [this](int row) { showEntryRow(row); })) {
        m_loaded.reset();
        XPBut_XinZhen_Click();
    }
    ui::showRefusal(refusal, this);
}

RecordButtons Frm_khdagl::recordButtons() const { return { XPBut_BaoC, XPBut_XiuGai, Comd_Del }; }

// Sorts at once and remembers the column for later query results. After a click on QQ号, column 4,
// a query is sorted by column 4 too; a full load goes back to column 2.
void Frm_khdagl::ListView1_ColumnClick(int column)
{
    m_sortKey = column;
    m_sortingOn = true;
    ListView1->records()->sortByText(column);
}

// Also called after a save and when a refused entry no longer exists. Dropping m_loaded makes 修改
// do nothing until an entry is clicked again.
void Frm_khdagl::XPBut_XinZhen_Click()
{
    for (int i = 0; i < ArchiveFieldCount; ++i)
        setFieldText(i, QString());
    m_loaded.reset();
    recordButtons().showNewRecord();
}

// Stores the boxes as a new entry, whether or not an entry was clicked before. If saving throws,
// the boxes keep their text so it can be corrected.
void Frm_khdagl::XPBut_BaoC_Click()
{
    try {
        CustomerArchive(m_session.database()).save(boxFields(), ArchiveNow());
        LoadCustomerList();
        ui::message(QStringLiteral("淘宝名为") + fieldText(0).trimmed() + QStringLiteral("的记录保存成功！"),
            QStringLiteral("系统提示"), ui::Icon::Information, ui::Buttons::Ok, this);
        // Comes after the message, which still reads 淘宝名 from the boxes.
        XPBut_XinZhen_Click();
    } catch (const std::exception& e) {
        ui::reportHandlerFailure(QStringLiteral("XPBut_BaoC_Click："), e, this);
    }
}

void Frm_khdagl::XPBut_XiuGai_Click()
{
    try {
        // Without an entry clicked before there is nothing to change.
        if (ListView1->selectedRow() < 0 || !m_loaded)
            return;
        // Read once, because the same time goes to the archive and into the snapshot below. Two
        // readings could differ, and the next change would then compare against a time that was
        // not stored.
        const QDateTime now = ArchiveNow();
        const ArchiveFields fields = boxFields();
        CustomerArchive archive(m_session.database());
        const int64_t newId = archive.change(*m_loaded, fields, now);
        // The boxes now show the entry under its new key: a second 修改 changes it again instead
        // of copying the entry it replaced. The list shows it trimmed, as it was stored.
        ArchiveEntry stored { newId, CustomerArchive::timeText(now), {} };
        for (size_t i = 0; i < fields.size(); ++i)
            stored.fields[i] = fields[i].trimmed();
        // Reached only when the change succeeded; after an exception the old snapshot stays valid
        // for another attempt.
        m_loaded = CustomerArchive::loadedRow(stored);
        Text_temp->setText(QString::number(newId));
        LoadCustomerList();
        ui::message(QStringLiteral("淘宝名为") + fieldText(0).trimmed() + QStringLiteral("的记录修改成功！请返回"),
            QStringLiteral("系统提示"), ui::Icon::Information, ui::Buttons::Ok, this);
    } catch (const db::RecordChanged& refusal) {
        showRefusedEntryAsItIsNow(refusal);
    } catch (const std::exception& e) {
        ui::reportHandlerFailure(QStringLiteral("XPBut_XiuGai_Click："), e, this);
    }
}

// Deletes the ticked rows, which are independent of the clicked one. The list is left as it is
// when the user declines.
void Frm_khdagl::Comd_Del_Click()
{
    try {
        const ui::RecordListModel* list = ListView1->records();
        if (!ui::confirmTickedDelete(*list, this))
            return;
        std::vector<db::LoadedRow> ticked;
        // Complete snapshots are passed, not just keys, so that an entry another program has
        // changed since it was listed can be refused.
        for (int row : tickedRows(*list))
            ticked.push_back(CustomerArchive::loadedRow(shownEntry(row)));
        CustomerArchive(m_session.database()).remove(ticked);
        LoadCustomerList();
    } catch (const db::RecordChanged& refusal) {
        showRefusedEntryAsItIsNow(refusal);
    } catch (const std::exception& e) {
        ui::reportHandlerFailure(QStringLiteral("Comd_Del_Click："), e, this);
    }
}

// At most one button is checked, so the order of the tests does not matter. With none chosen the
// result is None.
ArchiveColumn Frm_khdagl::chosenColumn() const
{
    if (XPRadioButton2->isChecked())
        return ArchiveColumn::TaobaoName;
    if (XPRadioButton3->isChecked())
        return ArchiveColumn::CustomerName;
    if (XPRadioButton4->isChecked())
        return ArchiveColumn::QQ;
    if (XPRadioButton1->isChecked())
        return ArchiveColumn::Address;
    if (XPRadioButton5->isChecked())
        return ArchiveColumn::Products;
    return ArchiveColumn::None;
}

// Lists the entries of the chosen period. Unlike a full load it keeps m_sortKey, so the result
// follows the heading clicked last.
void Frm_khdagl::Comd_CXData_Click()
{
    try {
        const QDateTime start(DTP_QSrq->date(), DTP_QSsj->time());
        const QDateTime end(DTP_JZrq->date(), DTP_JZsj->time());
        // Emptied first, so that a failed query does not leave earlier rows looking like its
        // result.
        ListView1->records()->clear();
        showEntries(CustomerArchive(m_session.database()).query(chosenColumn(), Txt_CXtj->text(), start, end));
    } catch (const std::exception& e) {
        ui::reportHandlerFailure(QStringLiteral("Comd_CXData_Click："), e, this);
    }
}

void Frm_khdagl::Command4_Click() { close(); }

} // namespace orders
