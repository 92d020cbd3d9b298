// One 圆通速递 waybill with all 28 fields filled: laying it out (each character's place, checked
// against the 16-bit range), laying it out and painting it on a PDF page (so for every carrier,
// each with all its fields filled), and the whole direct print of the waybill window: boxes read,
// laid out, printed on the default printer (a PDF stand-in) and recorded, the cleared boxes emptied.

#include "BenchDataFolder.h"
#include "BenchSession.h"
#include "BenchWaybill.h"
#include "report/PrinterSource.h"
#include "waybill/WaybillPage.h"
#include "waybill/WaybillWindow.h"
#include "waybill/carriers/Carriers.h"

#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

waybill::WaybillBoxes fullWaybill(const waybill::CarrierDefinition& carrier = waybill::carriers::圆通速递())
{
    const QHash<QString, QString> texts = benchwaybill::fullWaybillTexts();
    waybill::WaybillBoxes boxes;
    // A field without a text there gets a text of its own.
    for (const waybill::WaybillField& field : carrier.fields) {
        boxes.insert(field.name,
            { field.design.left, field.design.top, texts.value(field.name, QStringLiteral("邮编310000经办人")) });
    }
    return boxes;
}

void BM_LayOutWaybill(benchmark::State& state)
{
    const waybill::CarrierDefinition& carrier = waybill::carriers::圆通速递();
    const waybill::WaybillBoxes boxes = fullWaybill();
    const waybill::PrintOffsets offsets = waybill::printOffsets(QStringLiteral("2"), QStringLiteral("-1.5"));
    for (auto _ : state)
        benchmark::DoNotOptimize(waybill::layoutWaybill(carrier, boxes, offsets));
}
BENCHMARK(BM_LayOutWaybill)->Unit(benchmark::kMillisecond);

void BM_PrintWaybillToPdf(benchmark::State& state)
{
    // The argument is the carrier's place in the list of all carriers.
    const waybill::CarrierDefinition& carrier = *waybill::carriers::allCarriers().at(size_t(state.range(0)));
    state.SetLabel(carrier.name.toStdString());
    const waybill::WaybillBoxes boxes = fullWaybill(carrier);
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/waybill.pdf");
    for (auto _ : state) {
        const waybill::PrintOffsets offsets = waybill::printOffsets(QStringLiteral("2"), QStringLiteral("-1.5"));
        const std::vector<waybill::Glyph> glyphs = waybill::layoutWaybill(carrier, boxes, offsets);
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        waybill::paintGlyphs(painter, glyphs);
        painter.end();
        state.counters["glyphs"] = double(glyphs.size());
    }
}
BENCHMARK(BM_PrintWaybillToPdf)
    ->DenseRange(0, int(waybill::carriers::allCarriers().size()) - 1)
    ->Unit(benchmark::kMillisecond);

// The shared connection, on a data folder of this benchmark's own: the printed waybills it records
// stay out of the other benchmarks' data.
void ensureConnection()
{
    static QTemporaryDir home;
    benchdata::useDataFolder(home);
}

void BM_WaybillWindowDirectPrint(benchmark::State& state)
{
    ensureConnection();
    QTemporaryDir folder;
    report::setPrinterSource(
        std::make_shared<report::PdfPrinterSource>(folder.path(), QStringList { QStringLiteral("PDF") }));
    const waybill::WaybillBoxes boxes = fullWaybill();
    waybill::WaybillWindow window(waybill::carriers::圆通速递(), benchdata::session());
    window.Allup->setText(QStringLiteral("2"));
    for (auto _ : state) {
        state.PauseTiming();
        for (auto it = boxes.constBegin(); it != boxes.constEnd(); ++it)
            window.setBoxText(it.key(), it.value().text);
        state.ResumeTiming();
        window.direct_print();
    }
    report::setPrinterSource(nullptr);
}
BENCHMARK(BM_WaybillWindowDirectPrint)->Unit(benchmark::kMillisecond);

} // namespace
