// The Excel export of the order query in a process of its own, as a user meets it: the process
// opens the order file, lists every order into the query window's grid model and exports the grid
// into the working copy of the template in the data folder FOLDER.
//
//   export_once FILE FOLDER
//
// Prints the seconds the list took, the seconds the export took and the rows exported; the whole
// process is timed by the caller.

#include "orders/OrderExport.h"
#include "orders/OrderQuery.h"
#include "platform/FreedMemory.h"
#include "platform/db/AppDatabase.h"
#include "report/FlexGridModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: export_once FILE FOLDER\n");
        return 2;
    }
    // The heap set up as the program's own start sets it up.
    platform::keepFreedMemoryForReuse();
    qputenv("QUORVELLA_HOME", argv[2]);
    QCoreApplication app(argc, argv);
    try {
        QElapsedTimer timer;
        timer.start();
        db::Database database(QString::fromLocal8Bit(argv[1]), db::databaseKey());
        orders::OrderQueryResult result = orders::runOrderQuery(
            database, { orders::QueryPeriod::All, {}, {}, orders::allStatusesEntry() }, QDate::currentDate());
        report::FlexGridModel grid;
        grid.setCols(orders::OrderColumnCount);
        grid.setRows(1);
        grid.replaceRowTexts(1, result.cells);
        const double listed = double(timer.nsecsElapsed()) / 1e9;
        timer.restart();
        orders::exportOrderGrid(grid);
        const double exported = double(timer.nsecsElapsed()) / 1e9;
        std::printf("%.6f %.6f %d\n", listed, exported, grid.rows() - 1);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
