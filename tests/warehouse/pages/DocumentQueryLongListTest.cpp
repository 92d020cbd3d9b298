// The document query's long lists: the page holds a few windows of the listed lines, read as the
// grid is scrolled, and its cells, shading, print and export are those of the list held whole.
#include "warehouse/pages/DocumentQueryPage.h"

#include "platform/db/Database.h"
#include "report/FlexGrid.h"
#include "report/GridPrintSettings.h"
#include "report/PageDrawing.h"
#include "report/PrintClsMod.h"
#include "report/ReportTestSupport.h"
#include "support/Controls.h"
#include "warehouse/WarehouseContext.h"
#include "warehouse/stock/DocumentQuery.h"
#include "warehouse/stock/GridReport.h"
#include "warehouse/windows/DocumentWindowFixture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

using report::FlexGridModel;
using testsupport::control;

// Tens of thousands of lines: the list is many times longer than the rows the grid holds.
constexpr int DocumentCount = 2400;
constexpr int LinesPerDocument = 10;
constexpr qsizetype MostHeldRows = 1 + FlexGridModel::HeldWindows * FlexGridModel::WindowRows;
const QDate Today(2026, 3, 5);

struct ListCase {
    const char* name;
    int status; // the status radio checked, 4 for every status
    const char* goods; // typed into 货物名称, "" for any
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class DocumentQueryLongListTest : public warehousetest::DocumentWindowFixture,
                                  public testing::WithParamInterface<ListCase> {
protected:
    void SetUp() override
    {
        DocumentWindowFixture::SetUp();
        // Each document's lines stored one after another, documents numbered out of the order they
        // were stored; every third line pending, the others posted or cancelled.
        db::Transaction transaction(db());
        db::Statement insert = db().prepare(
            QStringLiteral("INSERT INTO 领料单 (单据编号, 货物编号, 经办人编号, 仓库编号, 定单状况, 出库时间,"
                           " 出库单价, 申请数量) VALUES (?, 'G1', (SELECT min(编号) FROM 经办人), 1, ?, ?, ?, ?)"));
        const char* const statuses[] = { "待批准", "已审核", "已取消" };
        for (int document = 0; document < DocumentCount; ++document) {
            const int number = document * 7919 % DocumentCount;
            for (int line = 0; line < LinesPerDocument; ++line) {
                const int i = document * LinesPerDocument + line;
                insert.bind(1, QStringLiteral("LL%1").arg(number, 5, 10, QLatin1Char('0')));
                insert.bind(2, QString::fromUtf8(statuses[i % 3]));
                insert.bind(3, QDate(2026, 1, 1).addDays(number % 60).toString(Qt::ISODate));
                insert.bind(4, int64_t(10000 + i % 97 * 125));
                insert.bind(5, int64_t(20000 + i % 13 * 5000));
                insert.step();
                insert.reset();
            }
        }
        transaction.commit();
    }

    warehouse::DocumentQueryFilter filter() const
    {
        warehouse::DocumentQueryFilter filter;
        filter.type = QStringLiteral("领料单");
        filter.date = Today;
        filter.goods = QString::fromUtf8(GetParam().goods);
        filter.status = static_cast<warehouse::DocumentStatusFilter>(GetParam().status);
        return filter;
    }

    void query(warehouse::DocumentQueryPage& page)
    {
        page.RefreshDocumentPage(Today);
        control<QComboBox>(&page, "单据名称")->setCurrentText(QStringLiteral("领料单"));
        control<QLineEdit>(&page, "货物名称单据")->setText(QString::fromUtf8(GetParam().goods));
        control<QRadioButton>(&page, QStringLiteral("XPRadio单据状态_%1").arg(GetParam().status))->setChecked(true);
        control<QPushButton>(&page, "查询")->click();
    }

    // The list as the page showed it before: every row's texts held by a grid.
    static void holdWhole(const FlexGridModel& shown, warehouse::DocumentQueryResult& result, FlexGridModel& whole)
    {
        whole.setFixedCols(0);
        whole.setCols(shown.cols());
        whole.setRows(1);
        for (int col = 0; col < shown.cols(); ++col) {
            whole.setTextMatrix(0, col, shown.textMatrix(0, col));
            whole.setColWidth(col, shown.colWidth(col));
            whole.setColAlignment(col, shown.colAlignment(col));
        }
        whole.replaceRowTexts(1, std::move(result.list.cells));
    }

    // Every page's texts and where they go, as the report engine lays them out for the printer.
    static std::vector<std::pair<QString, report::PrintRect>> printed(FlexGridModel& grid)
    {
        report::GridPrintSettings settings;
        settings.Title1Text = QStringLiteral("领料单单据明细表");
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

    // The file the page's export writes for `grid`, read back and removed.
    static QByteArray exported(report::FlexGrid& grid)
    {
        const QString file = warehouse::ExportGridCsv(
            &grid, warehouse::documentListTitles(QStringLiteral("仓库管理"), QStringLiteral("领料单")), nullptr, Today);
        QFile written(file);
        EXPECT_TRUE(written.open(QIODevice::ReadOnly)) << file.toStdString();
        const QByteArray bytes = written.readAll();
        written.remove();
        return bytes;
    }
};

TEST_P(DocumentQueryLongListTest, HoldsAFewWindowsAndGivesWhatTheListHeldWholeGives)
{
    // The engine's own order of the lines, read whole: newest document first, its lines as stored.
    warehouse::DocumentQueryResult result
        = warehouse::queryDocuments(db(), filter(), warehouse::DocumentLineOrder::AsStored);
    ASSERT_GT(result.list.rowCount(), 5 * MostHeldRows);
    const std::vector<qint64> keys = result.lineKeys;
    report::FlexGrid whole;

    warehouse::DocumentQueryPage page(warehouse::contextOf(session()));
    page.resize(1000, 700);
    query(page);
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QStringLiteral("; ")).toStdString();
    report::FlexGrid& grid = *control<report::FlexGrid>(&page, "MSFGrid1单据");
    holdWhole(grid.grid(), result, whole.grid());
    ASSERT_EQ(grid.rows(), whole.rows());

    // Scrolled to its end a page at a time and back, drawing each time: a few windows held.
    page.show();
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
    // Every cell and its shading, read from the end up and down again.
    const int status = warehouse::documentPageLayout(QStringLiteral("领料单")).shadedColumn;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < grid.rows(); ++i) {
            const int row = pass == 0 ? grid.rows() - 1 - i : i;
            for (int col = 0; col < grid.cols(); ++col)
                ASSERT_EQ(grid.textMatrix(row, col), whole.textMatrix(row, col)) << row << ',' << col;
            if (row > 0) {
                ASSERT_EQ(grid.cellBackColor(row, status), QColor(0xE7, 0xEB, 0xFE)) << row;
            }
        }
    }
    ASSERT_LE(grid.grid().heldRows(), MostHeldRows);

    EXPECT_EQ(exported(grid), exported(whole));
    EXPECT_EQ(printed(grid.grid()), printed(whole.grid()));
    EXPECT_LE(grid.grid().heldRows(), MostHeldRows);
    // The same keys as the whole list's, row by row: a line opened or cancelled is the one shown.
    EXPECT_EQ(warehouse::queryDocuments(db(), filter()).lineKeys, keys);
}

INSTANTIATE_TEST_SUITE_P(Lists, DocumentQueryLongListTest,
    testing::Values(
        // Every line: the lines of the newest documents first, each document's read key by key.
        ListCase { "EveryLine", 4, "" },
        // One status: every third line, keys far apart.
        ListCase { "ThePendingLines", 0, "" },
        // A goods name matched within the name: every line again, through the bound pattern.
        ListCase { "ByGoodsName", 4, "螺" }),
    [](const testing::TestParamInfo<ListCase>& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
