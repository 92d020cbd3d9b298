// The goods balance sheet's press over every goods as the first thing after start: a process of its
// own opens the warehouse file, takes the goods, computes the columns and stores their writes, so no
// page of the file is in a cache and the heap holds nothing an earlier press left.
//
//   balance_once FILE
//
// Prints the seconds the press took (opening the file is not counted) and the columns it made.

#include "BenchBalanceRequest.h"
#include "OnceTool.h"
#include "platform/db/AppDatabase.h"

#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    return oncetool::run(argc, argv, 2, "balance_once FILE", [](const QStringList& arguments) {
        db::Database database(arguments.at(1), db::databaseKey());
        QElapsedTimer timer;
        timer.start();
        warehouse::BalanceRequest request = benchbalance::balanceRequest();
        request.goods = warehouse::allBalanceGoods(database);
        const warehouse::BalancePlan plan = warehouse::computeBalance(database, request);
        warehouse::applyBalanceWrites(database, request.warehouseId, plan.writes);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        std::printf("%.6f %d\n", seconds, int(plan.columns.size()));
        return 0;
    });
}
