// The stock page with 10,000 goods in 5 warehouses (a stock row for every goods in every
// warehouse): one warehouse's list and the totals list, each from its statement into the grid,
// and the export of a 50,000-row grid to a GBK comma-separated file. The count sheet of one of
// those warehouses, where two goods in three have a stock-taking row: the list alone, and the
// query button of the window's count page, from the statement to the shaded grid.

#include "BenchWarehouse.h"
#include "platform/accounts/Rights.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "report/FlexGrid.h"
#include "support/DialogScript.h"
#include "warehouse/DocumentColour.h"
#include "warehouse/pages/CountPage.h"
#include "warehouse/pages/frmMain.h"
#include "warehouse/stock/GridReport.h"
#include "warehouse/stock/StockCount.h"
#include "warehouse/stock/StockQueries.h"
#include "warehouse/windows/DocumentFields.h"

#include <QComboBox>
#include <QPushButton>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int ExportedRows = 50000;

void fillGrid(report::FlexGrid& grid, warehouse::StockList list)
{
    grid.setRedraw(false);
    grid.setFixedCols(0);
    grid.setCols(int(list.headers.size()));
    grid.setRows(1);
    grid.setRowTexts(0, list.headers);
    grid.replaceRows(1, std::move(list.cells));
    grid.setRedraw(true);
}

void BM_StockListOneWarehouse(benchmark::State& state)
{
    benchwarehouse::StockFile& data = benchwarehouse::stockFile();
    report::FlexGrid grid;
    grid.resize(1000, 400);
    for (auto _ : state) {
        fillGrid(grid, warehouse::singleWarehouseStock(*data.database, 3, {}));
        benchmark::DoNotOptimize(grid.rows());
    }
    state.counters["rows"] = grid.rows() - 1;
}
BENCHMARK(BM_StockListOneWarehouse)->Unit(benchmark::kMillisecond);

void BM_StockTotals(benchmark::State& state)
{
    benchwarehouse::StockFile& data = benchwarehouse::stockFile();
    report::FlexGrid grid;
    grid.resize(1000, 400);
    for (auto _ : state) {
        fillGrid(grid, warehouse::stockTotals(*data.database));
        benchmark::DoNotOptimize(grid.rows());
    }
    state.counters["rows"] = grid.rows() - 1;
}
BENCHMARK(BM_StockTotals)->Unit(benchmark::kMillisecond);

void BM_StockExport(benchmark::State& state)
{
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("QUORVELLA_HOME");
    qputenv("QUORVELLA_HOME", home.path().toUtf8());
    testsupport::DialogScript dialogs; // the overwrite question is answered OK, the report swallowed
    report::FlexGrid grid;
    grid.setFixedCols(0);
    grid.setCols(9);
    QStringList cells;
    for (int r = 0; r < ExportedRows; ++r)
        cells << QStringLiteral("G%1").arg(r, 6, 10, QLatin1Char('0')) << QStringLiteral("货物%1").arg(r)
              << QStringLiteral("类别%1").arg(r % 50) << QStringLiteral("M%1").arg(r % 1000) << QStringLiteral("个")
              << QString::number(r % 1000) << QStringLiteral("5") << QStringLiteral("1000") << QStringLiteral("3号库");
    grid.setRows(1);
    grid.replaceRows(1, cells);
    const warehouse::GridReportTitles titles { QString(), QStringLiteral("3号库"), 4 };
    for (auto _ : state)
        benchmark::DoNotOptimize(warehouse::ExportGridCsv(&grid, titles, nullptr));
    qputenv("QUORVELLA_HOME", savedHome);
    state.counters["rows"] = ExportedRows;
}
BENCHMARK(BM_StockExport)->Unit(benchmark::kMillisecond);

void BM_CountSheetList(benchmark::State& state)
{
    benchwarehouse::StockFile& data = benchwarehouse::stockFile();
    std::size_t rows = 0;
    for (auto _ : state) {
        const warehouse::CountSheetList sheet
            = warehouse::countSheetList(*data.database, benchwarehouse::CountedWarehouse, {});
        rows = sheet.hasOpeningRow.size();
        benchmark::DoNotOptimize(sheet.list.cells.size());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_CountSheetList)->Unit(benchmark::kMillisecond);

void BM_CountSheetIntoGrid(benchmark::State& state)
{
    benchwarehouse::StockFile& data = benchwarehouse::stockFile();
    // The window stands on a session of its own over the stock file, as the program's shared
    // connection; the user is an advanced one, so the sheet is the editable one.
    platform::Session session;
    session.adoptConnection(std::make_unique<db::Database>(data.database->path(), db::databaseKey()));
    session.signIn(QString(), accounts::AdvancedRights);
    warehouse::DocumentColour colour;
    warehouse::KeptDocumentFields fields;
    {
        frmMain window(session, colour, fields);
        window.resize(1000, 700);
        window.SSTab1->setCurrentIndex(5);
        // The page's controls, found as a user's test finds them: by their object names.
        auto* warehouseBox = window.countPage->findChild<QComboBox*>(QStringLiteral("DataCombo2"));
        auto* query = window.countPage->findChild<QPushButton*>(QStringLiteral("XPBut盘点查询"));
        const auto* sheet = window.countPage->findChild<report::FlexGrid*>(QStringLiteral("MSFGrid2"));
        warehouseBox->setCurrentText(QStringLiteral("%1号库").arg(benchwarehouse::CountedWarehouse));
        for (auto _ : state) {
            query->click();
            benchmark::DoNotOptimize(sheet->rows());
        }
        state.counters["rows"] = sheet->rows() - 1;
    }
}
BENCHMARK(BM_CountSheetIntoGrid)->Unit(benchmark::kMillisecond);

} // namespace
