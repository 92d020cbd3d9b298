// The goods page's grid as the first list in a process of its own: the goods of a warehouse file
// listed into the editable grid, then one header click re-sorting them by 货物规格 as the page
// sorts (the rows it holds reordered), so the heap holds nothing a previous list left.
//
//   goods_page_once FILE
//
// Prints the seconds the list took, the seconds the header sort took and the rows listed. Opening
// the file, making the grids and listing the categories, which the page does before its goods, are
// not counted.

#include "OnceTool.h"
#include "platform/db/AppDatabase.h"
#include "warehouse/masterdata/Goods.h"
#include "warehouse/pages/EditableGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    return oncetool::run(argc, argv, 2, "goods_page_once FILE", [](const QStringList& arguments) {
        db::Database database(arguments.at(1), db::databaseKey());
        warehouse::EditableGrid categories(warehouse::categoryTable());
        categories.setRows(warehouse::listCategories(database));
        warehouse::EditableGrid grid(warehouse::goodsTable());
        grid.resize(1000, 400);
        QElapsedTimer timer;
        timer.start();
        grid.setRows(warehouse::listGoods(database));
        const double listSeconds = double(timer.nsecsElapsed()) / 1e9;
        warehouse::HeaderSortAscending flags;
        timer.restart();
        const warehouse::MasterOrder order { 3, flags.flip(3) };
        grid.sortRows(
            [&](warehouse::MasterRows& rows) {
                return warehouse::sortListedRows(database, warehouse::goodsTable(), rows, order);
            },
            [&] { return warehouse::listGoods(database, order); });
        const double sortSeconds = double(timer.nsecsElapsed()) / 1e9;
        std::printf("%.6f %.6f %d\n", listSeconds, sortSeconds, int(grid.rows()->storedRowCount()));
        return 0;
    });
}
