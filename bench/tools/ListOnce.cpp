// The order list of 客户订单登记 as the first list after start: a process of its own opens the order
// file and shows the list as the window shows it (its row source: every order's key, the rows
// on the screen read by key) until it is drawn, so the heap holds nothing a previous list left.
//
//   list_once FILE
//
// Prints the seconds the list took (opening the file and making the window are not counted) and
// the rows listed; the benchmark times the whole process beside it.

#include "OnceTool.h"
#include "orders/OrderRepository.h"
#include "platform/db/AppDatabase.h"
#include "platform/ui/RecordList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    return oncetool::run(argc, argv, 2, "list_once FILE", [](const QStringList& arguments) {
        db::Database database(arguments.at(1), db::databaseKey());
        ui::RecordListView view;
        view.resize(1000, 430);
        view.show();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        view.records()->showRowSource(orders::orderListRows([&database]() -> db::Database& { return database; }));
        view.viewport()->repaint();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        std::printf("%.6f %d\n", seconds, int(view.records()->rowCount()));
        return 0;
    });
}
