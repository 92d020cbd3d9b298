#include "orders/Frm_ChaXdata.h"

#include "orders/OrderExport.h"
#include "platform/ErrorText.h"
#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HistoryChoice.h"
#include "report/FlexGrid.h"
#include "report/frm_PrinterConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using platform::setGeometryTwips;

namespace orders {

namespace {

    const QColor TotalsGreen = platform::fromWinColor(0x008000);

    QLabel* label(QWidget* parent, const QString& text, int left, int top)
    {
        auto* result = new QLabel(text, parent);
        result->adjustSize();
        result->move(platform::twipsToPx(left), platform::twipsToPx(top));
        return result;
    }

    QPushButton* button(QWidget* parent, const QString& text, int left, int top)
    {
        auto* result = new QPushButton(text, parent);
        setGeometryTwips(result, left, top, 1635, 375);
        return result;
    }

    QLineEdit* totalBox(QWidget* parent, int left, int top)
    {
        auto* box = new QLineEdit(parent);
        setGeometryTwips(box, left, top, 1575, 315);
        box->setReadOnly(true);
        box->setFont(platform::mappedFont(QStringLiteral("宋体"), 10.5));
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, TotalsGreen);
        box->setPalette(palette);
        return box;
    }

} // namespace

Frm_ChaXdata::Frm_ChaXdata(const platform::Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_session(session)
{
    setObjectName(QStringLiteral("Frm_ChaXdata"));
    setWindowTitle(QStringLiteral("数据查询与导出"));
    buildControls();

    // Load: empty grid, today's dates, period 全部, the backup list, the live database, no status.
    setUpGrid();
    DTPicker2->setDate(QueryToday());
    DTPicker3->setDate(QueryToday());
    XPRadioButton1[int(QueryPeriod::All)]->setChecked(true);
    XPRadioButton1_Click(int(QueryPeriod::All));
    fileBackup->addItems(db::backupFileNames());
    m_historyFileName.clear();
    Combo1->addItems(orderStatusEntries());
    Combo1->setCurrentIndex(-1);
}

void Frm_ChaXdata::buildControls()
{
    // 38 px lower than first drawn, taken from the grid: on a 1366x768 desktop with a panel, the
    // window and its title bar then fit the screen.
    setGeometryTwips(this, 60, 450, 15240, 10440);
    platform::setBackColor(this, platform::fromWinColor(0xFFC0C0));
    setFont(platform::mappedFont(QStringLiteral("宋体"), 9));

    XPFrame1 = new QFrame(this);
    setGeometryTwips(XPFrame1, 0, 0, 15075, 2355);

    XPFrame4 = new QFrame(XPFrame1);
    XPFrame4->setFrameShape(QFrame::StyledPanel);
    setGeometryTwips(XPFrame4, 120, 240, 2295, 1995);
    Check2 = new QCheckBox(QStringLiteral("历史数据查询"), XPFrame4);
    Check2->adjustSize();
    Check2->move(platform::twipsToPx(120), platform::twipsToPx(300));
    Label11 = label(XPFrame4, QStringLiteral("请选择查询的历史数据库："), 120, 600);
    fileBackup = new QListWidget(XPFrame4);
    setGeometryTwips(fileBackup, 120, 840, 1935, 990);
    platform::keepAbove(Label11, fileBackup);
    // The check box is as tall as the room above the caption under it, whatever the font.
    Check2->resize(Check2->width(), std::min(Check2->height(), Label11->y() - Check2->y()));

    XPFrame2 = new QGroupBox(QStringLiteral("查询时间选择"), XPFrame1);
    setGeometryTwips(XPFrame2, 3120, 240, 7515, 1995);
    const std::array<QString, 5> captions { QStringLiteral("时间段"), QStringLiteral("全  部"),
        QStringLiteral("当  日"), QStringLiteral("当  月"), QStringLiteral("当  年") };
    const std::array<std::pair<int, int>, 5> places { { { 360, 480 }, { 4680, 1080 }, { 360, 1080 }, { 1800, 1080 },
        { 3360, 1080 } } };
    for (int i = 0; i < 5; ++i) {
        XPRadioButton1[i] = new QRadioButton(captions[i], XPFrame2);
        XPRadioButton1[i]->adjustSize();
        XPRadioButton1[i]->move(platform::twipsToPx(places[i].first), platform::twipsToPx(places[i].second));
        connect(XPRadioButton1[i], &QRadioButton::clicked, this, [this, i] { XPRadioButton1_Click(i); });
    }
    LabelStart = label(XPFrame2, QStringLiteral("开始日期"), 1500, 420);
    DTPicker2 = new QDateEdit(XPFrame2);
    DTPicker2->setCalendarPopup(true);
    DTPicker2->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setGeometryTwips(DTPicker2, 2280, 360, 1560, 330);
    LabelEnd = label(XPFrame2, QStringLiteral("结束日期"), 3900, 420);
    DTPicker3 = new QDateEdit(XPFrame2);
    DTPicker3->setCalendarPopup(true);
    DTPicker3->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setGeometryTwips(DTPicker3, 4680, 360, 1560, 330);
    Label1[2] = label(XPFrame2, QStringLiteral("订单状态："), 420, 1560);
    Combo1 = new QComboBox(XPFrame2);
    Combo1->setEditable(false);
    setGeometryTwips(Combo1, 1440, 1500, 2895, 300);

    Label1[4] = label(XPFrame1, QStringLiteral("销售总金额："), 11160, 300);
    Text_Sumjq = totalBox(XPFrame1, 11160, 540);
    Label1[1] = label(XPFrame1, QStringLiteral("实付邮费："), 11160, 960);
    Text_sfyf = totalBox(XPFrame1, 11160, 1200);
    Label1[3] = label(XPFrame1, QStringLiteral("销售实际金额："), 11160, 1620);
    Text_SumNum = totalBox(XPFrame1, 11160, 1860);
    platform::keepAbove(Label1[4], Text_Sumjq);
    platform::keepAbove(Label1[1], Text_sfyf);
    platform::keepAbove(Label1[3], Text_SumNum);
    for (int i : { 1, 3, 4 }) {
        QPalette green = Label1[i]->palette();
        green.setColor(QPalette::WindowText, TotalsGreen);
        Label1[i]->setPalette(green);
    }

    Comd_ChaX = button(XPFrame1, QStringLiteral("条件查询"), 12960, 360);
    XPButton1 = button(XPFrame1, QStringLiteral("导出Excel文件"), 12960, 840);
    XPBut_Print = button(XPFrame1, QStringLiteral("打印输出"), 12960, 1320);
    Command5 = button(XPFrame1, QStringLiteral("退    出"), 12960, 1800);

    Frame4 = new QFrame(this);
    Frame4->setFrameShape(QFrame::Box);
    QPalette navy = Frame4->palette();
    navy.setColor(QPalette::WindowText, platform::fromWinColor(0x800000));
    Frame4->setPalette(navy);
    setGeometryTwips(Frame4, 120, 2460, 14955, 7965);
    MSFGrid1 = new report::FlexGrid(Frame4);
    setGeometryTwips(MSFGrid1, 60, 120, 14775, 7695);

    connect(Check2, &QCheckBox::clicked, this, &Frm_ChaXdata::Check2_Click);
    connect(Comd_ChaX, &QPushButton::clicked, this, &Frm_ChaXdata::Comd_ChaX_Click);
    connect(XPButton1, &QPushButton::clicked, this, &Frm_ChaXdata::XPButton1_Click);
    connect(XPBut_Print, &QPushButton::clicked, this, &Frm_ChaXdata::XPBut_Print_Click);
    connect(Command5, &QPushButton::clicked, this, &Frm_ChaXdata::Command5_Click);
}

void Frm_ChaXdata::setUpGrid()
{
    MSFGrid1->setCols(OrderColumnCount);
    MSFGrid1->setRowTexts(0, orderColumnHeaders());
    for (int col = 0; col < OrderColumnCount; ++col) {
        MSFGrid1->setColAlignment(col, report::flexAlignCenterCenter);
        MSFGrid1->setColWidth(col, orderColumnWidthsTwips()[size_t(col)]);
    }
    MSFGrid1->setRows(1);
}

void Frm_ChaXdata::XPRadioButton1_Click(int index)
{
    const bool span = index == int(QueryPeriod::TimeSpan);
    DTPicker2->setEnabled(span);
    DTPicker3->setEnabled(span);
}

void Frm_ChaXdata::Check2_Click() { m_historyFileName = ui::historyCheckClicked(*Check2, *fileBackup, this); }

QueryPeriod Frm_ChaXdata::chosenPeriod() const
{
    for (int i = 0; i < 5; ++i) {
        if (XPRadioButton1[i]->isChecked())
            return QueryPeriod(i);
    }
    return QueryPeriod::All;
}

void Frm_ChaXdata::Comd_ChaX_Click()
{
    OrderQueryRequest request;
    request.period = chosenPeriod();
    request.from = DTPicker2->date();
    request.to = DTPicker3->date();
    request.status = Combo1->currentText();
    try {
        // The previous list is let go before the new one is read: a long list is held once, not twice.
        MSFGrid1->setRows(1);
        OrderQueryList result;
        if (!m_historyFileName.isEmpty()) {
            // Each query reads the list's current choice again; the list keeps the file open.
            if (const QString chosen = ui::chosenBackupFile(*fileBackup); !chosen.isEmpty())
                m_historyFileName = chosen;
            const std::shared_ptr<db::Database> history = db::openHistoryDatabase(m_historyFileName);
            result = listOrderQuery([history]() -> db::Database& { return *history; }, request, QueryToday());
        } else {
            // The list, its totals and every row read later (scrolled to, printed, exported) come
            // from the moment of the query, on a connection of the list's own that it closes when
            // it is replaced or the window goes, or gives up to the shared connection when the
            // program takes the file to itself.
            result = listOrderQuery(
                db::readSnapshot(db::openOtherConnection(m_session.connectionString(), db::Database::Mode::ReadOnly),
                    [&session = m_session]() -> db::Database& { return session.database(); }),
                request, QueryToday());
        }
        // The grid reads the listed orders as they are shown, a few hundred at a time, and holds
        // none of the others.
        MSFGrid1->grid().showRowSource(1, std::move(result.rows));
        // An empty result shows zero totals, never the figures of the previous query.
        showTotals(result.totals);
        if (!result.unread.empty())
            ui::message(
                unreadOrdersText(result.unread), QStringLiteral("提示"), ui::Icon::Exclamation, ui::Buttons::Ok, this);
    } catch (const std::exception& error) {
        // Nothing of the previous query stays behind under the new one's period: printing or
        // exporting now would send its rows under the wrong subtitle.
        showRows({});
        showTotals({});
        reportFailure(error);
    }
}

void Frm_ChaXdata::showRows(report::GridTexts&& cells)
{
    // Everything under the heading row is replaced in one step and the grid is redrawn once; the
    // grid takes the list's spans and store over, neither copied.
    MSFGrid1->grid().replaceRowTexts(1, std::move(cells));
}

void Frm_ChaXdata::showTotals(const OrderTotals& totals)
{
    const TotalsTexts texts = totalsTexts(totals);
    Text_Sumjq->setText(texts.amount);
    Text_sfyf->setText(texts.postage);
    Text_SumNum->setText(texts.net);
}

void Frm_ChaXdata::XPButton1_Click()
{
    if (MSFGrid1->rows() <= 1)
        return;
    try {
        showWorkbook(exportOrderGrid(MSFGrid1->grid()));
    } catch (const std::exception& error) {
        reportFailure(error);
    }
}

void Frm_ChaXdata::XPBut_Print_Click()
{
    if (MSFGrid1->rows() <= 1)
        return;
    prepareGridForPrint(MSFGrid1->grid());
    const ReportTitles titles = orderReportTitles(chosenPeriod(), QueryToday(), DTPicker2->date(), DTPicker3->date());
    // The print reports nothing of its own: the dialog shows its own messages, anything else is let go.
    try {
        report::frm_PrinterConfig::printReport(MSFGrid1, titles.title1, titles.title2, report::flexAlignGeneral, this);
    } catch (const std::exception&) {
    }
}

void Frm_ChaXdata::Command5_Click() { close(); }

void Frm_ChaXdata::reportFailure(const std::exception& error)
{
    ui::message(
        platform::plainErrorMessage(error), QStringLiteral("提示"), ui::Icon::Exclamation, ui::Buttons::Ok, this);
}

} // namespace orders
