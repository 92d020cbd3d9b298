/*
 * Lists one carrier's waybill records for a range of dates and deletes the ones that are ticked.
 * The constructor builds the controls and fills the dates and the backup list. The query handler
 * then turns the radios, the condition text and the dates into one request, resets the columns and
 * gives the list a row source that is read on demand. m_listing links query and delete: a query
 * empties it first and sets it again once the rows are in, and the delete takes its carrier from
 * it. A completed or refused delete ends by running the query again.
 */
#include "waybill/Frm_CXdata.h"

#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "platform/db/LoadedRow.h"
#include "platform/db/Session.h"
#include "platform/ui/CentredColumnsDelegate.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "platform/ui/HistoryChoice.h"
#include "platform/ui/RecordList.h"
#include "platform/ui/WindowRegistry.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

using platform::setGeometryTwips;

namespace waybill {

namespace {

    const QColor FrameColor = platform::fromWinColor(0xE0E0E0);

    // Every column after the two time columns is centred. Where the tick column is zero wide in
    // the carrier's layout it is kept just wide enough for the tick boxes and shows nothing else:
    // the next column shows the same time.
    class RecordQueryDelegate : public ui::CentredColumnsDelegate {
    public:
        explicit RecordQueryDelegate(QObject* parent)
            : ui::CentredColumnsDelegate(centredColumns(), parent)
        {
        }

        // Stores the flag without asking for a repaint; initStyleOption reads it when a cell of
        // column 0 is next drawn.
        void setTicksOnly(bool ticksOnly) { m_ticksOnly = ticksOnly; }

    protected:
        void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
        {
            // The base call comes first because it fills in the option; text cleared before it
            // could be filled in again.
            ui::CentredColumnsDelegate::initStyleOption(option, index);
            if (m_ticksOnly && index.column() == 0) {
                option->text.clear();
                // Dropping HasDisplay as well as the text makes the style lay the cell out as one
                // without text. The check indicator's own flag stays, so the tick box is still
                // drawn.
                option->features &= ~QStyleOptionViewItem::HasDisplay;
            }
        }

    private:
        static QSet<int> centredColumns()
        {
            QSet<int> columns;
            // Gives columns 2 to 15. An index past the last column of a shorter layout matches no
            // cell and does no harm.
            for (int column = 2; column < 16; ++column)
                columns.insert(column);
            return columns;
        }

        bool m_ticksOnly = false;
    };

    // Places a control; a caption wider than its place (the installed fonts run wider than the
    // shop's) widens it rather than being cut.
    void place(QWidget* control, int left, int top, int width, int height)
    {
        setGeometryTwips(control, left, top, width, height);
        // expandedTo takes the larger of each dimension: a control of 80 by 17 pixels with a size
        // hint of 95 by 16 becomes 95 by 17. It grows to the right and downwards, since its top
        // left corner stays put.
        control->resize(control->size().expandedTo(control->sizeHint()));
    }

    QLabel* label(QWidget* parent, const QString& text, int left, int top, int width, int height)
    {
        auto* result = new QLabel(text, parent);
        place(result, left, top, width, height);
        return result;
    }

    QPushButton* button(QWidget* parent, const QString& text, int left, int top)
    {
        auto* result = new QPushButton(text, parent);
        // A twip is 1/1440 inch, so at 96 dots per inch this is 81 by 25 pixels. Unlike place,
        // this keeps the size whatever the caption's length.
        setGeometryTwips(result, left, top, 1215, 375);
        return result;
    }

    QRadioButton* radio(QWidget* parent, const QString& text, int left, int top, int width)
    {
        auto* result = new QRadioButton(text, parent);
        place(result, left, top, width, 255);
        return result;
    }

    QDateEdit* datePicker(QWidget* parent, int left, int top)
    {
        auto* picker = new QDateEdit(parent);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker->setFont(platform::mappedFont(QStringLiteral("宋体"), 10.5));
        setGeometryTwips(picker, left, top, 1455, 375);
        return picker;
    }

    QGroupBox* frame(QWidget* parent, const QString& caption)
    {
        auto* result = new QGroupBox(caption, parent);
        platform::setBackColor(result, FrameColor);
        return result;
    }

    RecordQueryDelegate* queryDelegate(ui::RecordListView* list)
    {
        // The cast is unchecked and holds because buildControls installs a RecordQueryDelegate on
        // the list. Give the list another kind of delegate and this must change too.
        return static_cast<RecordQueryDelegate*>(list->itemDelegate());
    }

} // namespace

// The session is kept by reference and has to outlive the window. buildControls runs before the
// loading steps, which use the pickers and the backup list it creates.
Frm_CXdata::Frm_CXdata(const platform::Session& session, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("Frm_CXdata"));
    setWindowTitle(QStringLiteral("快递数据综合查询"));
    buildControls();

    // Load: yesterday to today, the backup list, the live database.
    DTPicker2->setDate(QDate::currentDate().addDays(-1));
    DTPicker3->setDate(QDate::currentDate());
    try {
        fileBackup->addItems(db::backupFileNames());
    } catch (const std::exception& error) {
        // Without a backup folder the window still queries the live database.
        ui::reportHandlerFailure(QStringLiteral("Form_Load："), error, this);
    }
    m_historyDatabaseFile.clear();
}

// Each control is created with a parent, which deletes it along with the window, and its position
// counts from that parent's corner. The handlers are connected last, so setting the controls up
// triggers none of them.
void Frm_CXdata::buildControls()
{
    setGeometryTwips(this, 2025, 1425, 13320, 9570);
    platform::setBackColor(this, FrameColor);
    setFont(platform::mappedFont(QStringLiteral("宋体"), 9));

    XPFrame1 = new QFrame(this);
    setGeometryTwips(XPFrame1, 60, 120, 13215, 2055);

    XPFrame4 = new QFrame(XPFrame1);
    XPFrame4->setFrameShape(QFrame::StyledPanel);
    platform::setBackColor(XPFrame4, FrameColor);
    setGeometryTwips(XPFrame4, 0, 0, 2295, 1935);
    Check2 = new QCheckBox(QStringLiteral("历史数据查询"), XPFrame4);
    place(Check2, 120, 240, 1575, 255);
    Label11 = label(XPFrame4, QStringLiteral("请选择查询的历史数据库："), 120, 600, 1995, 165);
    fileBackup = new QListWidget(XPFrame4);
    setGeometryTwips(fileBackup, 120, 840, 1935, 990);
    // The check box height below is worked out from Label11's y, so this call has to stay ahead of
    // it.
    platform::keepAbove(Label11, fileBackup);
    // The check box is as tall as the room above the caption under it, whatever the font.
    Check2->resize(Check2->width(), std::min(Check2->height(), Label11->y() - Check2->y()));

    XPFrame2 = frame(XPFrame1, QStringLiteral("条件1"));
    setGeometryTwips(XPFrame2, 2280, 120, 4215, 1815);
    const std::vector<TwipsRect> places = queryRadioPlaces();
    // A radio's position in XPRadioButton1 is the carrier's number: chosenCarrier returns it, and
    // it picks both the column layout and the carrier of the request. Reordering the places
    // without the names and layouts would query the wrong carrier.
    for (int i = 0; i < int(places.size()); ++i) {
        const TwipsRect& place = places[size_t(i)];
        XPRadioButton1.push_back(radio(XPFrame2, queryCarrierName(i), place.left, place.top, place.width));
    }
    XPRadioButton1[0]->setChecked(true);

    XPFrame3 = frame(XPFrame1, QStringLiteral("条件2"));
    setGeometryTwips(XPFrame3, 6480, 120, 6735, 1815);
    // Radio buttons exclude one another within the same parent, so these three in XPFrame3 leave
    // the carrier chosen in XPFrame2 alone. None of them starts checked, so chosenCondition
    // returns None until one is clicked.
    XPRadioButton2 = radio(XPFrame3, QStringLiteral("收件人姓名"), 360, 360, 1215);
    XPRadioButton3 = radio(XPFrame3, QStringLiteral("收件人城市"), 360, 840, 1215);
    XPRadioButton4 = radio(XPFrame3, QStringLiteral("收件人单位"), 360, 1320, 1215);
    Label1[0] = label(XPFrame3, QStringLiteral("请输入条件内容(空为全部)："), 1680, 360, 2415, 255);
    Txt_CXtj = new QLineEdit(XPFrame3);
    Txt_CXtj->setFont(platform::mappedFont(QStringLiteral("宋体"), 10.5));
    platform::setBoxBackColor(Txt_CXtj, Qt::white);
    setGeometryTwips(Txt_CXtj, 1920, 720, 1575, 315);
    Label1[10] = label(XPFrame3, QStringLiteral("开始日期"), 4320, 360, 735, 255);
    DTPicker2 = datePicker(XPFrame3, 5160, 360);
    Label1[9] = label(XPFrame3, QStringLiteral("结束日期"), 4320, 960, 735, 255);
    DTPicker3 = datePicker(XPFrame3, 5160, 900);
    Comd_CXData = button(XPFrame3, QStringLiteral("数据查询 "), 1920, 1320);
    XPBu数据删除 = button(XPFrame3, QStringLiteral("打勾删除"), 3300, 1320);
    Command5 = button(XPFrame3, QStringLiteral("退  出"), 4680, 1320);

    ListView1 = new ui::RecordListView(this);
    setGeometryTwips(ListView1, 60, 2160, 13245, 7260);
    ListView1->setItemDelegate(new RecordQueryDelegate(ListView1));

    // clicked comes from a click and not from setChecked, so code that changes the tick does not
    // run the handler. textChanged, below, does fire for text set by code as well as for typing.
    connect(Check2, &QCheckBox::clicked, this, &Frm_CXdata::Check2_Click);
    connect(Comd_CXData, &QPushButton::clicked, this, &Frm_CXdata::Comd_CXData_Click);
    connect(Txt_CXtj, &QLineEdit::textChanged, this, &Frm_CXdata::Txt_CXtj_Change);
    connect(XPBu数据删除, &QPushButton::clicked, this, &Frm_CXdata::XPBu数据删除_Click);
    connect(Command5, &QPushButton::clicked, this, &Frm_CXdata::Command5_Click);
}

// Changes the database of the next query and nothing else: the rows on screen and m_listing still
// describe the previous one.
void Frm_CXdata::Check2_Click() { m_historyDatabaseFile = ui::historyCheckClicked(*Check2, *fileBackup, this); }

// Returns the number of the checked radio, or -1 when none is checked, which the query handler
// turns into a message.
int Frm_CXdata::chosenCarrier() const
{
    for (int i = 0; i < int(XPRadioButton1.size()); ++i) {
        if (XPRadioButton1[size_t(i)]->isChecked())
            return i;
    }
    return -1;
}

// None is an ordinary result and does not stop a query: the request is sent with it, along with
// whatever text the box holds.
ReceiverCondition Frm_CXdata::chosenCondition() const
{
    if (XPRadioButton2->isChecked())
        return ReceiverCondition::Name;
    if (XPRadioButton3->isChecked())
        return ReceiverCondition::City;
    if (XPRadioButton4->isChecked())
        return ReceiverCondition::Company;
    return ReceiverCondition::None;
}

// Empties the list and shapes it for one carrier. The layout needs at least one column, because
// the width of the first decides whether column 0 shows ticks alone.
void Frm_CXdata::showColumns(const RecordQueryLayout& layout)
{
    QStringList headers;
    for (const RecordListColumn& column : layout.columns)
        headers << column.header;
    ui::RecordListModel* list = ListView1->records();
    list->clear();
    list->setHeaders(headers);

    std::vector<int> widths;
    for (const RecordListColumn& column : layout.columns)
        widths.push_back(column.widthTwips);
    // The widths follow the headers, which determine the columns they apply to. They also precede
    // the tick column's own width below, which would otherwise be set back to zero.
    ListView1->setColumnWidthsTwips(widths);
    const bool ticksOnly = layout.columns.front().widthTwips == 0;
    queryDelegate(ListView1)->setTicksOnly(ticksOnly);
    if (ticksOnly) {
        // With a focus margin of 2 pixels and an indicator of 13, margin is 3 and the column
        // becomes 13 + 4 * 3 = 25 pixels wide.
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListView1) + 1;
        ListView1->setColumnWidth(0, style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, ListView1) + 4 * margin);
    }
}

void Frm_CXdata::Comd_CXData_Click()
{
    const int carrier = chosenCarrier();
    // Checked before anything is cleared, so a query without a carrier leaves the old rows and
    // their m_listing as they were.
    if (carrier < 0) {
        ui::message(QStringLiteral("请您选择要查询的快递公司!"), QStringLiteral("提示！"), ui::Icon::Critical,
            ui::Buttons::Ok, this);
        return;
    }
    // Until the new rows are in, the list holds nothing a delete could reach.
    m_listing = {};
    showColumns(recordQueryLayouts().at(size_t(carrier)));

    // The members are filled by position. The two dates have the same type, so swapping them would
    // still compile; the start date goes first.
    const WaybillQueryRequest request { carrier, chosenCondition(), Txt_CXtj->text(), DTPicker2->date(),
        DTPicker3->date() };
    try {
        std::unique_ptr<db::KeyedRecordRows> rows;
        if (!m_historyDatabaseFile.isEmpty()) {
            // Each history query reads the list's current choice again; the list keeps the file open.
            if (const QString chosen = ui::chosenBackupFile(*fileBackup); !chosen.isEmpty())
                m_historyDatabaseFile = chosen;
            // When the backup list has no choice, the file of the previous history query is opened
            // again. The lambda below holds the shared pointer by value because rows are fetched
            // after this handler has returned, when a reference to the local would dangle.
            const std::shared_ptr<db::Database> history = db::openHistoryDatabase(m_historyDatabaseFile);
            rows = listWaybillRecords([history]() -> db::Database& { return *history; }, request);
        } else {
            // The records and every row read later come from the moment of the query, on a
            // connection of the list's own, given up to the shared connection when the program takes
            // the file to itself.
            rows = listWaybillRecords(
                db::readSnapshot(db::openOtherConnection(m_session.connectionString(), db::Database::Mode::ReadOnly),
                    [&session = m_session]() -> db::Database& { return session.database(); }),
                request);
        }
        // The list reads the records it shows as they are shown, a few hundred at a time.
        ListView1->records()->showRowSource(std::move(rows));
        // Reached when nothing above has thrown. It records the file that was really queried,
        // whatever the history check box is set to later.
        m_listing = { carrier, m_historyDatabaseFile };
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Comd_ChaX_Click："), error, this);
    }
}

// Runs at each change of the text, and keeps the text typed so far even when it shows the
// reminder.
void Frm_CXdata::Txt_CXtj_Change()
{
    if (chosenCondition() != ReceiverCondition::None)
        return;
    ui::message(QStringLiteral("请您选择收件人的查询条件！"), QStringLiteral("友情提示！"), ui::Icon::Information,
        ui::Buttons::Ok, this);
}

void Frm_CXdata::XPBu数据删除_Click()
{
    try {
        // The radio may have been changed since the query, so checkTickedDelete gets both the
        // listing and the carrier chosen now. Its result is not used, so it can stop the delete
        // only by throwing. That has to happen before the operator is asked to confirm.
        const ui::RecordListModel* list = ListView1->records();
        if (list->rowCount() > 0)
            checkTickedDelete(m_listing, chosenCarrier());
        if (!ui::confirmTickedDelete(*list, this))
            return;
        // Each ticked record as the list showed it: it goes only while it is still so.
        std::vector<QStringList> ticked;
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->isChecked(row))
                ticked.push_back(list->row(row));
        }
        // The carrier is the one that filled the list, not the radio checked now. The delete goes
        // to the session's database whatever file the rows came from, which is why the check above
        // needs m_listing.
        deleteListedWaybillRecords(m_session.database(), m_listing.carrier, ticked);
    } catch (const db::RecordChanged& changed) {
        // Another program changed or deleted a ticked record: nothing went, and the list shows the
        // records as they now are.
        ui::showRefusal(changed, this);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Comd_Del_Click："), error, this);
        return;
    }
    // Runs after a delete and after a RecordChanged refusal. A declined confirmation or another
    // failure has returned earlier and leaves rows and ticks in place. The query uses the dates
    // and condition as they stand now.
    Comd_CXData_Click();
}

void Frm_CXdata::Command5_Click() { close(); }

void openWaybillRecordsQuery(const platform::Session& session, QWidget* parent)
{
    // The window lives on this function's stack and is destroyed on return, which sets the
    // QPointer back to null, so the next call opens a new one. A second call can arrive in between
    // because the modal window runs its own event loop.
    static QPointer<Frm_CXdata> open;
    if (open) {
        ui::bringToFront(open);
        return;
    }
    Frm_CXdata window(session, parent);
    open = &window;
    ui::execModal(window);
}

} // namespace waybill
