// The print-preview library printing a table of 8 columns to a PDF file, as its print button does
// on a printer at 600 dots an inch: the layout, then every page drawn from its own band of rows.
// Reported per print, with pages and the time per page as counters, at 1,000, 5,000 and 10,000
// rows, so that the time per page can be compared across table sizes. The layout alone is
// measured too.

#include "printdll/CPrintListView.h"
#include "printdll/TablePrinter.h"

#include <QDate>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct BenchTable {
    QStringList headings;
    std::vector<QStringList> rows;
    std::vector<int> widths;
};

BenchTable table(int records)
{
    BenchTable t;
    for (int c = 0; c < 8; ++c) {
        t.headings << QStringLiteral("栏目%1").arg(c + 1);
        t.widths.push_back(12 * 6);
    }
    t.rows.reserve(size_t(records));
    for (int r = 0; r < records; ++r) {
        QStringList row;
        for (int c = 0; c < 8; ++c)
            row << QStringLiteral("货%1-%2").arg(r).arg(c);
        t.rows.push_back(std::move(row));
    }
    return t;
}

void BM_QuillonPrintTableToPdf(benchmark::State& state)
{
    const BenchTable t = table(int(state.range(0)));
    const quillon::TableTexts texts { QStringLiteral("库存查询"), t.headings, &t.rows };
    QTemporaryDir folder;
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        quillon::CPrintListView::preparePrinter(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(QStringLiteral("table.pdf")));
        pages = quillon::printTable(printer, quillon::PrintSettings {}, texts, t.widths, QDate(2024, 5, 7));
    }
    state.counters["pages"] = pages;
    state.counters["perPage"] = benchmark::Counter(
        double(pages) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QuillonPrintTableToPdf)->Arg(1000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_QuillonLayOutTable(benchmark::State& state)
{
    quillon::TableLayoutInput input;
    input.pageWidth = 4792;
    input.pageHeight = 6851;
    input.tm = 138;
    input.columnWidths = std::vector<int>(8, 72);
    input.hasTitle = true;
    input.rowCount = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(quillon::layoutTable(quillon::PrintSettings {}, input));
}
BENCHMARK(BM_QuillonLayOutTable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
