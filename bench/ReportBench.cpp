// The report engine on a 20,000-row, 12-column grid: cutting it into pages, previewing page 1,
// and printing every page to a PDF file.

#include "report/FlexGridModel.h"
#include "report/Pagination.h"
#include "report/PrintClsMod.h"
#include "report/PrintOutput.h"

#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int BodyRows = 20000;
constexpr int Cols = 12;

// The grid of an order list: one heading row, 20,000 rows of twelve texts.
const report::FlexGridModel& bigGrid()
{
    // Both statics outlive the call, so the first benchmark to ask builds the grid and the later
    // ones share it; each asks before its timed loop, which keeps the filling out of the figures.
    static report::FlexGridModel grid;
    static bool ready = false;
    if (!ready) {
        // Off while 20,001 × 12 = 240,012 cells are set one by one, and on again only once the
        // grid is complete.
        grid.setRedraw(false);
        grid.setFixedCols(0);
        grid.setCols(Cols);
        grid.setRows(BodyRows + 1);
        for (int c = 0; c < Cols; ++c) {
            grid.setColWidth(c, 1200);
            grid.setTextMatrix(0, c, QStringLiteral("栏目%1").arg(c + 1));
        }
        // Columns 0, 3, 6 and 9 take a number with two decimals, the other eight a text: row 2
        // holds "14.50" and "客户2".
        for (int r = 1; r <= BodyRows; ++r)
            for (int c = 0; c < Cols; ++c)
                grid.setTextMatrix(r, c, c % 3 ? QStringLiteral("客户%1").arg(r) : QString::number(r * 7.25, 'f', 2));
        grid.setMergeCells(report::flexMergeFree);
        grid.setRedraw(true);
        ready = true;
    }
    return grid;
}

void BM_PaginateTwentyThousandRows(benchmark::State& state)
{
    const auto& grid = bigGrid();
    report::GridPrintSettings settings;
    // Done once, ahead of the loop, because the two pagination calls below are made directly
    // rather than through PrintGrid.
    report::NormalizePrintSettings(settings);
    for (auto _ : state) {
        // Declared inside the loop so that each pass starts with empty break lists and zeroed
        // totals.
        std::vector<int> colBreaks;
        std::vector<int> rowBreaks;
        int running = 0;
        int fixedHeight = 0;
        benchmark::DoNotOptimize(report::PaginateColumns(colBreaks, settings, grid, running));
        benchmark::DoNotOptimize(report::PaginateRows(rowBreaks, settings, grid, fixedHeight, running));
    }
}
BENCHMARK(BM_PaginateTwentyThousandRows)->Unit(benchmark::kMillisecond);

void BM_PreviewFirstPage(benchmark::State& state)
{
    const auto& grid = bigGrid();
    for (auto _ : state) {
        // Fresh settings and a fresh picture for each pass, so nothing carries over from the pass
        // before.
        report::GridPrintSettings settings;
        report::PictureOutput picture;
        benchmark::DoNotOptimize(report::PrintGrid(settings, &grid, picture, 1));
    }
}
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond);

void BM_PrintAllPagesToPdf(benchmark::State& state)
{
    const auto& grid = bigGrid();
    QTemporaryDir folder;
    int pages = 0;
    for (auto _ : state) {
        // The printer must be fully set up here, since the output takes ownership of it below and
        // the local pointer is then empty.
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setFullPage(true);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setOutputFileName(folder.filePath(QStringLiteral("report.pdf")));
        report::PrinterOutput output(std::move(printer));
        report::GridPrintSettings settings;
        const report::GridPrintResult result = report::PrintGrid(settings, &grid, output, 0);
        // A grid too wide for one sheet is also split by columns: 3 row pages by 2 column pages
        // give 6.
        pages = result.RowPages * result.ColPages;
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintAllPagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
