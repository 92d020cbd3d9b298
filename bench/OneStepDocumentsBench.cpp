// The one-step documents on a warehouse of 100,000 document rows (20,000 in each of the five
// tables) and 20,000 stock rows (1,000 goods in 20 warehouses): opening a window (design, colour,
// date and number from the largest stored serial) and saving a four-line transfer (checks of both
// sides, rows, stock moves, one transaction).

#include "BenchDataFolder.h"
#include "BenchSession.h"
#include "warehouse/documents/OneStepDocument.h"
#include "warehouse/windows/OneStepWindow.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int Goods = 1000;
constexpr int Warehouses = 20;
// Has to stay a multiple of 4, because rows are grouped four to a document and the expected next
// serial is worked out as RowsPerTable / 4 + 1.
constexpr int RowsPerTable = 20000;

// Pads the number to five digits, so 97 gives B00097; the stock, the document rows and the
// transfer's lines all build their codes here and so match.
QString goodsCode(int i) { return QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0')); }

// The shared connection, on a data folder of its own, filled once.
db::Database& ensureOneStepData()
{
    // Both statics last until the process ends: whichever benchmark runs first pays for the
    // filling, and later calls return the same filled database.
    static QTemporaryDir home;
    static bool filled = false;
    db::Database& database = benchdata::useDataFolder(home);
    if (filled)
        return database;
    // One transaction around all the inserts spares a commit per row, and filled is set only once
    // it has been committed.
    db::Transaction transaction(database);
    db::exec(database,
        QStringLiteral("INSERT OR IGNORE INTO 经办人 (编号, 部门名称, 联系人) VALUES ('BH1', '车间', '张三')"));
    db::Statement warehouse
        = database.prepare(QStringLiteral("INSERT OR REPLACE INTO 仓库 (编号, 仓库名称) VALUES (?, ?)"));
    // Warehouse w gets id 1000 + w and the name 库w, so ids run from 1001 to 1020; the transfer
    // below relies on this pairing.
    for (int w = 1; w <= Warehouses; ++w) {
        warehouse.bind(1, int64_t(1000 + w)).bind(2, QStringLiteral("库%1").arg(w));
        warehouse.exec();
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        warehouse.reset();
    }
    db::Statement goods = database.prepare(
        QStringLiteral("INSERT INTO 货物信息 (编号, 货物名称, 最高限量, 设置安全库存) VALUES (?, ?, 1000000000, 1)"));
    db::Statement stock = database.prepare(
        QStringLiteral("INSERT INTO 库存状况 (货物编号, 库存数量, 仓库编号) VALUES (?, 100000000, ?)"));
    for (int g = 0; g < Goods; ++g) {
        goods.bind(1, goodsCode(g)).bind(2, QStringLiteral("货物%1").arg(g));
        goods.exec();
        goods.reset();
        for (int w = 1; w <= Warehouses; ++w) {
            stock.bind(1, goodsCode(g)).bind(2, int64_t(1000 + w));
            stock.exec();
            stock.reset();
        }
    }
    // A table name cannot be a bound parameter, so it is put into the SQL text from this fixed
    // list.
    for (const char* table : { "调拔单", "借出单", "借入单", "入库单", "退库单" }) {
        db::Statement row = database.prepare(
            QStringLiteral("INSERT INTO %1 (编号, 单据编号, 货物编号, 经办人编号) VALUES (?, ?, ?, 'BH1')")
                .arg(QString::fromUtf8(table)));
        for (int i = 0; i < RowsPerTable; ++i) {
            // Four consecutive rows share a serial: rows 0 to 3 get 1, rows 19996 to 19999 get
            // 5000.
            row.bind(1, int64_t(i / 4 + 1)).bind(2, QStringLiteral("D%1").arg(i / 4 + 1)).bind(3, goodsCode(i % Goods));
            row.exec();
            row.reset();
        }
    }
    transaction.commit();
    filled = true;
    return database;
}

void BM_OpenOneStepWindow(benchmark::State& state)
{
    // Called ahead of the loop so that the filling is not timed.
    ensureOneStepData();
    const auto kind = static_cast<warehouse::OneStepKind>(state.range(0));
    for (auto _ : state) {
        warehouse::OneStepWindow window(warehouse::oneStepType(kind), warehouse::contextOf(benchdata::session()));
        window.MakeDocNumber(QDate(2026, 3, 7));
        // With 20,000 rows the largest serial is 5000, so 5001 is expected; this holds only while
        // no benchmark leaves a saved document behind.
        if (window.DocSequence != RowsPerTable / 4 + 1)
            state.SkipWithError("the number does not follow the largest serial");
    }
}
BENCHMARK(BM_OpenOneStepWindow)
    ->Arg(int(warehouse::OneStepKind::Transfer))
    ->Arg(int(warehouse::OneStepKind::GoodsIn))
    ->Unit(benchmark::kMillisecond);

void BM_SaveFourLineTransfer(benchmark::State& state)
{
    db::Database& database = ensureOneStepData();
    warehouse::OneStepDocument document;
    document.type = &warehouse::oneStepType(warehouse::OneStepKind::Transfer);
    document.number = QStringLiteral("DB2026030799999");
    document.serial = 99999;
    document.year = QStringLiteral("2026");
    document.month = QStringLiteral("3");
    document.day = QStringLiteral("7");
    document.handlerName = QStringLiteral("张三");
    document.handlerId = QStringLiteral("BH1");
    // Goods are B00000, B00097, B00194 and B00291, moved from warehouses 1001 to 1004 into 1011 to
    // 1014, so no line has the same warehouse on both sides.
    for (int i = 0; i < 4; ++i) {
        warehouse::OneStepLine line;
        line.goods = goodsCode(i * 97);
        line.quantity = QStringLiteral("2.5");
        line.warehouseName = QStringLiteral("库%1").arg(i + 1);
        line.warehouseId = QString::number(1001 + i);
        line.targetName = QStringLiteral("库%1").arg(i + 11);
        line.targetId = QString::number(1011 + i);
        document.lines.push_back(line);
    }
    const warehouse::OneStepDocuments logic(database);
    for (auto _ : state) {
        // Each save runs on the same stock: it is undone after the measure.
        state.PauseTiming();
        database.execute(QStringLiteral("BEGIN"));
        // A fresh copy for each pass, made while the clock is stopped, keeps anything the save
        // changes in it out of the next pass.
        warehouse::OneStepDocument saved = document;
        state.ResumeTiming();
        logic.save(saved, QDate(2026, 3, 7));
        state.PauseTiming();
        database.execute(QStringLiteral("ROLLBACK"));
        state.ResumeTiming();
    }
    state.counters["stock rows"] = Goods * Warehouses;
}
BENCHMARK(BM_SaveFourLineTransfer)->Unit(benchmark::kMillisecond);

} // namespace
