// The waybill records query: columns per carrier, the period, conditions, rows, and deleting ticked records.
#include "waybill/WaybillRecordQuery.h"

#include "platform/Refusal.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/DbError.h"
#include "waybill/RecordsQueryFixture.h"

#include <gtest/gtest.h>

using namespace waybill;
using namespace waybilltest;

namespace {

// Runs the records query and the delete of ticked records against a real database and compares
// what comes back by position. A listed row holds the record time twice, then the carrier's fields
// in layout order, and ends with the record's key, one cell past the visible columns. Tests insert
// rows with addRecord, keep the ids it returns, hand them to deleteWaybillRecords, and read what
// is left through recordIds or recordCount. The period is given as a first and a last day, both
// included. The layout test and the tick check at the end use no database.
class WaybillRecordQueryTest : public RecordsQueryFixture {
protected:
    // Returns one cell of each listed row, in the order of the query. The default column 5 is
    // sjname for 圆通速递: two times, then JJname, JJwuName and JJnum come before it. Another carrier
    // needs its own position; 申通到付 has sjname at 3.
    QStringList listedNames(const WaybillQueryRequest& request, int nameColumn = 5)
    {
        QStringList names;
        for (const QStringList& row : runWaybillQuery(db(), request))
            names << row.at(nameColumn);
        return names;
    }
};

TEST(RecordQueryLayoutTest, EachCarrierListsTheTimeTwiceThenOneColumnPerField)
{
    struct Case {
        int carrier;
        const char* table;
        // Counts both time columns but not the record's key: 圆通速递 has 2 times and 11 fields, so
        // 13.
        int columns;
        // Just one of the two time columns has a width in each case: the first for 申通快递, the
        // second for the other carriers. A width of 0 leaves the column in place, so the field
        // positions stay the same.
        int tickColumnWidth;
        int timeColumnWidth;
        const char* lastHeader;
    };
    const Case cases[] = {
        { 申通快递, "申通快递", 10, 2500, 0, "收件人电话" },
        { 汇通快运, "汇通快运", 10, 0, 2500, "收件人电话2" },
        { 圆通速递, "圆通速递", 13, 0, 2500, "收件人电话" },
        { 顺丰速运, "顺丰速运", 10, 0, 2500, "收件人电话" },
        { EMS国内特快, "EMS国内特快", 10, 0, 2500, "收件人电话" },
        { 韵达快运, "韵达快运", 9, 0, 2500, "收件人电话" },
        { 申通到付, "申通到付", 8, 0, 2500, "收件人电话" },
        { 申通淘宝, "申通淘宝", 9, 0, 2500, "收件人电话" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Layouts are found by position, so the carrier constants must keep the order of the
        // layout list.
        const RecordQueryLayout layout = recordQueryLayouts().at(size_t(c.carrier));
        EXPECT_EQ(queryCarrierName(c.carrier), QString::fromUtf8(c.table));
        // Fatal on a mismatch, because the lines below index into the columns.
        ASSERT_EQ(int(layout.columns.size()), c.columns);
        // jilutime is selected once and shown in two columns, which leaves the select list one
        // shorter: 12 entries for the 13 columns of 圆通速递.
        EXPECT_EQ(layout.selectList.size() + 1, c.columns);
        EXPECT_EQ(layout.selectList.first(), "jilutime");
        EXPECT_EQ(layout.columns[0].widthTwips, c.tickColumnWidth);
        EXPECT_EQ(layout.columns[1].widthTwips, c.timeColumnWidth);
        EXPECT_EQ(layout.columns[1].header, "  记录时间");
        // Only a first column that has a width carries a header; the second keeps its header even
        // at width 0.
        EXPECT_EQ(layout.columns[0].header, c.tickColumnWidth ? "  记录时间" : "");
        EXPECT_EQ(layout.columns[2].header, "寄件人姓名");
        EXPECT_EQ(layout.columns.back().header, QString::fromUtf8(c.lastHeader));
    }
}

TEST_F(WaybillRecordQueryTest, ThePeriodRunsFromTheFirstDaysMidnightThroughTheLastDaysLastSecond)
{
    // The first and the fourth time lie one second outside the period, the second and the third
    // exactly on its edges. They are inserted out of order, so the expected list also proves the
    // sorting by time. Each record carries its time as its name, which is what listedNames reads.
    for (const char* time : { "2026-03-01 23:59:59", "2026-03-04 23:59:59", "2026-03-02 00:00:00",
             "2026-03-05 00:00:00", "2026-03-03 12:00:00" })
        addRecord(圆通速递, time, { { "sjname", QString::fromUtf8(time) } });

    const QStringList listed = listedNames({ 圆通速递, ReceiverCondition::None, {}, { 2026, 3, 2 }, { 2026, 3, 4 } });
    EXPECT_EQ(listed, QStringList({ "2026-03-02 00:00:00", "2026-03-03 12:00:00", "2026-03-04 23:59:59" }));

    // A start after the end lists nothing.
    EXPECT_TRUE(
        runWaybillQuery(db(), { 圆通速递, ReceiverCondition::None, {}, { 2026, 3, 4 }, { 2026, 3, 2 } }).empty());
}

TEST_F(WaybillRecordQueryTest, TheConditionLooksForTheTypedTextWithinItsColumn)
{
    const QString day = QStringLiteral("2026-03-02 ");
    addRecord(圆通速递, day + "08:00:00", { { "sjname", "张三" }, { "sjshi2", "上海" }, { "sjdanwei", "甲公司" } });
    addRecord(圆通速递, day + "09:00:00", { { "sjname", "李四" }, { "sjshi2", "北京" } });
    // NULL and empty text are told apart: this record matches no condition on its name or city,
    // not even an empty one, while the empty name at 11:00 matches an empty text.
    addRecord(圆通速递, day + "10:00:00", { { "sjname", QVariant() }, { "sjshi2", QVariant() } });
    addRecord(圆通速递, day + "11:00:00", { { "sjname", "" }, { "sjdanwei", "" } });
    addRecord(圆通速递, day + "12:00:00", { { "sjname", "50%折扣" } });
    addRecord(圆通速递, day + "13:00:00", { { "sjname", "x' or '1'='1" } });

    struct Case {
        ReceiverCondition condition;
        const char* text;
        QStringList times;
    };
    // Typed text is taken literally. A percent sign finds only the name 50%折扣 and an underscore
    // finds nothing, where as LIKE wildcards they would match nearly every name; a quote is
    // ordinary text too.
    const Case cases[] = {
        // An empty text lists every record whose column holds text, an empty one included.
        { ReceiverCondition::Name, "", { "08", "09", "11", "12", "13" } },
        { ReceiverCondition::Name, "张", { "08" } },
        { ReceiverCondition::Name, "x' or '1'='1", { "13" } },
        { ReceiverCondition::Name, "'", { "13" } },
        { ReceiverCondition::Name, "%", { "12" } },
        { ReceiverCondition::Name, "_", {} },
        { ReceiverCondition::City, "上", { "08" } },
        { ReceiverCondition::Company, "", { "08", "11" } },
        // Without a condition the text counts for nothing.
        { ReceiverCondition::None, "张", { "08", "09", "10", "11", "12", "13" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The hour names the record: in "2026-03-02 08:00:00" the two characters from position 11
        // are "08".
        QStringList hours;
        for (const QStringList& row :
            runWaybillQuery(db(), { 圆通速递, c.condition, QString::fromUtf8(c.text), { 2026, 3, 2 }, { 2026, 3, 2 } }))
            hours << row.at(1).mid(11, 2);
        EXPECT_EQ(hours, c.times);
    }
}

TEST_F(WaybillRecordQueryTest, ARowShowsTheTimeTwiceThenEachFieldAndEndsWithTheRecordsKey)
{
    // Two fields test the edges: sjdanwei is NULL and must show as an empty text, and sjtel2 is
    // stored but has no column for this carrier, so its text must not turn up in the row.
    const std::int64_t id = addRecord(圆通速递, "2026-03-02 08:00:00",
        { { "JJname", "王小明" }, { "JJwuName", "耳机" }, { "JJnum", "2" }, { "sjname", "张三" }, { "sjshi2", "上海" },
            { "sjdanwei", QVariant() }, { "sjshen", "上海" }, { "sjshi1", "上海市" }, { "sjqu", "浦东新区" },
            { "sjdizhi", "世纪大道100号" }, { "sjtel1", "13912345678" }, { "sjtel2", "不列出" } });

    const auto rows = runWaybillQuery(db(), { 圆通速递, ReceiverCondition::None, {}, { 2026, 3, 2 }, { 2026, 3, 2 } });

    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0],
        QStringList({ "2026-03-02 08:00:00", "2026-03-02 08:00:00", "王小明", "耳机", "2", "张三", "上海", "", "上海",
            "上海市", "浦东新区", "世纪大道100号", "13912345678", QString::number(id) }));
}

TEST_F(WaybillRecordQueryTest, EachCarriersFieldsFillTheirOwnColumns)
{
    makeRecordTable(申通到付);
    makeRecordTable(汇通快运);
    addRecord(
        申通到付, "2026-03-02 08:00:00", { { "JJname", "寄件人" }, { "sjname", "收件人" }, { "sjtel1", "电话" } });
    addRecord(汇通快运, "2026-03-02 08:00:00", { { "JJname", "寄件人" }, { "sjtel2", "电话2" } });

    const auto toPay = runWaybillQuery(db(), { 申通到付, ReceiverCondition::None, {}, { 2026, 3, 2 }, { 2026, 3, 2 } });
    ASSERT_EQ(toPay.size(), 1u);
    // The first 8 cells are the visible columns; the cut drops the key, which stands at position
    // 8. Fields that were not given read as empty texts.
    EXPECT_EQ(toPay[0].mid(0, 8),
        QStringList({ "2026-03-02 08:00:00", "2026-03-02 08:00:00", "寄件人", "收件人", "", "", "", "电话" }));
    // The sender name fills 寄件人姓名 under a condition as well.
    const auto named
        = runWaybillQuery(db(), { 申通到付, ReceiverCondition::Name, "收", { 2026, 3, 2 }, { 2026, 3, 2 } });
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].at(2), "寄件人");

    const auto huitong
        = runWaybillQuery(db(), { 汇通快运, ReceiverCondition::None, {}, { 2026, 3, 2 }, { 2026, 3, 2 } });
    ASSERT_EQ(huitong.size(), 1u);
    // Position 9 is the last of this carrier's 10 columns, 收件人电话2; the key follows at 10.
    EXPECT_EQ(huitong[0].at(9), "电话2");
}

TEST_F(WaybillRecordQueryTest, ACarrierWithoutItsRecordTableFailsWithTheEnginesError)
{
    // IF EXISTS lets the test start from a missing table whether or not one had been made.
    db().execute(QStringLiteral("DROP TABLE IF EXISTS 申通快递"));
    try {
        runWaybillQuery(db(), { 申通快递, ReceiverCondition::None, {}, { 2026, 3, 2 }, { 2026, 3, 2 } });
        // FAIL returns from the test, so a query that runs without an error cannot pass unnoticed.
        FAIL() << "the query ran";
    } catch (const db::DbError& error) {
        EXPECT_NE(QString::fromUtf8(error.what()).indexOf("no such table: 申通快递"), -1) << error.what();
    }
}

TEST_F(WaybillRecordQueryTest, ADeleteRemovesExactlyTheTickedRecords)
{
    const QString time = QStringLiteral("2026-03-02 08:00:00");
    // The twins agree in time and name, so only the key can tell which one was ticked. The quoted
    // and the NULL name would trip a delete that matched on the shown texts: in SQL, a comparison
    // with NULL is never true.
    const std::int64_t twin1 = addRecord(圆通速递, time, { { "sjname", "张三" } });
    const std::int64_t twin2 = addRecord(圆通速递, time, { { "sjname", "张三" } });
    const std::int64_t quoted = addRecord(圆通速递, time, { { "sjname", "x' or '1'='1" } });
    const std::int64_t nameless = addRecord(圆通速递, time, { { "sjname", QVariant() } });
    const std::int64_t other = addRecord(圆通速递, time, { { "sjname", "李四" } });

    EXPECT_EQ(deleteWaybillRecords(db(), 圆通速递, { twin2, quoted, nameless }), 3);

    EXPECT_EQ(recordIds(圆通速递), std::vector<std::int64_t>({ twin1, other }));
}

TEST_F(WaybillRecordQueryTest, ADeleteThatFailsPartWayRemovesNothing)
{
    const std::int64_t first = addRecord(圆通速递, "2026-03-02 08:00:00", { { "sjname", "张三" } });
    const std::int64_t refused = addRecord(圆通速递, "2026-03-02 09:00:00", { { "sjname", "refuse" } });
    // The trigger lets the first record go and refuses the second. ABORT takes back only the
    // statement that raised it, so records deleted by separate statements come back only if one
    // transaction around them is rolled back.
    db().execute(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON 圆通速递 WHEN OLD.sjname = 'refuse' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    EXPECT_THROW(deleteWaybillRecords(db(), 圆通速递, { first, refused }), db::DbError);

    EXPECT_EQ(recordCount(圆通速递), 2);
}

TEST_F(WaybillRecordQueryTest, ABackupIsQueriedAsItWasAndNeverWritten)
{
    const std::int64_t id = addRecord(圆通速递, "2026-03-02 08:00:00", { { "sjname", "备份前" } });
    // The backup is taken between the two inserts, so it holds the first record and not the
    // second.
    makeBackup(QStringLiteral("VezAZ2026030209.db"));
    addRecord(圆通速递, "2026-03-02 10:00:00", { { "sjname", "备份后" } });

    const auto history = db::openHistoryDatabase(QStringLiteral("VezAZ2026030209.db"));
    const auto rows
        = runWaybillQuery(*history, { 圆通速递, ReceiverCondition::None, {}, { 2026, 3, 2 }, { 2026, 3, 2 } });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(5), "备份前");

    // The id does exist in the backup, so the error comes from the write itself and not from a
    // missing record; the count below confirms that the row is still there.
    EXPECT_THROW(deleteWaybillRecords(*history, 圆通速递, { id }), db::DbError);
    EXPECT_EQ(recordCount(圆通速递, history.get()), 1);
}

TEST(TickedDeleteCheckTest, OnlyLiveRowsOfTheChosenCarrierMayBeDeleted)
{
    struct Case {
        // The carrier whose rows are listed, and the backup file they came from, empty for the
        // live database.
        WaybillListing listing;
        int currentCarrier;
        QString refusal; // empty: allowed
    };
    // A delete is allowed only when the listing is live and its carrier is still the chosen one.
    // The carrier -1 equals no real carrier, so it is refused as a changed one.
    const Case cases[] = {
        { { 圆通速递, "" }, 圆通速递, {} },
        { { 圆通速递, "VezAZ2026030209.db" }, 圆通速递, historyDeleteRefusalText() },
        { { 圆通速递, "" }, 申通快递, carrierChangedRefusalText() },
        { { 申通到付, "" }, 申通淘宝, carrierChangedRefusalText() },
        { { -1, "" }, 申通快递, carrierChangedRefusalText() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal.toStdString());
        try {
            checkTickedDelete(c.listing, c.currentCarrier);
            // Reached only when nothing was thrown, so a case that expects a refusal fails here.
            // An allowed case that is refused fails in the handler, where its expected text is
            // empty.
            EXPECT_TRUE(c.refusal.isEmpty());
        } catch (const platform::Refusal& refusal) {
            EXPECT_EQ(refusal.text(), c.refusal);
            EXPECT_EQ(refusal.title(), "提示");
            EXPECT_EQ(refusal.icon(), platform::MessageIcon::Exclamation);
        }
    }
}

} // namespace
