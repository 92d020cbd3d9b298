// The order query's long lists: the window holds a few windows of the listed orders, read as the
// grid is scrolled, and its totals, cells, export and print are those of the list held whole.
#include "orders/Frm_ChaXdata.h"
#include "orders/OrderExport.h"
#include "orders/OrderExportTemplate.h"
#include "orders/OrderQuery.h"
#include "orders/OrderReport.h"

#include "orders/OrderQueryTestData.h"
#include "platform/DataFolder.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"
#include "platform/office/Workbook.h"
#include "report/FlexGrid.h"
#include "report/GridPrintSettings.h"
#include "report/PageDrawing.h"
#include "report/PrintClsMod.h"
#include "report/ReportTestSupport.h"
#include "support/AppFixture.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

using orders::QueryPeriod;
using report::FlexGridModel;

const QDate QueryDay(2026, 12, 12);
// Tens of thousands of orders: the list is many times longer than the rows the grid holds.
constexpr int OrderCount = 24000;
constexpr qsizetype MostHeldRows = 1 + FlexGridModel::HeldWindows * FlexGridModel::WindowRows;

struct ListCase {
    const char* name;
    QueryPeriod period;
    QString status; // as chosen in the list, "" for none
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class OrderQueryLongListTest : public testsupport::AppFixture, public testing::WithParamInterface<ListCase> {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        orderstest::ensureOrderTable(db());
        // Paid at times that are not in the order of the keys, so a period's list (by the time's
        // index) is not in key order; every fourth closed; now and then an amount that is no number.
        db::Transaction transaction(db());
        db::Statement insert = db().prepare(
            QStringLiteral("INSERT INTO Basic_Khgl (订单付款时间, 收货人姓名, 总金额, 订单状态, 实付邮费, 宝贝标题,"
                           " 联系手机, 收货地址) VALUES (?,?,?,?,?,?,?,?)"));
        const QDateTime monthStart(QDate(2026, 12, 1), QTime(0, 0));
        for (int i = 0; i < OrderCount; ++i) {
            const QDateTime paid = monthStart.addSecs(qint64(i) * 7919 % OrderCount * 100);
            insert.bind(1, paid.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            insert.bind(2, QStringLiteral("收货人%1").arg(i % 977));
            insert.bind(3, i % 997 == 5 ? QStringLiteral("八十") : QString::number(i % 500) + QStringLiteral(".25"));
            insert.bind(4, i % 4 == 0 ? QStringLiteral("交易关闭") : QStringLiteral("交易成功"));
            if (i % 3 == 0)
                insert.bindNull(5);
            else
                insert.bind(5, QString::number(i % 13));
            insert.bind(6, QStringLiteral("宝贝") + QString::number(i % 31));
            insert.bind(7, QStringLiteral("1380013%1").arg(i, 4, 10, QLatin1Char('0')));
            insert.bind(8, QStringLiteral("北京市海淀区%1号").arg(i));
            insert.step();
            insert.reset();
        }
        transaction.commit();
    }
    void TearDown() override
    {
        window.reset();
        AppFixture::TearDown();
    }

    orders::OrderQueryRequest request() const
    {
        return { GetParam().period, {}, {}, GetParam().status.isEmpty() ? QString() : GetParam().status };
    }

    orders::Frm_ChaXdata& query()
    {
        window = std::make_unique<orders::Frm_ChaXdata>(session());
        window->QueryToday = [] { return QueryDay; };
        window->resize(1000, 700);
        window->XPRadioButton1[int(GetParam().period)]->click();
        window->Combo1->setCurrentIndex(window->Combo1->findText(GetParam().status));
        window->Comd_ChaX->click();
        return *window;
    }

    // The list as the window showed it before: every row's texts held by the grid.
    static void holdWhole(const FlexGridModel& shown, orders::OrderQueryResult& result, FlexGridModel& whole)
    {
        whole.setCols(shown.cols());
        whole.setRows(1);
        for (int col = 0; col < shown.cols(); ++col) {
            whole.setTextMatrix(0, col, shown.textMatrix(0, col));
            whole.setColWidth(col, shown.colWidth(col));
            whole.setColAlignment(col, shown.colAlignment(col));
        }
        whole.replaceRowTexts(1, std::move(result.cells));
    }

    static std::vector<QStringList> exported(const FlexGridModel& grid)
    {
        const auto workbook = office::Workbook::open(orders::exportOrderGrid(grid));
        const office::Sheet* sheet = workbook->sheet(orders::OrderExportSheetName);
        EXPECT_NE(sheet, nullptr);
        std::vector<QStringList> rows;
        for (int row = orders::OrderExportFirstDataRow; sheet && row < orders::OrderExportFirstDataRow + grid.rows();
             ++row) {
            QStringList cells;
            for (int col = 1; col <= 12; ++col)
                cells << sheet->cellText(row, col);
            rows.push_back(cells);
        }
        return rows;
    }

    // Every page's texts and where they go, as the report engine lays them out for the printer.
    static std::vector<std::pair<QString, report::PrintRect>> printed(FlexGridModel& grid)
    {
        orders::prepareGridForPrint(grid);
        report::GridPrintSettings settings;
        settings.Title1Text = QStringLiteral("明细数据");
        report::NormalizePrintSettings(settings);
        reporttest::RecordingOutput output;
        report::PrintGrid(settings, &grid, output, 0);
        std::vector<std::pair<QString, report::PrintRect>> texts;
        for (const report::PageDrawing& page : output.pages) {
            for (const report::PageText& cell : page.cells)
                texts.emplace_back(cell.text, cell.rect);
        }
        return texts;
    }

    std::unique_ptr<orders::Frm_ChaXdata> window;
};

TEST_P(OrderQueryLongListTest, HoldsAFewWindowsAndGivesWhatTheListHeldWholeGives)
{
    orders::OrderQueryResult result = orders::runOrderQuery(db(), request(), QueryDay);
    ASSERT_GT(result.rowCount(), size_t(5 * MostHeldRows));
    const orders::TotalsTexts totals = orders::totalsTexts(result.totals);
    const size_t unread = result.unread.size();
    FlexGridModel whole;

    orders::Frm_ChaXdata& w = query();
    report::FlexGrid& grid = *w.MSFGrid1;
    holdWhole(grid.grid(), result, whole);
    EXPECT_EQ(grid.rows(), whole.rows());
    EXPECT_EQ(QStringList({ w.Text_Sumjq->text(), w.Text_sfyf->text(), w.Text_SumNum->text() }),
        QStringList({ totals.amount, totals.postage, totals.net }));
    EXPECT_GT(unread, size_t(0));
    ASSERT_EQ(dialogs.messages.size(), size_t(1)); // the orders whose amounts are no number, named

    // Scrolled to its end a page at a time and back, drawing each time: a few windows held.
    w.show();
    QScrollBar* bar = grid.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const int step = bar->pageStep() * 8;
    for (int value = 0; value <= bar->maximum() + step; value += step) {
        bar->setValue(std::min(value, bar->maximum()));
        grid.viewport()->grab();
        ASSERT_LE(grid.grid().heldRows(), MostHeldRows) << value;
    }
    for (int value = bar->maximum(); value >= -step; value -= step) {
        bar->setValue(std::max(value, 0));
        grid.viewport()->grab();
        ASSERT_LE(grid.grid().heldRows(), MostHeldRows) << value;
    }
    // Every cell, read from the end up and down again.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < grid.rows(); ++i) {
            const int row = pass == 0 ? grid.rows() - 1 - i : i;
            for (int col = 0; col < grid.cols(); ++col)
                ASSERT_EQ(grid.textMatrix(row, col), whole.textMatrix(row, col)) << row << ',' << col;
        }
    }
    ASSERT_LE(grid.grid().heldRows(), MostHeldRows);

    EXPECT_EQ(exported(grid.grid()), exported(whole));
    EXPECT_EQ(printed(grid.grid()), printed(whole));
    EXPECT_LE(grid.grid().heldRows(), MostHeldRows);
}

// Another program changes one listed order (a change stores it again under a new key) and deletes
// another after the query: scrolled to, exported and printed, both show as the query listed and
// totalled them.
TEST_P(OrderQueryLongListTest, ShowsTheOrdersAsTheQueryFoundThem)
{
    orders::OrderQueryResult result = orders::runOrderQuery(db(), request(), QueryDay);
    ASSERT_GT(result.rowCount(), size_t(5 * MostHeldRows));
    const orders::TotalsTexts totals = orders::totalsTexts(result.totals);
    FlexGridModel whole;

    orders::Frm_ChaXdata& w = query();
    report::FlexGrid& grid = *w.MSFGrid1;
    holdWhole(grid.grid(), result, whole);
    ASSERT_EQ(grid.rows(), whole.rows()) << dialogs.texts().join(QStringLiteral("; ")).toStdString();
    const int changedRow = grid.rows() - 3;
    const int deletedRow = grid.rows() / 2;
    {
        const auto other = db::openOtherConnection(db().path());
        db::Transaction transaction(*other);
        db::Statement copy = other->prepare(QStringLiteral("INSERT INTO Basic_Khgl (订单付款时间, 收货人姓名, 总金额,"
                                                           " 订单状态, 实付邮费, 宝贝标题, 联系手机, 收货地址)"
                                                           " SELECT 订单付款时间, '改过的收货人', '99999.00', 订单状态,"
                                                           " 实付邮费, 宝贝标题, 联系手机, 收货地址"
                                                           " FROM Basic_Khgl WHERE 用户编号 = ?"));
        copy.bind(1, int64_t(whole.textMatrix(changedRow, 0).toLongLong()));
        copy.step();
        db::Statement remove = other->prepare(QStringLiteral("DELETE FROM Basic_Khgl WHERE 用户编号 IN (?, ?)"));
        remove.bind(1, int64_t(whole.textMatrix(changedRow, 0).toLongLong()));
        remove.bind(2, int64_t(whole.textMatrix(deletedRow, 0).toLongLong()));
        remove.step();
        ASSERT_EQ(other->changes(), 2);
        transaction.commit();
    }

    w.show();
    QScrollBar* bar = grid.verticalScrollBar();
    bar->setValue(bar->maximum());
    grid.viewport()->grab();
    for (const int row : { changedRow, deletedRow }) {
        for (int col = 0; col < grid.cols(); ++col)
            ASSERT_EQ(grid.textMatrix(row, col), whole.textMatrix(row, col)) << row << ',' << col;
    }
    EXPECT_FALSE(grid.textMatrix(deletedRow, 2).isEmpty());
    EXPECT_EQ(QStringList({ w.Text_Sumjq->text(), w.Text_sfyf->text(), w.Text_SumNum->text() }),
        QStringList({ totals.amount, totals.postage, totals.net }));
    EXPECT_EQ(exported(grid.grid()), exported(whole));
    EXPECT_EQ(printed(grid.grid()), printed(whole));
}

INSTANTIATE_TEST_SUITE_P(Lists, OrderQueryLongListTest,
    testing::Values(
        // Every order, in the order of the keys: windows read in one pass over their range.
        ListCase { "EveryOrder", QueryPeriod::All, {} },
        // The month, in the order of the payment time's index: windows read key by key.
        ListCase { "TheMonthByPaymentTime", QueryPeriod::ThisMonth, {} },
        // Every fourth order: keys too far apart for one pass, read key by key.
        ListCase { "OneStatus", QueryPeriod::All, QStringLiteral("交易关闭") }),
    [](const testing::TestParamInfo<ListCase>& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
