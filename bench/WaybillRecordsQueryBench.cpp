// Listing 100,000 printed waybills of one carrier in the records query: the query alone, and the
// window's whole 数据查询 click (columns, query, the list filled and drawn once).

#include "BenchOrders.h"
#include "platform/ui/RecordList.h"
#include "waybill/Frm_CXdata.h"
#include "waybill/WaybillRecordQuery.h"
#include "waybill/WaybillRecords.h"
#include "waybill/carriers/Carriers.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <benchmark/benchmark.h>

namespace {

constexpr int RecordCount = 100000;
constexpr int Yuantong = 2; // the carrier radio of 圆通速递
const QDate FirstDay(2026, 1, 1);

// The records, one every 5 minutes from the first day on, in the data folder of the order benchmarks
// (`database`, which benchdata::ensureOrders returns).
QDate ensureRecords(db::Database& database)
{
    static bool ready = false;
    const QDate lastDay = FirstDay.addDays(RecordCount * 5 / (24 * 60) + 1);
    if (ready)
        return lastDay;
    const waybill::CarrierDefinition& carrier = waybill::carriers::圆通速递();
    QHash<QString, QString> texts { { "JJname", "王小明" }, { "JJwuName", "蓝牙耳机" }, { "JJnum", "2" },
        { "sjshi2", "上海" }, { "sjdanwei", "上海某某贸易有限公司" }, { "sjshen", "上海" }, { "sjshi1", "上海市" },
        { "sjqu", "浦东新区" }, { "sjtel1", "13912345678" } };
    db::Transaction transaction(database);
    const QDateTime start(FirstDay, QTime(0, 0));
    for (int i = 0; i < RecordCount; ++i) {
        texts.insert("sjname", QStringLiteral("收件人%1").arg(i));
        texts.insert("sjdizhi", QStringLiteral("上海市浦东新区世纪大道%1号").arg(i));
        waybill::appendRecord(database, carrier, start.addSecs(qint64(i) * 300), texts);
    }
    transaction.commit();
    ready = true;
    return lastDay;
}

void BM_RunWaybillRecordsQuery(benchmark::State& state)
{
    db::Database& database = benchdata::ensureOrders();
    const QDate lastDay = ensureRecords(database);
    for (auto _ : state) {
        const auto rows
            = waybill::runWaybillQuery(database, { Yuantong, waybill::ReceiverCondition::None, {}, FirstDay, lastDay });
        if (rows.size() != size_t(RecordCount))
            state.SkipWithError("not every record was listed");
    }
}
BENCHMARK(BM_RunWaybillRecordsQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WaybillRecordsQueryWindowFill(benchmark::State& state)
{
    const QDate lastDay = ensureRecords(benchdata::ensureOrders());
    waybill::Frm_CXdata window(benchdata::session());
    window.show();
    window.XPRadioButton1[Yuantong]->click();
    window.DTPicker2->setDate(FirstDay);
    window.DTPicker3->setDate(lastDay);
    for (auto _ : state) {
        window.Comd_CXData->click();
        QApplication::processEvents();
        if (window.ListView1->records()->rowCount() != RecordCount)
            state.SkipWithError("the list does not hold every record");
    }
}
BENCHMARK(BM_WaybillRecordsQueryWindowFill)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
