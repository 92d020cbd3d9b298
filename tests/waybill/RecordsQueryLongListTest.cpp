// The waybill records query's long lists: the window holds a few windows of the listed records,
// read as the list is scrolled, and its rows, sorting and ticks are those of the list held whole.
#include "waybill/Frm_CXdata.h"

#include "platform/db/Database.h"
#include "platform/ui/RecordList.h"
#include "waybill/RecordsQueryFixture.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <memory>

using namespace waybilltest;

namespace {

const QDate FirstDay { 2026, 3, 1 };
// Tens of thousands of records: the list is many times longer than the rows it holds.
constexpr int RecordCount = 20000;
constexpr qsizetype MostHeldRows = ui::RecordListModel::HeldWindows * ui::RecordListModel::WindowRows;

struct ListCase {
    const char* name;
    waybill::ReceiverCondition condition;
    const char* text;
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class RecordsQueryLongListTest : public RecordsQueryFixture, public testing::WithParamInterface<ListCase> {
protected:
    void SetUp() override
    {
        RecordsQueryFixture::SetUp();
        // Printed at times that are not in the order of the ids, so the list (in print-time order)
        // is read id by id; now and then a receiver without a name.
        db::Transaction transaction(db());
        db::Statement insert
            = db().prepare(QStringLiteral("INSERT INTO %1 (jilutime, sjname, sjshi2, sjdanwei) VALUES (?, ?, ?, ?)")
                               .arg(waybill::quotedIdentifier(waybill::queryCarrierName(圆通速递))));
        const QDateTime start(FirstDay, QTime(0, 0));
        for (int i = 0; i < RecordCount; ++i) {
            insert.bind(1, start.addSecs(qint64(i) * 7919 % RecordCount * 60).toString("yyyy-MM-dd HH:mm:ss"));
            if (i % 11 == 0)
                insert.bindNull(2);
            else
                insert.bind(2, QStringLiteral("收件人%1").arg(i % 383));
            insert.bind(3, QStringLiteral("城市%1").arg(i % 29));
            insert.bind(4, QStringLiteral("单位%1").arg(i));
            insert.step();
            insert.reset();
        }
        transaction.commit();
    }
    void TearDown() override
    {
        window.reset();
        RecordsQueryFixture::TearDown();
    }

    waybill::WaybillQueryRequest request() const
    {
        return { 圆通速递, GetParam().condition, QString::fromUtf8(GetParam().text), FirstDay, FirstDay.addDays(30) };
    }

    waybill::Frm_CXdata& query()
    {
        window = std::make_unique<waybill::Frm_CXdata>(session());
        window->resize(1000, 700);
        window->DTPicker2->setDate(FirstDay);
        window->DTPicker3->setDate(FirstDay.addDays(30));
        window->XPRadioButton1[size_t(圆通速递)]->click();
        const std::pair<waybill::ReceiverCondition, QRadioButton*> conditions[]
            = { { waybill::ReceiverCondition::Name, window->XPRadioButton2 },
                  { waybill::ReceiverCondition::City, window->XPRadioButton3 },
                  { waybill::ReceiverCondition::Company, window->XPRadioButton4 } };
        for (const auto& [condition, radio] : conditions) {
            if (condition == GetParam().condition)
                radio->setChecked(true);
        }
        window->Txt_CXtj->blockSignals(true);
        window->Txt_CXtj->setText(QString::fromUtf8(GetParam().text));
        window->Txt_CXtj->blockSignals(false);
        window->Comd_CXData->click();
        return *window;
    }

    static QStringList allRows(const ui::RecordListModel& list)
    {
        QStringList rows;
        for (int row = 0; row < list.rowCount(); ++row)
            rows << list.row(row).join(QLatin1Char('|'));
        return rows;
    }

    std::unique_ptr<waybill::Frm_CXdata> window;
};

TEST_P(RecordsQueryLongListTest, HoldsAFewWindowsAndGivesWhatTheListHeldWholeGives)
{
    waybill::Frm_CXdata& w = query();
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QStringLiteral("; ")).toStdString();
    ui::RecordListModel& list = *w.ListView1->records();
    ui::RecordListModel whole;
    QStringList headers;
    for (int col = 0; col < list.keyColumn(); ++col)
        headers << list.headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    whole.setHeaders(headers);
    whole.setRows(waybill::runWaybillQuery(db(), request()));
    ASSERT_GT(whole.rowCount(), 5 * MostHeldRows);
    ASSERT_EQ(list.rowCount(), whole.rowCount());

    // Scrolled to its end a page at a time and back, drawing each time: a few windows held.
    w.show();
    QScrollBar* bar = w.ListView1->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const int step = bar->pageStep() * 8;
    for (int value = 0; value <= bar->maximum() + step; value += step) {
        bar->setValue(std::min(value, bar->maximum()));
        w.ListView1->viewport()->grab();
        ASSERT_LE(list.heldRows(), MostHeldRows) << value;
    }
    for (int value = bar->maximum(); value >= -step; value -= step) {
        bar->setValue(std::max(value, 0));
        w.ListView1->viewport()->grab();
        ASSERT_LE(list.heldRows(), MostHeldRows) << value;
    }
    EXPECT_EQ(allRows(list), allRows(whole));
    ASSERT_LE(list.heldRows(), MostHeldRows);

    // Ticks on rows far apart reach the same records.
    for (const int row : { 0, whole.rowCount() / 2, whole.rowCount() - 1 }) {
        list.setData(list.index(row, 0), Qt::Checked, Qt::CheckStateRole);
        whole.setData(whole.index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }
    EXPECT_EQ(list.checkedKeys(), whole.checkedKeys());
    // A header click sorts by the column's texts as the whole list does, ticks kept.
    for (const int column : { 3, 1 }) {
        list.sortByText(column);
        whole.sortByText(column);
        EXPECT_EQ(allRows(list), allRows(whole)) << column;
        EXPECT_EQ(list.checkedKeys(), whole.checkedKeys()) << column;
        ASSERT_LE(list.heldRows(), MostHeldRows);
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, RecordsQueryLongListTest,
    testing::Values(
        // Every record of the month, in print-time order: read id by id.
        ListCase { "EveryRecord", waybill::ReceiverCondition::None, "" },
        // The receivers in the cities whose name holds the text: 11 of 29, ids far apart.
        ListCase { "ByReceiverCity", waybill::ReceiverCondition::City, "城市1" }),
    [](const testing::TestParamInfo<ListCase>& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
