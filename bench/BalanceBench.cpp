// The goods balance sheet with 100,000 document lines over the seven tables it sums and 1,000 goods
// in two warehouses: the whole button press minus the widgets (the goods, the columns and the
// stored roll-forward) for every goods and for nine picked goods, on the warehouse holding two
// thirds of the lines; and every goods over 1,000,000 lines, which should cost about ten times the
// 100,000-line press. The same million lines over 100,000 goods are the yardstick's pair: the time
// should follow the lines, not the lines times the goods, so that press should stay within three
// times the 1,000-goods one. Both ratios are taken again as the shop meets them, the first press after
// start in a process of its own (balance_once), not in the process that just wrote the lines.

#include "BenchChild.h"
#include "BenchWarehouse.h"
#include "platform/db/Database.h"
#include "tools/BenchBalanceRequest.h"
#include "warehouse/stock/BalanceSheet.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

constexpr int Goods = 1000;
constexpr int ManyGoods = 100000;
constexpr int Lines = 100000;
constexpr int MillionLines = 1000000;
using benchbalance::BalancedWarehouse;
using benchbalance::balanceRequest;

// A document table as the fixture fills it: its date and quantity columns, and the statuses
// its lines take in turn (none: the table has no status; a transfer has a target instead).
struct DocumentTable {
    const char* name;
    const char* date;
    const char* quantity;
    const char* statuses[2];
    bool transfer = false;
};

const DocumentTable Tables[] = {
    { "入库单", "入库时间", "入库数量", { "已审核", "已审核" } },
    { "出库单", "出库时间", "出库数量", { "已审核", "待批准" } },
    { "借入单", "借入时间", "借入数量", { "已处理", "未处理" } },
    { "借出单", "借出时间", "借出数量", { "已处理", "未处理" } },
    { "调拔单", "调拔时间", "调拔数量", { nullptr, nullptr }, true },
    { "报损单", "报损时间", "报损数量", { "已审核", "待批准" } },
    { "退库单", "退库时间", "退库数量", { nullptr, nullptr } },
};

// Line i goes to table i % 7, for goods (i / 7) % goods, dated over the year; two lines in three are
// warehouse 1's, and a transfer goes to the other warehouse. Every goods has a 期初数 row in
// warehouse 1, a third of them counted in September.
struct BalanceData : benchwarehouse::WarehouseFile {
    BalanceData(int lines, int goods)
        : WarehouseFile(QStringLiteral("balance-%1-%2.db").arg(lines).arg(goods))
    {
        db::Transaction transaction(*database);
        benchwarehouse::addWarehouses(*database, 2);
        benchwarehouse::addGoods(*database, goods);
        db::exec(
            *database, QStringLiteral("INSERT INTO 经办人 (编号, 部门名称, 联系人) VALUES ('H1', '仓库', '张三')"));
        std::vector<db::Statement> inserts;
        for (const DocumentTable& table : Tables) {
            const QString last = table.transfer ? QStringLiteral(", 原仓库编号, 目标仓库编号")
                : table.statuses[0]             ? QStringLiteral(", 仓库编号, 定单状况")
                                                : QStringLiteral(", 仓库编号");
            const QString values = table.transfer || table.statuses[0] ? QStringLiteral("?, ?, 'H1', ?, ?, ?, ?")
                                                                       : QStringLiteral("?, ?, 'H1', ?, ?, ?");
            inserts.push_back(database->prepare(
                QStringLiteral("INSERT INTO %1 (单据编号, 货物编号, 经办人编号, %2, %3%4) VALUES (%5)")
                    .arg(QString::fromUtf8(table.name), QString::fromUtf8(table.date),
                        QString::fromUtf8(table.quantity), last, values)));
        }
        const QDate newYear(2026, 1, 1);
        for (int i = 0; i < lines; ++i) {
            const int t = i % 7;
            const DocumentTable& table = Tables[t];
            db::Statement& insert = inserts[std::size_t(t)];
            const int64_t warehouse = (i / 7) % 3 == 2 ? 2 : 1;
            insert.bind(1, QStringLiteral("D%1").arg(i, 6, 10, QLatin1Char('0')));
            insert.bind(2, benchwarehouse::goodsCode((i / 7) % goods));
            insert.bind(3, newYear.addDays((i * 37) % 365).toString(QStringLiteral("yyyy-MM-dd")));
            insert.bind(4, int64_t(i % 50 + 1) * 10000);
            insert.bind(5, warehouse);
            if (table.transfer)
                insert.bind(6, int64_t(3 - warehouse));
            else if (table.statuses[0])
                insert.bind(6, QString::fromUtf8(table.statuses[(i / 7 / goods) % 2]));
            insert.exec();
            insert.reset();
        }
        db::Statement opening = database->prepare(
            QStringLiteral("INSERT INTO 期初数 (货物编号, 仓库编号, 期初数量, 实盘数量, 上次盘点时间, 现在盘点时间,"
                           " 盘点人) VALUES (?, ?, 0, ?, '', ?, ?)"));
        for (int g = 0; g < goods; ++g) {
            const bool counted = g % 3 == 0;
            opening.bind(1, benchwarehouse::goodsCode(g)).bind(2, int64_t(BalancedWarehouse));
            opening.bind(3, int64_t(g % 40) * 10000);
            opening.bind(4, counted ? QStringLiteral("2026-09-15") : QString());
            opening.bind(5, counted ? QStringLiteral("张三") : QString());
            opening.exec();
            opening.reset();
        }
        transaction.commit();
        // What a run stores is put back from this copy between runs.
        database->execute(QStringLiteral("CREATE TEMP TABLE 期初数原样 AS SELECT * FROM 期初数"));
    }

    void restoreOpenings()
    {
        database->execute(
            QStringLiteral("BEGIN; DELETE FROM 期初数; INSERT INTO 期初数 SELECT * FROM 期初数原样; COMMIT;"));
    }
};

BalanceData& balanceData(int lines, int goods)
{
    if (goods == ManyGoods) {
        static BalanceData manyGoods(MillionLines, ManyGoods);
        return manyGoods;
    }
    if (lines == MillionLines) {
        static BalanceData million(MillionLines, Goods);
        return million;
    }
    static BalanceData instance(Lines, Goods);
    return instance;
}

// The read calls this process has made ("syscr" of /proc/self/io): a press that finds every page
// in the connection's cache makes none; one whose lines outgrow the cache reads and decrypts its
// pages again.
qint64 readCalls()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("syscr:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

// One press: the goods (all of them when `picked` is empty), the columns, and their writes stored.
// Counters: the columns and writes of the last press, and the read calls of each press after the
// first (reads_after_first, a mean).
void runBalance(
    benchmark::State& state, const std::vector<warehouse::BalanceGoods>& picked, int lines = Lines, int goods = Goods)
{
    BalanceData& data = balanceData(lines, goods);
    std::size_t columns = 0;
    std::size_t writes = 0;
    qint64 laterReads = 0;
    qint64 presses = 0;
    for (auto _ : state) {
        const qint64 readsBefore = readCalls();
        warehouse::BalanceRequest request = balanceRequest();
        request.goods = picked.empty() ? warehouse::allBalanceGoods(*data.database) : picked;
        const warehouse::BalancePlan plan = warehouse::computeBalance(*data.database, request);
        warehouse::applyBalanceWrites(*data.database, request.warehouseId, plan.writes);
        columns = plan.columns.size();
        writes = plan.writes.size();
        state.PauseTiming();
        if (presses++ > 0)
            laterReads += readCalls() - readsBefore;
        data.restoreOpenings();
        state.ResumeTiming();
    }
    state.counters["columns"] = double(columns);
    state.counters["writes"] = double(writes);
    if (presses > 1)
        state.counters["reads_after_first"] = double(laterReads) / double(presses - 1);
}

// The press the user makes again with the page open, every goods: one press first, untimed, then
// the timed ones, on the connection's own page cache or with the larger one the page keeps while
// it is on screen.
enum class PageCache { Own, Wide };

void runSecondPress(benchmark::State& state, PageCache cache, int lines, int goods)
{
    BalanceData& data = balanceData(lines, goods);
    std::optional<db::WidePageCache> wide;
    if (cache == PageCache::Wide)
        wide.emplace(*data.database);
    const auto press = [&data] {
        warehouse::BalanceRequest request = balanceRequest();
        request.goods = warehouse::allBalanceGoods(*data.database);
        const warehouse::BalancePlan plan = warehouse::computeBalance(*data.database, request);
        warehouse::applyBalanceWrites(*data.database, request.warehouseId, plan.writes);
        return plan.columns.size();
    };
    std::size_t columns = press();
    data.restoreOpenings();
    for (auto _ : state) {
        columns = press();
        state.PauseTiming();
        data.restoreOpenings();
        state.ResumeTiming();
    }
    state.counters["columns"] = double(columns);
}

void BM_BalanceSecondPress(benchmark::State& state)
{
    runSecondPress(state, PageCache(state.range(0)), int(state.range(1)), int(state.range(2)));
}
// The 100,000-line press is short, so it takes more presses for a steady figure.
BENCHMARK(BM_BalanceSecondPress)
    ->ArgNames({ "wide", "lines", "goods" })
    ->Args({ int(PageCache::Own), Lines, Goods })
    ->Args({ int(PageCache::Wide), Lines, Goods })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);
BENCHMARK(BM_BalanceSecondPress)
    ->ArgNames({ "wide", "lines", "goods" })
    ->Args({ int(PageCache::Own), MillionLines, Goods })
    ->Args({ int(PageCache::Wide), MillionLines, Goods })
    ->Args({ int(PageCache::Own), MillionLines, ManyGoods })
    ->Args({ int(PageCache::Wide), MillionLines, ManyGoods })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_BalanceAllGoods(benchmark::State& state) { runBalance(state, {}); }
BENCHMARK(BM_BalanceAllGoods)->Unit(benchmark::kMillisecond);

// Filling the million lines takes several seconds; a few presses give a steady figure.
void BM_BalanceAllGoodsMillionLines(benchmark::State& state) { runBalance(state, {}, MillionLines); }
BENCHMARK(BM_BalanceAllGoodsMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BalanceManyGoodsMillionLines(benchmark::State& state) { runBalance(state, {}, MillionLines, ManyGoods); }
BENCHMARK(BM_BalanceManyGoodsMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BalanceNineGoods(benchmark::State& state)
{
    std::vector<warehouse::BalanceGoods> picked;
    for (int i = 0; i < 9; ++i) {
        const int g = i * 111 + 5;
        picked.push_back({ benchwarehouse::goodsCode(g), QStringLiteral("货物%1").arg(g) });
    }
    runBalance(state, picked);
}
BENCHMARK(BM_BalanceNineGoods)->Unit(benchmark::kMillisecond);

// The first press after start, as the shop makes it: a fresh process (balance_once) opens the file
// and presses once, so it finds no page in a cache and nothing of the data's making in its heap.
// Each iteration presses on file A, then on file B, the openings put back after each, so both meet
// the same load; AB is B's whole process over A's, pair by pair, press_AB the same of the presses
// alone (as the tool times them), AB_cpu of their processor times; each with its range.
void BM_BalanceFirstPressFreshProcess(benchmark::State& state)
{
    BalanceData& a = balanceData(int(state.range(0)), int(state.range(1)));
    BalanceData& b = balanceData(int(state.range(2)), int(state.range(3)));
    QTemporaryDir scratch;
    std::vector<double> aSeconds, bSeconds, aPress, bPress, ratios, pressRatios, cpuRatios;
    double aPeak = 0, bPeak = 0;
    const auto press = [&](BalanceData& data, std::vector<double>& whole, std::vector<double>& pressed,
                           double& peak) -> std::optional<benchchild::ChildRun> {
        const benchchild::ChildRun run
            = benchchild::runChild({ QStringLiteral(QV_BALANCE_ONCE), data.path }, scratch.path());
        data.restoreOpenings();
        if (!run.ok)
            return std::nullopt;
        whole.push_back(run.seconds);
        pressed.push_back(run.output.trimmed().split(' ').first().toDouble());
        peak = std::max(peak, run.peakMiB);
        return run;
    };
    for (auto _ : state) {
        const auto first = press(a, aSeconds, aPress, aPeak);
        const auto second = press(b, bSeconds, bPress, bPeak);
        if (!first || !second) {
            state.SkipWithError("balance_once failed");
            return;
        }
        state.SetIterationTime(second->seconds);
        ratios.push_back(second->seconds / first->seconds);
        pressRatios.push_back(bPress.back() / aPress.back());
        cpuRatios.push_back(second->processorSeconds / first->processorSeconds);
    }
    state.counters["a_press_ms"] = benchchild::median(aPress) * 1000;
    state.counters["b_press_ms"] = benchchild::median(bPress) * 1000;
    state.counters["a_whole_ms"] = benchchild::median(aSeconds) * 1000;
    state.counters["b_whole_ms"] = benchchild::median(bSeconds) * 1000;
    benchchild::reportSpread(state, "AB", ratios);
    benchchild::reportSpread(state, "press_AB", pressRatios);
    benchchild::reportSpread(state, "AB_cpu", cpuRatios);
    state.counters["a_peak_MiB"] = aPeak;
    state.counters["b_peak_MiB"] = bPeak;
    state.counters["load"] = benchchild::loadAverage();
}
// The million lines over 100,000 goods beside the same lines over 1,000 (goal: within 3x), and the
// million lines beside 100,000 (goal: within 10x).
BENCHMARK(BM_BalanceFirstPressFreshProcess)
    ->ArgNames({ "a_lines", "a_goods", "b_lines", "b_goods" })
    ->Args({ MillionLines, Goods, MillionLines, ManyGoods })
    ->Args({ Lines, Goods, MillionLines, Goods })
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace
