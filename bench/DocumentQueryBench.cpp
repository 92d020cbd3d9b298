// The document page "单据查询" with 100,000 and a million requisition lines: the page's own 查询
// click (heading, the query, filling the grid, shading the status column, one redraw), in this
// process (warm heap) and as the first query of a process of its own (document_query_once).

#include "BenchChild.h"
#include "platform/db/AppDatabase.h"
#include "report/FlexGrid.h"
#include "warehouse/WarehouseSchema.h"
#include "warehouse/pages/DocumentQueryPage.h"
#include "warehouse/stock/DocumentQuery.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A database file with `lines` requisition lines over 1,000 goods, half of them pending; made once
// per size.
QString documentFile(int lines)
{
    static std::map<int, QString> made;
    if (const auto found = made.find(lines); found != made.end())
        return found->second;
    const QString path = folder().path() + QStringLiteral("/documents-%1.db").arg(lines);
    db::Database database(path, db::databaseKey());
    warehouse::createWarehouseTables(database);
    db::Transaction transaction(database);
    db::exec(database, QStringLiteral("INSERT INTO 仓库 (编号, 仓库名称) VALUES (1, '一号库')"));
    db::exec(database, QStringLiteral("INSERT INTO 经办人 (编号, 部门名称, 联系人) VALUES ('H1', '车间', '张三')"));
    db::Statement goods = database.prepare(QStringLiteral(
        "INSERT INTO 货物信息 (编号, 货物名称, 货物类别, 货物规格, 计量单位) VALUES (?, ?, '工具', 'M3', '个')"));
    for (int i = 0; i < 1000; ++i) {
        goods.bind(1, QStringLiteral("G%1").arg(i)).bind(2, QStringLiteral("货物%1").arg(i));
        goods.exec();
        goods.reset();
    }
    db::Statement line = database.prepare(
        QStringLiteral("INSERT INTO 领料单 (单据编号, 货物编号, 经办人编号, 仓库编号, 定单状况, 出库时间, 出库单价,"
                       " 申请数量, 备注) VALUES (?, ?, 'H1', 1, ?, '2026-03-05', 25000, 40000, '一期')"));
    for (int i = 0; i < lines; ++i) {
        line.bind(1, QStringLiteral("LL%1").arg(i, 8, 10, QLatin1Char('0')))
            .bind(2, QStringLiteral("G%1").arg(i % 1000))
            .bind(3, i % 2 ? QStringLiteral("待批准") : QStringLiteral("已审核"));
        line.exec();
        line.reset();
    }
    transaction.commit();
    made.emplace(lines, path);
    return path;
}

void BM_DocumentQueryIntoGrid(benchmark::State& state)
{
    const int lines = int(state.range(0));
    db::Database database(documentFile(lines), db::databaseKey());
    warehouse::DocumentQueryPage page({ &database, {}, {} });
    page.resize(1000, 600);
    page.show();
    page.findChild<QComboBox*>(QStringLiteral("单据名称"))->setCurrentText(QStringLiteral("领料单"));
    auto* query = page.findChild<QPushButton*>(QStringLiteral("查询"));
    const auto* grid = page.findChild<report::FlexGrid*>(QStringLiteral("MSFGrid1单据"));
    for (auto _ : state) {
        query->click();
        QApplication::processEvents();
        if (grid->rows() != lines + 1)
            state.SkipWithError("the grid does not hold every line");
    }
    state.counters["rows"] = grid->rows() - 1;
}
BENCHMARK(BM_DocumentQueryIntoGrid)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same click as the first thing a fresh process does after opening the file and making the
// page (document_query_once): a cold heap and a connection that has read nothing. The time is the
// click's; the whole process's time (`process_s`) and peak memory are counters, beside the
// engine's yardstick in the same run: the sqlcipher shell running the page's SELECT on the same
// file with the program's key, page size and cache (`shell_s`, a whole process too), and the
// ratio of the two processes (`AB`, median of the runs).
void BM_DocumentQueryIntoGridFreshProcess(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const QString path = documentFile(lines);
    warehouse::DocumentQueryFilter filter;
    filter.type = QStringLiteral("领料单");
    const QString select = warehouse::buildDocumentQuerySql(filter).sql;
    std::vector<double> process;
    std::vector<double> shell;
    std::vector<double> ratio;
    double peak = 0;
    for (auto _ : state) {
        const char* error = nullptr;
        const auto pair = benchchild::runBesideShell({ QStringLiteral(QV_DOCUMENT_QUERY_ONCE), path }, lines, path,
            db::databaseKey(), db::PageSize, db::CacheSizeKiB, select, folder().path(), error);
        if (!pair) {
            state.SkipWithError(error);
            return;
        }
        state.SetIterationTime(pair->ownSeconds);
        process.push_back(pair->program.seconds);
        shell.push_back(pair->shell.seconds);
        ratio.push_back(pair->program.seconds / pair->shell.seconds);
        peak = std::max(peak, pair->program.peakMiB);
    }
    state.counters["process_s"] = benchchild::median(process);
    state.counters["shell_s"] = benchchild::median(shell);
    state.counters["AB"] = benchchild::median(ratio);
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_DocumentQueryIntoGridFreshProcess)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

} // namespace
