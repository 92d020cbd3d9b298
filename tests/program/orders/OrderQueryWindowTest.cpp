// The order query window (销售业绩查询): periods, status, totals, failing queries and amounts that are no number.
#include "orders/Frm_ChaXdata.h"
#include "orders/OrderExport.h"

#include "orders/OrderQueryTestData.h"
#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "platform/ui/WindowRegistry.h"
#include "report/FlexGrid.h"
#include "shell/MenuActions.h"
#include "support/AppFixture.h"
#include "support/Today.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <memory>

using orderstest::insertOrder;
using orderstest::order;

namespace {

// The values are indexes into XPRadioButton1, so they must follow the order of the radio buttons.
enum Period { TimeSpan = 0, All = 1, Today = 2, ThisMonth = 3, ThisYear = 4 };

// The day the queries count 当天, 当月 and 当年 from, whatever the machine's clock says.
const QDate QueryDay(2026, 12, 12);

// Gives a payment time on the fixed query day in the text form the orders use: todayAt("23:30:00")
// is "2026-12-12 23:30:00".
QString todayAt(const char* time) { return QueryDay.toString("yyyy-MM-dd ") + time; }

// Gives each test an order table and a query window on a fixed day. Orders go in through
// insertOrder() or makeBackup(), query() works the controls as a user would, and listedReceivers()
// and totals() read back what the window shows.
class OrderQueryWindowTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        // The base class goes first, because the table is made in the database it provides.
        AppFixture::SetUp();
        orderstest::ensureOrderTable(db());
    }
    void TearDown() override
    {
        // The window was built on the session, so it is destroyed before the base class takes the
        // application state down.
        window.reset();
        AppFixture::TearDown();
    }

    orders::Frm_ChaXdata& open()
    {
        // The constructor runs before QueryToday is replaced, so the dates it puts into the
        // pickers come from the machine's clock, while later queries count from QueryDay.
        window = std::make_unique<orders::Frm_ChaXdata>(session());
        window->QueryToday = [] { return QueryDay; };
        return *window;
    }

    // For TimeSpan the picker dates must be set before this call, since the last click runs the
    // query. A status missing from the box makes findText return -1, which leaves no status
    // selected.
    void query(Period period, const QString& status = {})
    {
        window->XPRadioButton1[period]->click();
        window->Combo1->setCurrentIndex(window->Combo1->findText(status));
        window->Comd_ChaX->click();
    }

    QStringList listedReceivers() const
    {
        QStringList names;
        // Row 0 is the header, so the rows start at 1 and a grid with one row gives an empty list.
        for (int row = 1; row < window->MSFGrid1->rows(); ++row)
            names << window->MSFGrid1->textMatrix(row, 2);
        return names;
    }

    // The order matters to the callers: the sum of the amounts, the sum of the freight, then the
    // first less the second.
    QStringList totals() const
    {
        return { window->Text_Sumjq->text(), window->Text_sfyf->text(), window->Text_SumNum->text() };
    }

    // A backup copy holding the given receivers, as the backup window leaves it in Backup/.
    void makeBackup(const QString& name, const QStringList& receivers)
    {
        // The connection is local to this function and is released when it returns, before a test
        // queries the copy through the window.
        auto backup = db::openDatabase(platform::dataSubFolder(db::BackupFolderName) + QLatin1Char('/') + name);
        // Paid on the query day, so a query for Today finds these orders in the copy.
        for (const QString& receiver : receivers)
            insertOrder(*backup, order(todayAt("08:00:00"), receiver));
    }

    // Empty until open(), so that a test can store orders and make backups before the window
    // loads.
    std::unique_ptr<orders::Frm_ChaXdata> window;
};

TEST_F(OrderQueryWindowTest, LoadsWithAllOrdersNoStatusAnEmptyGridAndTheBackupList)
{
    makeBackup("VezAZ2026121009.db", {});
    makeBackup("VezAZ2026121110.db", {});
    // The pickers show the real day, which may change while the window opens. Either day is
    // accepted, but both pickers must show the same one, so a run across midnight passes.
    const testsupport::DaysAround days = testsupport::daysAround([&] { open(); });
    orders::Frm_ChaXdata& w = *window;

    EXPECT_EQ(w.windowTitle(), "数据查询与导出");
    EXPECT_TRUE(w.XPRadioButton1[All]->isChecked());
    EXPECT_FALSE(w.DTPicker2->isEnabled());
    EXPECT_TRUE(days.either([&](const QDate& day) { return w.DTPicker2->date() == day && w.DTPicker3->date() == day; }))
        << w.DTPicker2->date().toString().toStdString() << ' ' << w.DTPicker3->date().toString().toStdString();
    EXPECT_EQ(w.Combo1->count(), 7);
    // The box has seven entries but none is chosen at the start, hence index -1 and an empty text.
    EXPECT_EQ(w.Combo1->currentIndex(), -1);
    EXPECT_EQ(w.Combo1->currentText(), "");
    EXPECT_EQ(w.MSFGrid1->rows(), 1);
    EXPECT_EQ(w.MSFGrid1->cols(), 12);
    EXPECT_EQ(w.MSFGrid1->textMatrix(0, 1), "订单付款时间");
    EXPECT_EQ(w.MSFGrid1->textMatrix(0, 11), "收货地址");
    // Column 0 has no width, so the first column a user sees is column 1, the payment time.
    EXPECT_EQ(w.MSFGrid1->colWidth(0), 0);
    EXPECT_EQ(w.MSFGrid1->colWidth(4), 2300);
    EXPECT_EQ(w.fileBackup->count(), 2);
    EXPECT_EQ(w.fileBackup->item(1)->text(), "VezAZ2026121110.db");
    EXPECT_EQ(w.historyFileName(), "");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(OrderQueryWindowTest, MainMenuOpensOneInstanceAndTheBackupFolderIsMade)
{
    // The folder must be missing beforehand, or the last check could not tell that opening the
    // window made it.
    ASSERT_FALSE(QDir(platform::dataFolder() + "/Backup").exists());
    shell::openOrderQuery(nullptr, testsupport::program());
    auto* first = ui::openedWindow<orders::Frm_ChaXdata>();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    shell::openOrderQuery(nullptr, testsupport::program());
    EXPECT_EQ(ui::openedWindow<orders::Frm_ChaXdata>(), first);
    EXPECT_TRUE(QDir(platform::dataFolder() + "/Backup").exists());
    // This window came from the menu action and not from open(), so the fixture's pointer does not
    // hold it and TearDown would leave it open.
    delete first;
}

TEST_F(OrderQueryWindowTest, OnlyTheTimeSpanEnablesTheDatePickers)
{
    orders::Frm_ChaXdata& w = open();
    // The window opens on All, so the first click is a real switch. Coming back to TimeSpan at the
    // end shows that the pickers are enabled again after being disabled.
    for (int period : { TimeSpan, Today, ThisMonth, ThisYear, All, TimeSpan }) {
        w.XPRadioButton1[period]->click();
        EXPECT_EQ(w.DTPicker2->isEnabled(), period == TimeSpan) << period;
        EXPECT_EQ(w.DTPicker3->isEnabled(), period == TimeSpan) << period;
    }
}

TEST_F(OrderQueryWindowTest, AnOrderPaidLateTodayIsListedByDayMonthAndYear)
{
    // Half past eleven at night shows that the day counts to its end and is not cut off at its
    // first moment.
    insertOrder(db(), order(todayAt("23:30:00"), "lateToday"));
    insertOrder(db(), order("2001-05-05 10:00:00", "longAgo"));
    open();
    for (Period period : { Today, ThisMonth, ThisYear }) {
        query(period, "全部");
        EXPECT_EQ(listedReceivers(), QStringList { "lateToday" }) << period;
    }
    query(All, "全部");
    EXPECT_EQ(listedReceivers(), (QStringList { "lateToday", "longAgo" }));
    EXPECT_EQ(window->MSFGrid1->textMatrix(1, 1), todayAt("23:30:00"));

    // The periods count from the window's clock, not the machine's.
    window->QueryToday = [] { return QDate(2001, 5, 5); };
    // The open window asks for the day again at this query, so with the day moved to 2001-05-05
    // the same window lists the old order.
    query(Today, "全部");
    EXPECT_EQ(listedReceivers(), QStringList { "longAgo" });
}

TEST_F(OrderQueryWindowTest, TimeSpanAndStatusComeFromTheControls)
{
    // The three times test the edges of the span: the first second of the first day and the last
    // second of the last day are inside, and one second later is outside.
    insertOrder(db(), order("2026-03-01 00:00:00", "firstOfMarch", "1", "交易成功"));
    insertOrder(db(), order("2026-03-15 23:59:59", "midMarchClosed", "1", "交易关闭"));
    insertOrder(db(), order("2026-03-16 00:00:00", "afterSpan", "1", "交易成功"));
    orders::Frm_ChaXdata& w = open();
    w.DTPicker2->setDate(QDate(2026, 3, 1));
    w.DTPicker3->setDate(QDate(2026, 3, 15));
    query(TimeSpan, "全部");
    EXPECT_EQ(listedReceivers(), (QStringList { "firstOfMarch", "midMarchClosed" }));
    // Same span as before, so only the status narrows two orders down to one.
    query(TimeSpan, "交易关闭");
    EXPECT_EQ(listedReceivers(), QStringList { "midMarchClosed" });
}

TEST_F(OrderQueryWindowTest, TotalsShowTheWorkedExampleAndAnEmptyResultShowsZero)
{
    insertOrder(db(), order("2026-01-01 10:00:00", "a", "100.50", "交易成功", "10"));
    // The empty freight counts as zero: 100.50 + 20.25 = 120.75, 10 + 0 = 10.00, and 120.75 -
    // 10.00 = 110.75.
    insertOrder(db(), order("2026-01-02 10:00:00", "b", "20.25", "交易成功", ""));
    open();
    query(All, "全部");
    EXPECT_EQ(totals(), (QStringList { "120.75", "10.00", "110.75" }));

    // No order has this status. That is a normal result and no failure: just the header row, zeros
    // with two decimals and no message.
    query(All, "等待买家付款");
    EXPECT_EQ(window->MSFGrid1->rows(), 1);
    EXPECT_EQ(totals(), (QStringList { "0.00", "0.00", "0.00" }));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(OrderQueryWindowTest, AFailingQueryIsReportedAndLeavesNothingOfThePreviousOneToPrintOrExport)
{
    insertOrder(db(), order("2026-01-01 10:00:00", "good", "5", "交易成功"));
    open();
    // A query that succeeds comes first, so that there are rows and totals which the failing one
    // has to clear away.
    query(All, "交易成功");
    ASSERT_EQ(listedReceivers(), QStringList { "good" });
    // The table is gone, as in a damaged or foreign file.
    db().execute("ALTER TABLE Basic_Khgl RENAME TO Basic_Khgl_gone");
    query(All, "全部");

    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The message is the word "SQLite" directly followed by the engine's own text, with nothing
    // between them.
    EXPECT_EQ(dialogs.messages[0].text, "SQLiteno such table: Basic_Khgl");
    EXPECT_EQ(dialogs.messages[0].title, "提示");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
    EXPECT_EQ(window->MSFGrid1->rows(), 1);
    EXPECT_EQ(totals(), (QStringList { "0.00", "0.00", "0.00" }));

    // 打印输出 and 导出Excel have nothing to send under the new query's subtitle.
    int printed = 0;
    // Counts each modal dialog and rejects it, so that an unexpected print dialog shows up as a
    // number and does not hold up the test.
    dialogs.modal = [&printed](QDialog&) {
        ++printed;
        return int(QDialog::Rejected);
    };
    window->XPBut_Print->click();
    window->XPButton1->click();
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(desktop.requests.empty());
    // Still the one message of the failed query: both buttons do nothing and say nothing when the
    // grid is empty.
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(orders::exportWorkingCopyPath()));
}

// One order stored by an older version with 总金额 "80,5" used to empty the list, the totals, the
// print and the export of every period that held it.
TEST_F(OrderQueryWindowTest, AnOrderWhoseAmountIsNoNumberIsNamedWhileTheOthersAreListedAndTotalled)
{
    insertOrder(db(), order("2026-01-01 10:00:00", "a", "100.50", "交易成功", "10"));
    // The comma keeps "80,5" from being read as a number. The returned key is kept because the
    // message names the order by it.
    const qint64 bad = insertOrder(db(), order("2026-01-02 10:00:00", "bad", "80,5", "交易成功"));
    insertOrder(db(), order("2026-01-03 10:00:00", "b", "20.25", "交易成功", ""));
    open();
    query(All, "全部");

    EXPECT_EQ(listedReceivers(), (QStringList { "a", "b" }));
    // The same sums as in the worked example, so the unreadable order adds nothing to any of the
    // three, not even a part of its amount.
    EXPECT_EQ(totals(), (QStringList { "120.75", "10.00", "110.75" }));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
        QStringLiteral("下列订单的金额无法读取，没有列出，也没有计入合计，请在客户订单信息中改正：\n"
                       "用户编号%1：总金额“80,5”不是数字")
            .arg(bad));
    EXPECT_EQ(dialogs.messages[0].title, "提示");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);

    // The listed orders go on to the print.
    int printed = 0;
    dialogs.modal = [&printed](QDialog&) {
        ++printed;
        return int(QDialog::Rejected);
    };
    window->XPBut_Print->click();
    EXPECT_EQ(printed, 1);
}

TEST_F(OrderQueryWindowTest, TickingHistoryWithoutAChosenFileIsRefused)
{
    makeBackup("VezAZ2026121110.db", { "old" });
    // A backup is listed, but no row is chosen yet, and that is what the tick is refused for.
    orders::Frm_ChaXdata& w = open();
    w.Check2->click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "请您先选择查询的历史数据库名称!");
    EXPECT_EQ(dialogs.messages[0].title, "操作结果提示");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::None);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
    // The refusal takes the tick back, so the box does not claim a history query while
    // historyFileName() is empty.
    EXPECT_FALSE(w.Check2->isChecked());
    EXPECT_EQ(w.historyFileName(), "");
}

TEST_F(OrderQueryWindowTest, HistoryQueryFollowsTheChosenBackupUntilUnticked)
{
    // The live database and the two copies each hold one order of the same time, so the receiver
    // listed tells which database answered.
    insertOrder(db(), order(todayAt("08:00:00"), "live"));
    makeBackup("VezAZ2026121009.db", { "tenth" });
    makeBackup("VezAZ2026121110.db", { "eleventh" });
    orders::Frm_ChaXdata& w = open();

    w.fileBackup->setCurrentRow(0);
    w.Check2->click();
    EXPECT_EQ(w.historyFileName(), "VezAZ2026121009.db");
    query(Today, "全部");
    EXPECT_EQ(listedReceivers(), QStringList { "tenth" });

    // The tick stays while another row is chosen, and the next query must read the newly chosen
    // copy without ticking again.
    w.fileBackup->setCurrentRow(1);
    query(Today, "全部");
    EXPECT_EQ(listedReceivers(), QStringList { "eleventh" });

    w.Check2->click();
    EXPECT_EQ(w.historyFileName(), "");
    query(Today, "全部");
    EXPECT_EQ(listedReceivers(), QStringList { "live" });
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(OrderQueryWindowTest, AHistoryFileThatIsNoDatabaseIsReported)
{
    QFile file(platform::dataSubFolder(db::BackupFolderName) + "/VezAZ2026121111.db");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An SQLite file starts with a fixed header, which a block of 'x' does not have, so the engine
    // rejects it.
    file.write(QByteArray(4096, 'x'));
    file.close();
    orders::Frm_ChaXdata& w = open();
    w.fileBackup->setCurrentRow(0);
    w.Check2->click();
    query(All, "全部");

    // One message for the tick and the query together, so choosing the file raises none of its
    // own.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // Only the start is compared, as the rest is the engine's wording.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("SQLite")) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialogs.messages[0].title, "提示");
    EXPECT_EQ(w.MSFGrid1->rows(), 1);
}

TEST_F(OrderQueryWindowTest, CloseButtonClosesTheWindow)
{
    orders::Frm_ChaXdata& w = open();
    // Shown first, because a window that was never shown is invisible anyway and the check below
    // would prove nothing.
    w.show();
    w.Command5->click();
    // Closing only hides the window here; the fixture's pointer still owns it, so the reference
    // can be read.
    EXPECT_FALSE(w.isVisible());
}

} // namespace
