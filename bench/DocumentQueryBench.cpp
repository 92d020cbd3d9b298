// The document page with 100,000 requisition lines: the list from its statement into the grid,
// with the status cell of every row shaded, as the page fills it.

#include "platform/db/AppDatabase.h"
#include "report/FlexGrid.h"
#include "warehouse/WarehouseSchema.h"
#include "warehouse/stock/DocumentQuery.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Lines = 100000;

struct DocumentData {
    QTemporaryDir folder;
    std::unique_ptr<db::Database> database;

    DocumentData()
    {
        database = std::make_unique<db::Database>(folder.path() + QStringLiteral("/documents.db"), db::databaseKey());
        warehouse::createWarehouseTables(*database);
        db::Transaction transaction(*database);
        db::exec(*database, QStringLiteral("INSERT INTO 仓库 (编号, 仓库名称) VALUES (1, '一号库')"));
        db::exec(
            *database, QStringLiteral("INSERT INTO 经办人 (编号, 部门名称, 联系人) VALUES ('H1', '车间', '张三')"));
        db::Statement goods = database->prepare(QStringLiteral(
            "INSERT INTO 货物信息 (编号, 货物名称, 货物类别, 货物规格, 计量单位) VALUES (?, ?, '工具', 'M3', '个')"));
        for (int i = 0; i < 1000; ++i) {
            goods.bind(1, QStringLiteral("G%1").arg(i)).bind(2, QStringLiteral("货物%1").arg(i));
            goods.exec();
            goods.reset();
        }
        db::Statement line = database->prepare(
            QStringLiteral("INSERT INTO 领料单 (单据编号, 货物编号, 经办人编号, 仓库编号, 定单状况, 出库时间, 出库单价,"
                           " 申请数量, 备注) VALUES (?, ?, 'H1', 1, ?, '2026-03-05', 25000, 40000, '一期')"));
        for (int i = 0; i < Lines; ++i) {
            line.bind(1, QStringLiteral("LL%1").arg(i, 8, 10, QLatin1Char('0')))
                .bind(2, QStringLiteral("G%1").arg(i % 1000))
                .bind(3, i % 2 ? QStringLiteral("待批准") : QStringLiteral("已审核"));
            line.exec();
            line.reset();
        }
        transaction.commit();
    }
};

void BM_DocumentQueryIntoGrid(benchmark::State& state)
{
    static DocumentData data;
    report::FlexGrid grid;
    grid.resize(1000, 400);
    warehouse::DocumentQueryFilter filter;
    filter.type = QStringLiteral("领料单");
    const int shaded = warehouse::documentPageLayout(filter.type).shadedColumn;
    for (auto _ : state) {
        warehouse::DocumentQueryResult result = warehouse::queryDocuments(*data.database, filter);
        grid.setRedraw(false);
        grid.setFixedCols(0);
        grid.setCols(int(result.list.headers.size()));
        grid.setRows(1);
        grid.setRowTexts(0, result.list.headers);
        const int rows = result.list.rowCount();
        grid.replaceRows(1, std::move(result.list.cells));
        for (int row = 1; row <= rows; ++row)
            grid.setCellBackColor(row, shaded, QColor(0xE7, 0xEB, 0xFE));
        grid.setRedraw(true);
        benchmark::DoNotOptimize(grid.rows());
    }
    state.counters["rows"] = grid.rows() - 1;
}
BENCHMARK(BM_DocumentQueryIntoGrid)->Unit(benchmark::kMillisecond);

} // namespace
