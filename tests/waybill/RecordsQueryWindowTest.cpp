// The waybill records query window: its start, queries per carrier, conditions, history and deletion.
#include "waybill/Frm_CXdata.h"

#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"
#include "platform/ui/RecordList.h"
#include "support/Today.h"
#include "waybill/RecordsQueryFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace waybilltest;

namespace {

// One fixed day serves the date pickers and the record times, so results do not depend on the date
// the tests run.
const QDate Day { 2026, 3, 2 };
// at("08:00:00") gives "2026-03-02 08:00:00". The fixed-width text sorts in time order.
QString at(const char* time) { return Day.toString("yyyy-MM-dd ") + time; }

// Tests store records first, then call open() and query(), and compare the list model, the tables
// and the messages collected in dialogs. Dialogs are answered there too, so clicks return without
// an operator.
class RecordsQueryWindowTest : public RecordsQueryFixture {
protected:
    void TearDown() override
    {
        // The window was built on the fixture's session, so it must be gone before the base class
        // tears that down.
        window.reset();
        RecordsQueryFixture::TearDown();
    }

    // Replaces the constructor's range of yesterday to today with Day alone. The returned
    // reference holds until the next open() or TearDown().
    waybill::Frm_CXdata& open()
    {
        window = std::make_unique<waybill::Frm_CXdata>(session());
        window->DTPicker2->setDate(Day);
        window->DTPicker3->setDate(Day);
        return *window;
    }

    // The carrier number is the index of its radio button. Both controls are really clicked, so
    // the window's own handlers run as they do for the operator.
    void query(int carrier)
    {
        window->XPRadioButton1[size_t(carrier)]->click();
        window->Comd_CXData->click();
    }

    // Looks the model up anew on each call and hands it out writable, because tests also set ticks
    // through it.
    ui::RecordListModel& list() const { return *window->ListView1->records(); }

    // Texts come in row order, so comparing with an expected list checks the order and the number
    // of rows as well.
    QStringList listedColumn(int column) const
    {
        QStringList texts;
        for (int row = 0; row < list().rowCount(); ++row)
            texts << list().text(row, column);
        return texts;
    }

    // Ticks the listed rows whose column holds `text`.
    void tick(int column, const QString& text)
    {
        // Each matching row is ticked, so a text that occurs twice ticks two rows. The tick itself
        // sits in column 0, whichever column was searched.
        for (int row = 0; row < list().rowCount(); ++row) {
            if (list().text(row, column) == text)
                list().setData(list().index(row, 0), Qt::Checked, Qt::CheckStateRole);
        }
    }

    // Reads the table rather than the window's list, which shows what a delete really did even if
    // the list is stale.
    QStringList remainingNames()
    {
        QStringList names;
        db::Statement statement = db().prepare(QStringLiteral("SELECT sjname FROM 圆通速递 ORDER BY id"));
        // NULL is spelled out so that a record without a name differs from one with an empty name.
        while (statement.step())
            names << (statement.isNull(0) ? QStringLiteral("<Null>") : statement.columnText(0));
        return names;
    }

    // Null until open() is called; a test that needs the constructor's own state builds its window
    // separately.
    std::unique_ptr<waybill::Frm_CXdata> window;
};

TEST_F(RecordsQueryWindowTest, LoadsWithYesterdayToTodayTheFirstCarrierNoConditionAndTheBackupList)
{
    // The later name is made first, so finding VezAZ2026030110.db at row 0 below shows that the
    // list is ordered by name.
    makeBackup("VezAZ2026030209.db");
    makeBackup("VezAZ2026030110.db");
    // Built without open(), which would overwrite the default dates under test.
    std::unique_ptr<waybill::Frm_CXdata> made;
    // The constructor reads the current date itself, so midnight may pass while it runs. The date
    // check therefore accepts either of the days noted around the call.
    const testsupport::DaysAround days
        = testsupport::daysAround([&] { made = std::make_unique<waybill::Frm_CXdata>(session()); });
    waybill::Frm_CXdata& w = *made;

    EXPECT_EQ(w.windowTitle(), "快递数据综合查询");
    EXPECT_TRUE(days.either([&](const QDate& day) {
        return w.DTPicker2->date() == day.addDays(-1) && w.DTPicker3->date() == day;
    })) << w.DTPicker3->date().toString().toStdString();
    const QStringList captions { "申通快递", "汇通快运", "圆通速递", "顺丰速运", "EMS国内特快", "韵达快运", "申通到付",
        "申通淘宝" };
    // The shipped carriers in their order; a carrier added later follows them.
    ASSERT_EQ(w.XPRadioButton1.size(), size_t(waybill::queryCarrierCount()));
    // These two size checks must stop the test, because the loop indexes the buttons by carrier
    // number.
    ASSERT_GE(w.XPRadioButton1.size(), size_t(captions.size()));
    for (int i = 0; i < waybill::queryCarrierCount(); ++i) {
        // Captions are spelled out for the first eight carriers; from index 8 on, the button must
        // agree with queryCarrierName().
        EXPECT_EQ(
            w.XPRadioButton1[size_t(i)]->text(), i < captions.size() ? captions[i] : waybill::queryCarrierName(i));
        EXPECT_EQ(w.XPRadioButton1[size_t(i)]->isChecked(), i == 0);
    }
    for (QRadioButton* condition : { w.XPRadioButton2, w.XPRadioButton3, w.XPRadioButton4 })
        EXPECT_FALSE(condition->isChecked());
    EXPECT_EQ(w.Comd_CXData->text(), "数据查询 ");
    EXPECT_EQ(w.Command5->text(), "退  出");
    EXPECT_EQ(w.fileBackup->count(), 2);
    EXPECT_EQ(w.fileBackup->item(0)->text(), "VezAZ2026030110.db");
    EXPECT_TRUE(w.historyDatabaseFile().isEmpty());
    // Opening the window runs no query by itself.
    EXPECT_EQ(w.ListView1->records()->rowCount(), 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RecordsQueryWindowTest, TheBackupFolderIsMadeWhenMissing)
{
    // The folder has to go before the window is built, since the constructor is what creates it
    // and fills the list from it.
    QDir(db::backupFolderPath()).removeRecursively();
    waybill::Frm_CXdata w(session());
    EXPECT_TRUE(QDir(db::backupFolderPath()).exists());
    EXPECT_EQ(w.fileBackup->count(), 0);
}

TEST_F(RecordsQueryWindowTest, AQueryListsTheCarriersRecordsInTimeOrderUnderItsColumns)
{
    // The later time is stored first, so the expected order can only come from sorting by time,
    // not from insertion.
    addRecord(圆通速递, at("23:59:59"), { { "sjname", "最后一秒" } });
    addRecord(圆通速递, at("00:00:00"), { { "sjname", "零点" } });
    // The range takes in both 00:00:00 and 23:59:59 of the last day but stops short of the next
    // midnight, so this record must stay out.
    addRecord(圆通速递, Day.addDays(1).toString("yyyy-MM-dd 00:00:00"), { { "sjname", "次日零点" } });
    open();

    query(圆通速递);

    // Columns 0 to 12 come before the key column, which holds what identifies a row for deletion.
    EXPECT_EQ(list().keyColumn(), 13);
    EXPECT_EQ(list().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "  记录时间");
    EXPECT_EQ(listedColumn(5), QStringList({ "零点", "最后一秒" }));
    EXPECT_EQ(window->listing().carrier, 圆通速递);
    EXPECT_TRUE(window->listing().historyFile.isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());

    // Nothing found: the headers and no rows, no message.
    window->DTPicker2->setDate(Day.addDays(5));
    // Both ends now stand on 2026-03-07, where no record lies. The new dates take effect with the
    // click that follows.
    window->DTPicker3->setDate(Day.addDays(5));
    window->Comd_CXData->click();
    EXPECT_EQ(list().rowCount(), 0);
    EXPECT_EQ(list().keyColumn(), 13);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RecordsQueryWindowTest, EachCarrierGetsItsColumnCountAndTheTickBoxesStayInSight)
{
    // 圆通速递 is absent here because its table can be filled without being made first.
    for (int carrier : { 申通快递, 汇通快运, 顺丰速运, EMS国内特快, 韵达快运, 申通到付, 申通淘宝 }) {
        makeRecordTable(carrier);
        addRecord(carrier, at("08:00:00"), { { "sjname", "张三" } });
    }
    addRecord(圆通速递, at("08:00:00"), { { "sjname", "张三" } });
    open();
    window->show();

    // Indexed by carrier number; each value is the count of columns before the hidden key column,
    // and so also its index. For 圆通速递, number 2, that is 13.
    const int counts[] = { 10, 10, 13, 10, 10, 9, 8, 9 };
    // The width is asked of the running style, since it differs between platforms.
    const int tickBox = window->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, window->ListView1);
    for (int carrier = 0; carrier < int(std::size(counts)); ++carrier) {
        SCOPED_TRACE(carrier);
        query(carrier);
        // Later checks use row 0, so a carrier that lists nothing must end the test here.
        ASSERT_EQ(list().rowCount(), 1);
        EXPECT_EQ(list().keyColumn(), counts[carrier]);
        EXPECT_TRUE(window->ListView1->isColumnHidden(list().keyColumn()));
        // The tick column is wide enough for its boxes even where the layout leaves it no width.
        EXPECT_GE(window->ListView1->columnWidth(0), tickBox);
        // A wide enough column could still lie outside the visible area, so the cell's rectangle
        // is tested against the viewport too.
        const QRect tickCell = window->ListView1->visualRect(list().index(0, 0));
        EXPECT_TRUE(window->ListView1->viewport()->rect().intersects(tickCell));
        // Masking leaves just the checkable bit, so the item's other flags do not matter.
        EXPECT_EQ(list().flags(list().index(0, 0)) & Qt::ItemIsUserCheckable, Qt::ItemIsUserCheckable);
        // Integer division makes this 166 pixels. For 申通快递 the column is kept at width 0, so
        // column numbers stay the same for the tests.
        EXPECT_EQ(window->ListView1->columnWidth(1), carrier == 申通快递 ? 0 : 2500 / 15);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RecordsQueryWindowTest, ACarrierWithoutRecordsTableAnswersWithTheQueryFailure)
{
    // IF EXISTS lets this pass whether or not the table was there before.
    db().execute(QStringLiteral("DROP TABLE IF EXISTS 顺丰速运"));
    open();
    query(顺丰速运);

    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The text joins the handler's name to SQLite's own error message.
    EXPECT_EQ(dialogs.messages[0].text, "SQLiteComd_ChaX_Click：no such table: 顺丰速运");
    EXPECT_EQ(dialogs.messages[0].title, "提示");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    // The key column is already that of 顺丰速运, so the columns are set up before the failing read.
    EXPECT_EQ(list().keyColumn(), 10);
    EXPECT_EQ(list().rowCount(), 0);
    // A failed query leaves -1, so the listing does not claim to belong to any carrier.
    EXPECT_EQ(window->listing().carrier, -1);
}

TEST_F(RecordsQueryWindowTest, TypingWithoutAConditionIsRemindedAtEveryChangeAndIgnored)
{
    addRecord(圆通速递, at("08:00:00"), { { "sjname", "张三" } });
    addRecord(圆通速递, at("09:00:00"), { { "sjname", "李四" } });
    open();

    // Two keys mean two text changes and so two reminders.
    QTest::keyClicks(window->Txt_CXtj, "zs");
    ASSERT_EQ(dialogs.messages.size(), 2u);
    for (const ui::MessageRequest& message : dialogs.messages) {
        EXPECT_EQ(message.text, "请您选择收件人的查询条件！");
        EXPECT_EQ(message.title, "友情提示！");
        EXPECT_EQ(message.icon, ui::Icon::Information);
    }
    EXPECT_EQ(window->Txt_CXtj->text(), "zs");
    // The typed text stays in the box but does not filter, because no condition button is chosen.
    query(圆通速递);
    EXPECT_EQ(listedColumn(5), QStringList({ "张三", "李四" }));

    window->XPRadioButton2->click();
    // With a condition chosen the change brings no third reminder, and the next query uses the
    // text.
    window->Txt_CXtj->setText("李");
    EXPECT_EQ(dialogs.messages.size(), 2u);
    window->Comd_CXData->click();
    EXPECT_EQ(listedColumn(5), QStringList({ "李四" }));
}

TEST_F(RecordsQueryWindowTest, TickingHistoryWithoutAChosenFileIsRefused)
{
    // A backup is in the list but not selected, so the refusal is about the missing choice and not
    // about an empty list.
    makeBackup("VezAZ2026030209.db");
    open();

    window->Check2->click();

    // The box is unticked again by the refusal, and that change must not raise a second message.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "请您先选择查询的历史数据库名称!");
    EXPECT_EQ(dialogs.messages[0].title, "操作结果提示");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::None);
    EXPECT_FALSE(window->Check2->isChecked());
    EXPECT_TRUE(window->historyDatabaseFile().isEmpty());
}

TEST_F(RecordsQueryWindowTest, AHistoryQueryReadsTheFileNowChosenAndItsRowsCannotBeDeleted)
{
    // Each backup is taken between two inserts, so the sources can be told apart by row count: one
    // record in the first file, two in the second, three in the live database.
    addRecord(圆通速递, at("08:00:00"), { { "sjname", "第一份" } });
    makeBackup("VezAZ2026030209.db");
    addRecord(圆通速递, at("09:00:00"), { { "sjname", "第二份" } });
    makeBackup("VezAZ2026030210.db");
    addRecord(圆通速递, at("10:00:00"), { { "sjname", "现在" } });
    open();

    // The list is ordered by name, so row 0 is the file ending in 09 and row 1 the one ending in
    // 10.
    window->fileBackup->setCurrentRow(0);
    window->Check2->click();
    EXPECT_EQ(window->historyDatabaseFile(), "VezAZ2026030209.db");
    query(圆通速递);
    EXPECT_EQ(listedColumn(5), QStringList({ "第一份" }));

    // Check2 stays ticked while the selection moves. The file is looked up when the query runs,
    // not when the box was ticked.
    window->fileBackup->setCurrentRow(1);
    window->Comd_CXData->click();
    EXPECT_EQ(listedColumn(5), QStringList({ "第一份", "第二份" }));
    EXPECT_EQ(window->listing().historyFile, "VezAZ2026030210.db");

    // The ticked record also exists in the live database, so the checks below look at both places
    // to see that neither lost a row.
    tick(5, "第一份");
    window->XPBu数据删除->click();
    // This single message shows that the refusal comes instead of the confirmation question.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, waybill::historyDeleteRefusalText());
    EXPECT_EQ(dialogs.messages[0].title, "提示");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(remainingNames(), QStringList({ "第一份", "第二份", "现在" }));
    // The opened history database is a temporary that lives until recordCount has returned, so the
    // raw pointer stays valid for the call.
    EXPECT_EQ(recordCount(圆通速递, db::openHistoryDatabase("VezAZ2026030210.db").get()), 2);

    // Unticked, the next query reads the live database again.
    window->Check2->click();
    window->Comd_CXData->click();
    EXPECT_EQ(listedColumn(5), QStringList({ "第一份", "第二份", "现在" }));
}

TEST_F(RecordsQueryWindowTest, ABackupThatIsNoDatabaseIsReported)
{
    QDir().mkpath(db::backupFolderPath());
    // The name has the form of a backup and the file is written before open(), so the window lists
    // it like any other.
    QFile file(db::backupFolderPath() + "/VezAZ2026030211.db");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a database");
    file.close();
    open();
    window->fileBackup->setCurrentRow(0);
    // Choosing and ticking the file raises nothing; the one message expected below comes from the
    // query.
    window->Check2->click();

    query(圆通速递);

    ASSERT_EQ(dialogs.messages.size(), 1u);
    // Only the handler's prefix is compared, since the rest is the database library's wording.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("SQLiteComd_ChaX_Click："))
        << dialogs.messages[0].text.toStdString();
    // As after any failed query here, no carrier counts as listed.
    EXPECT_EQ(window->listing().carrier, -1);
}

TEST_F(RecordsQueryWindowTest, OnlyTheTickedRowsAreDeletedAndTheListIsRebuilt)
{
    // These two records share time and receiver and differ only in JJname, so a delete that went
    // by time and name would take both.
    addRecord(圆通速递, at("08:00:00"), { { "sjname", "张三" }, { "JJname", "甲" } });
    addRecord(圆通速递, at("08:00:00"), { { "sjname", "张三" }, { "JJname", "乙" } });
    // The quotes and SQL words must be handled as plain text; joined into a statement's condition
    // they would match every row.
    addRecord(圆通速递, at("09:00:00"), { { "sjname", "x' or '1'='1" } });
    // A NULL name never equals anything in SQL, so this record can only be deleted if the
    // comparison allows for NULL or goes by the key.
    addRecord(圆通速递, at("10:00:00"), { { "sjname", QVariant() } });
    addRecord(圆通速递, at("11:00:00"), { { "sjname", "李四" } });
    open();
    query(圆通速递);
    ASSERT_EQ(list().rowCount(), 5);

    tick(2, "乙");
    tick(5, "x' or '1'='1");
    // Column 0 also carries the record time, which finds the row whose name is NULL.
    tick(0, at("10:00:00"));
    window->XPBu数据删除->click();

    // No answer was set, and the question then counts as confirmed.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "确认要删除-->>打勾选择的客户记录吗？");
    EXPECT_EQ(dialogs.messages[0].title, "警告");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Question);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::OkCancel);
    EXPECT_EQ(remainingNames(), QStringList({ "张三", "李四" }));
    // Of five records three go. 甲 remains of the look-alike pair, and the empty text belongs to
    // 李四, stored without JJname.
    EXPECT_EQ(listedColumn(2), QStringList({ "甲", "" }));
    EXPECT_EQ(listedColumn(5), QStringList({ "张三", "李四" }));
}

TEST_F(RecordsQueryWindowTest, ADeleteAskedOfNothingChangesNothing)
{
    addRecord(圆通速递, at("08:00:00"), { { "sjname", "张三" } });
    open();

    // An empty list is answered before anything is asked.
    window->XPBu数据删除->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "列表记录为空");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);

    query(圆通速递);
    tick(5, "张三");
    // Applies to the next question alone; the later delete in this test is confirmed again.
    dialogs.answer(ui::Answer::Cancel);
    window->XPBu数据删除->click();
    EXPECT_EQ(remainingNames(), QStringList({ "张三" }));
    // Cancelling keeps the list and its ticks, so the operator need not select again.
    EXPECT_TRUE(list().isChecked(0));

    // Confirmed with no row ticked: nothing goes, and the list is read again.
    list().setChecked(0, false);
    // Stored after the last query, so it can appear in the list only if the delete reads the
    // records again.
    addRecord(圆通速递, at("09:00:00"), { { "sjname", "新来的" } });
    window->XPBu数据删除->click();
    EXPECT_EQ(remainingNames(), QStringList({ "张三", "新来的" }));
    EXPECT_EQ(listedColumn(5), QStringList({ "张三", "新来的" }));
}

TEST_F(RecordsQueryWindowTest, ADeleteAfterTheCarrierChangedIsRefused)
{
    makeRecordTable(申通淘宝);
    addRecord(圆通速递, at("08:00:00"), { { "sjname", "张三" } });
    addRecord(申通淘宝, at("08:00:00"), { { "sjname", "张三" } });
    open();
    query(圆通速递);
    tick(5, "张三");

    // Choosing another carrier leaves the old rows and their ticks on screen, so button and list
    // now disagree. Deleting by the button would aim at the wrong table.
    window->XPRadioButton1[申通淘宝]->click();
    window->XPBu数据删除->click();

    // One message means the refusal comes before any confirmation question.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, waybill::carrierChangedRefusalText());
    EXPECT_EQ(recordCount(圆通速递), 1);
    EXPECT_EQ(recordCount(申通淘宝), 1);

    // Back on the listed carrier the ticked row goes.
    window->XPRadioButton1[圆通速递]->click();
    // No new query is needed, because the refusal kept the tick on the row.
    window->XPBu数据删除->click();
    EXPECT_EQ(recordCount(圆通速递), 0);
    EXPECT_EQ(recordCount(申通淘宝), 1);
}

TEST_F(RecordsQueryWindowTest, AFailedDeleteIsReportedAndTheListStays)
{
    addRecord(圆通速递, at("08:00:00"), { { "sjname", "refuse" } });
    addRecord(圆通速递, at("09:00:00"), { { "sjname", "张三" } });
    // The trigger makes SQLite itself fail the delete of one record, while the other could be
    // deleted.
    db().execute(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON 圆通速递 WHEN OLD.sjname = 'refuse' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    open();
    query(圆通速递);
    tick(5, "张三");
    // Both rows are ticked so that a partial delete would show: whichever is tried first, both
    // must still be stored afterwards.
    tick(5, "refuse");

    window->XPBu数据删除->click();

    // The first message is the confirmation question, the second the error.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, "SQLiteComd_Del_Click：refused");
    EXPECT_EQ(dialogs.messages[1].title, "提示");
    EXPECT_EQ(remainingNames(), QStringList({ "refuse", "张三" }));
    // The ticks survive because a failed delete does not rebuild the list.
    EXPECT_TRUE(list().isChecked(0));
    EXPECT_TRUE(list().isChecked(1));
}

// What another program did to a ticked record between the query and the delete.
enum class Other { Changed, Deleted, ChangedBack };

// Reuses the window helpers and runs the same test once for each value of Other.
class TickedRecordChangedByAnotherProgramTest : public RecordsQueryWindowTest,
                                                public ::testing::WithParamInterface<Other> { };

TEST_P(TickedRecordChangedByAnotherProgramTest, TheTickedRecordsGoOnlyAsListed)
{
    // The id is kept so that the second connection can address exactly this record.
    const std::int64_t first = addRecord(圆通速递, at("08:00:00"), { { "sjname", "张三" }, { "JJname", "甲" } });
    addRecord(圆通速递, at("09:00:00"), { { "sjname", "李四" } });
    open();
    query(圆通速递);
    tick(5, "张三");
    tick(5, "李四");
    {
        // A separate connection to the same file stands for the other program. The inner scope
        // closes it before the delete, so it holds no lock by then.
        const std::unique_ptr<db::Database> other = db::openOtherConnection(db().path());
        const QString update = QStringLiteral("UPDATE 圆通速递 SET JJname = ? WHERE id = ?");
        switch (GetParam()) {
        case Other::Changed:
            db::exec(*other, update, { QStringLiteral("他方改的"), QVariant::fromValue(first) });
            break;
        case Other::Deleted:
            db::exec(*other, QStringLiteral("DELETE FROM 圆通速递 WHERE id = ?"), { QVariant::fromValue(first) });
            break;
        // Two writes end in the listed values. The delete must therefore compare contents, not
        // whether the record was ever written.
        case Other::ChangedBack:
            db::exec(*other, update, { QStringLiteral("他方改的"), QVariant::fromValue(first) });
            db::exec(*other, update, { QStringLiteral("甲"), QVariant::fromValue(first) });
            break;
        }
    }

    window->XPBu数据删除->click();

    // Whether the delete succeeded or was refused, its transaction must be finished, or later
    // writes on this connection would join it.
    EXPECT_FALSE(db().inTransaction());
    if (GetParam() == Other::ChangedBack) {
        // Still as listed: both go, and nothing but the question is shown.
        EXPECT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join('\n').toStdString();
        EXPECT_EQ(recordCount(圆通速递), 0);
        EXPECT_EQ(list().rowCount(), 0);
        return;
    }
    ASSERT_EQ(dialogs.messages.size(), 2u) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(dialogs.messages[1].text, "这条记录已被另一个程序修改或删除，请重新打开后再修改");
    EXPECT_EQ(dialogs.messages[1].title, "提示");
    EXPECT_EQ(dialogs.messages[1].icon, ui::Icon::Exclamation);
    // Nothing went, the other program's change stays, and the list shows the records as they now are.
    if (GetParam() == Other::Changed) {
        // 李四 was unchanged and ticked, yet stays: one mismatch holds back the whole selection.
        EXPECT_EQ(remainingNames(), QStringList({ "张三", "李四" }));
        EXPECT_EQ(listedColumn(2), QStringList({ "他方改的", "" }));
    } else {
        // 李四 is spared here as well; only the record the other program removed is missing.
        EXPECT_EQ(remainingNames(), QStringList({ "李四" }));
        EXPECT_EQ(listedColumn(5), QStringList({ "李四" }));
    }
}

// GoogleTest puts these into the test names, so they must be unique and made of letters, digits or
// underscores.
std::string otherName(const ::testing::TestParamInfo<Other>& param)
{
    switch (param.param) {
    case Other::Changed:
        return "Changed";
    case Other::Deleted:
        return "Deleted";
    case Other::ChangedBack:
        return "ChangedBack";
    }
    // Reached only by a value outside the enum.
    return {};
}

INSTANTIATE_TEST_SUITE_P(Records, TickedRecordChangedByAnotherProgramTest,
    ::testing::Values(Other::Changed, Other::Deleted, Other::ChangedBack), otherName);

TEST_F(RecordsQueryWindowTest, TheMenuOpensOneModalWindowAtATime)
{
    int shown = 0;
    // Runs in place of the modal loop, while the window counts as open.
    dialogs.modal = [&](QDialog& dialog) {
        ++shown;
        EXPECT_EQ(dialog.objectName(), "Frm_CXdata");
        // A second call while this one is open opens nothing more.
        waybill::openWaybillRecordsQuery(session());
        // Ends the modal call as if the window had been dismissed.
        return int(QDialog::Rejected);
    };
    waybill::openWaybillRecordsQuery(session());
    // Had the nested call opened a window, this hook would have run again and the count would be
    // higher.
    EXPECT_EQ(shown, 1);
    // Once the first window has closed, the menu must be able to open another.
    waybill::openWaybillRecordsQuery(session());
    EXPECT_EQ(shown, 2);
}

} // namespace
