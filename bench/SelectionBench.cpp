// The selection dialog opening on 100,000 orders with the receiver picker's statement: reading
// the list on the dialog's own connection, sizing the columns, showing the window and its first
// paint; and a header click sorting those rows.

#include "BenchOrders.h"
#include "platform/select/PickListModel.h"
#include "platform/select/SelectionDialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

const QString ReceiverStatement = QStringLiteral("SELECT  收货人姓名,联系手机,收货地址 FROM Basic_Khgl");

void BM_SelectionDialogOpen(benchmark::State& state)
{
    benchdata::ensureOrders();
    for (auto _ : state) {
        selection::SelectionDialog dialog;
        dialog.setStatement(AppConnectionString, ReceiverStatement);
        dialog.title = QStringLiteral("请选择收货人");
        dialog.load();
        dialog.show();
        QApplication::processEvents();
        if (dialog.listModel()->rowCount() != benchdata::OrderCount)
            state.SkipWithError("the list does not hold every order");
    }
    state.SetItemsProcessed(state.iterations() * benchdata::OrderCount);
}
BENCHMARK(BM_SelectionDialogOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SelectionDialogSort(benchmark::State& state)
{
    benchdata::ensureOrders();
    selection::SelectionDialog dialog;
    dialog.setStatement(AppConnectionString, ReceiverStatement);
    dialog.load();
    dialog.show();
    QApplication::processEvents();
    int column = 0;
    for (auto _ : state) {
        // Alternating columns, so every click reorders the rows.
        dialog.DataGrid1_HeadClick(column);
        column = 2 - column;
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * benchdata::OrderCount);
}
BENCHMARK(BM_SelectionDialogSort)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
