// What waiting for a workbook's calculation costs the program's own processor: a stand-in for the
// sandbox that takes 2 s, then one that takes 20 s, each behind the import's progress dialog on the
// window's thread, as "打开Excel文件" waits for LibreOffice. The stand-in itself sleeps, so what is
// counted is the program's: the dialog, its event loop and its threads. ratio is the 20 s wait's
// cost over the 2 s one's, pair by pair (median of three pairs, with its range): near 1 when waiting
// costs nearly nothing, near 10 when each second of waiting costs as much as the rest; beside it
// the medians of each wait's processor seconds and the machine's load at the end.

#include "BenchChild.h"
#include "platform/import/CalculatedWorkbook.h"
#include "platform/libreoffice/SandboxedCalculation.h"
#include "platform/office/Workbook.h"
#include "platform/ui/Progress.h"
#include "support/CalculationScript.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

double processorSeconds()
{
    rusage used {};
    ::getrusage(RUSAGE_SELF, &used);
    return double(used.ru_utime.tv_sec + used.ru_stime.tv_sec)
        + double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
}

// The program's processor seconds while the stand-in calculation of `file` takes `wait`.
double waitCost(const QString& file, std::chrono::seconds wait)
{
    testsupport::CalculationScript calculation;
    calculation.answer = [wait](const testsupport::CalculationScript::Request&, const std::atomic_bool&) {
        std::this_thread::sleep_for(wait);
        return office::CalculationOutcome { office::CalculationOutcome::End::Failed, QStringLiteral("stand-in") };
    };
    QWidget window;
    window.resize(800, 600);
    window.show();
    ui::Progress progress(&window, QStringLiteral("打开Excel文件"), QStringLiteral("正在读取文件……"));
    const double before = processorSeconds();
    try {
        imports::openCalculatedWorkbook(progress, file, QStringLiteral("订单"));
    } catch (const office::WorkbookError&) {
        // the stand-in's refusal, as expected
    }
    return processorSeconds() - before;
}

void BM_CalculationWaitProcessor(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("orders.xls"));
    QFile xml(file);
    if (!xml.open(QIODevice::WriteOnly))
        state.SkipWithError("no workbook");
    xml.write(R"(<?xml version="1.0"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">
 <Worksheet ss:Name="订单"><Table><Row><Cell><Data ss:Type="Number">1</Data></Cell><Cell ss:Formula="=RC[-1]*2"/></Row></Table></Worksheet>
</Workbook>
)");
    xml.close();
    std::vector<double> shortWaits;
    std::vector<double> longWaits;
    std::vector<double> ratios;
    // What the first import costs once (the dialog's first showing, the reader's first use) is left
    // out of both.
    waitCost(file, std::chrono::seconds(0));
    for (auto _ : state) {
        const double shortWait = waitCost(file, std::chrono::seconds(2));
        const double longWait = waitCost(file, std::chrono::seconds(20));
        shortWaits.push_back(shortWait);
        longWaits.push_back(longWait);
        ratios.push_back(shortWait > 0 ? longWait / shortWait : 0);
    }
    state.counters["cpu_2s_wait_s"] = benchchild::median(shortWaits);
    state.counters["cpu_20s_wait_s"] = benchchild::median(longWaits);
    benchchild::reportSpread(state, "ratio", ratios);
    state.counters["load"] = benchchild::loadAverage();
}
BENCHMARK(BM_CalculationWaitProcessor)->Iterations(3)->Unit(benchmark::kSecond);

} // namespace
