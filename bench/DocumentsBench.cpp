// The warehouse documents on a stock of 100,000 rows (2,000 goods in 50 warehouses): posting a
// requisition of 200 lines as goods-out (the stored lines found again, every line's stock checked,
// the goods-out rows written, the stock lowered and the lines marked, in one transaction), posting
// a purchase request of 200 lines as goods-in (the same, with the maximum checked, the goods-in
// numbered and the stock raised), and the write-off's goods picker filling the selection dialog
// with the whole stock view.

#include "platform/db/AppDatabase.h"
#include "platform/select/PickListModel.h"
#include "platform/select/SelectionDialog.h"
#include "warehouse/WarehouseContext.h"
#include "warehouse/WarehouseSchema.h"
#include "warehouse/documents/ApprovalDocument.h"
#include "warehouse/windows/DocumentWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Goods = 2000;
constexpr int Warehouses = 50;
constexpr int RequisitionLines = 200;

QString goodsCode(int i) { return QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0')); }

struct StockData {
    QTemporaryDir folder;
    QString path;
    std::unique_ptr<db::Database> database;

    StockData()
    {
        path = folder.path() + QStringLiteral("/stock.db");
        database = std::make_unique<db::Database>(path, db::databaseKey());
        warehouse::createWarehouseTables(*database);
        warehouse::seedWarehouseTables(*database);
        db::Transaction transaction(*database);
        db::exec(
            *database, QStringLiteral("INSERT INTO 经办人 (编号, 部门名称, 联系人) VALUES ('H1', '车间', '张三')"));
        db::Statement warehouseRow
            = database->prepare(QStringLiteral("INSERT INTO 仓库 (编号, 仓库名称) VALUES (?, ?)"));
        for (int w = 1; w <= Warehouses; ++w) {
            warehouseRow.bind(1, int64_t(w)).bind(2, QStringLiteral("仓库%1").arg(w));
            warehouseRow.exec();
            warehouseRow.reset();
        }
        db::Statement goods
            = database->prepare(QStringLiteral("INSERT INTO 货物信息 (编号, 货物名称, 最低限量, 最高限量, "
                                               "设置安全库存) VALUES (?, ?, 10000, 100000000, 1)"));
        db::Statement stock = database->prepare(
            QStringLiteral("INSERT INTO 库存状况 (货物编号, 库存数量, 仓库编号) VALUES (?, 10000000, ?)"));
        for (int g = 0; g < Goods; ++g) {
            goods.bind(1, goodsCode(g)).bind(2, QStringLiteral("货物%1").arg(g));
            goods.exec();
            goods.reset();
            for (int w = 1; w <= Warehouses; ++w) {
                stock.bind(1, goodsCode(g)).bind(2, int64_t(w));
                stock.exec();
                stock.reset();
            }
        }
        db::Statement line = database->prepare(
            QStringLiteral("INSERT INTO 领料单 (编号, 单据编号, 货物编号, 经办人编号, 出库时间, 出库单价, 申请数量, "
                           "批准人, 仓库编号, 定单状况)"
                           " VALUES (1, 'LL01', ?, 'H1', '2026-03-05', 35000, 20000, '李四', ?, '已批准/未审核')"));
        for (int i = 0; i < RequisitionLines; ++i) {
            line.bind(1, goodsCode(i * 7 % Goods)).bind(2, int64_t(i % Warehouses + 1));
            line.exec();
            line.reset();
        }
        db::exec(*database, QStringLiteral("INSERT INTO 供应商 (编号, 供应商名称) VALUES ('S1', '华联')"));
        db::Statement request = database->prepare(
            QStringLiteral("INSERT INTO 请购单 (编号, 单据编号, 货物编号, 经办人编号, 请购时间, 请购单价, 申请数量, "
                           "批准人, 仓库编号, 定单状况)"
                           " VALUES (1, 'QG01', ?, 'H1', '2026-03-05', 35000, 20000, '李四', ?, '已批准/未审核')"));
        for (int i = 0; i < RequisitionLines; ++i) {
            request.bind(1, goodsCode(i * 11 % Goods)).bind(2, int64_t(i % Warehouses + 1));
            request.exec();
            request.reset();
        }
        transaction.commit();
    }
};

StockData& stockData()
{
    static StockData instance;
    return instance;
}

// The rows of `table` stored under `number`, as read: what a window re-opened from the document
// page posts, only while they are still so.
std::vector<db::LoadedRow> storedRows(db::Database& database, const QString& table, const QString& number)
{
    std::vector<qint64> rows;
    db::Statement query = database.prepare(QStringLiteral("SELECT rowid FROM %1 WHERE 单据编号 = ?").arg(table));
    query.bind(1, number);
    while (query.step())
        rows.push_back(query.columnInt64(0));
    return warehouse::loadDocumentLines(database, table, rows);
}

// Posts `document` once per iteration; each posting runs on the same stored document and is undone
// after the measure. `post` returns the rows it wrote.
template <class Post>
void measurePostings(benchmark::State& state, StockData& data, const warehouse::DocumentInput& document, Post post)
{
    for (auto _ : state) {
        state.PauseTiming();
        data.database->execute(QStringLiteral("BEGIN"));
        warehouse::DocumentInput posted = document;
        state.ResumeTiming();
        const int rows = post(posted);
        state.PauseTiming();
        if (rows != RequisitionLines)
            state.SkipWithError("not every line was posted");
        data.database->execute(QStringLiteral("ROLLBACK"));
        state.ResumeTiming();
    }
    state.counters["stock rows"] = Goods * Warehouses;
    state.SetItemsProcessed(state.iterations() * RequisitionLines);
}

void BM_PostRequisitionOf200Lines(benchmark::State& state)
{
    StockData& data = stockData();
    warehouse::DocumentInput document;
    document.number = QStringLiteral("LL01");
    document.year = QStringLiteral("2026");
    document.month = QStringLiteral("3");
    document.day = QStringLiteral("5");
    document.warehouseName = QStringLiteral("仓库1");
    document.handlerName = QStringLiteral("张三");
    for (int i = 0; i < RequisitionLines; ++i)
        document.lines.push_back({ goodsCode(i * 7 % Goods), QStringLiteral("2"), QStringLiteral("1.5"),
            QStringLiteral("3.5"), {}, {}, {} });
    document.storedRows = storedRows(*data.database, QStringLiteral("领料单"), document.number);
    const warehouse::ApprovalDocuments logic(
        *data.database, warehouse::approvalType(warehouse::DocKind::Requisition), QStringLiteral("高级用户"));
    measurePostings(state, data, document,
        [&](warehouse::DocumentInput& posted) { return logic.post(posted, QDate(2026, 3, 9)).rowsWritten; });
}
BENCHMARK(BM_PostRequisitionOf200Lines)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PostPurchaseRequestOf200LinesAsGoodsIn(benchmark::State& state)
{
    StockData& data = stockData();
    warehouse::DocumentInput document;
    document.number = QStringLiteral("QG01");
    document.year = QStringLiteral("2026");
    document.month = QStringLiteral("3");
    document.day = QStringLiteral("5");
    document.warehouseName = QStringLiteral("仓库1");
    document.handlerName = QStringLiteral("张三");
    for (int i = 0; i < RequisitionLines; ++i)
        document.lines.push_back({ goodsCode(i * 11 % Goods), QStringLiteral("2"), QStringLiteral("1.5"),
            QStringLiteral("3.5"), {}, QStringLiteral("华联"), QStringLiteral("S1") });
    document.storedRows = storedRows(*data.database, QStringLiteral("请购单"), document.number);
    const warehouse::ApprovalDocuments logic(
        *data.database, warehouse::approvalType(warehouse::DocKind::PurchaseRequest), QString());
    measurePostings(state, data, document,
        [&](warehouse::DocumentInput& posted) { return logic.post(posted, QDate(2026, 3, 9)).rowsWritten; });
}
BENCHMARK(BM_PostPurchaseRequestOf200LinesAsGoodsIn)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_WriteOffGoodsPickerFillsTheSelectionDialog(benchmark::State& state)
{
    StockData& data = stockData();
    // The window stands on the stock it offers, so the benchmark needs no data folder of the program.
    warehouse::WarehouseContext context;
    context.database = data.database.get();
    warehouse::DocumentWindow window(warehouse::approvalType(warehouse::DocKind::WriteOff), context);
    const selection::PickRequest request = window.pickerFor(window.货物编号[0])->request;
    for (auto _ : state) {
        selection::SelectionDialog dialog;
        dialog.setStatement(data.path, request.sql, request.params);
        dialog.title = request.title;
        dialog.load();
        dialog.show();
        QApplication::processEvents();
        if (dialog.listModel()->rowCount() != Goods * Warehouses)
            state.SkipWithError("the list does not hold every stock row");
    }
    state.SetItemsProcessed(state.iterations() * Goods * Warehouses);
}
BENCHMARK(BM_WriteOffGoodsPickerFillsTheSelectionDialog)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
