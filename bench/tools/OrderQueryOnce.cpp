// The order query window's 条件查询 over every order as the first thing after start: a process of its
// own opens the file as the program's connection, makes the window and clicks the button, so the
// heap holds nothing an earlier list left.
//
//   order_query_once FILE
//
// Prints the seconds the click took (with the window's redraw; opening the file and making the
// window are not counted) and the orders the grid shows. The grid is then scrolled to its last
// order and drawn, as the shop looks at the end of the list, so the process's peak counts the
// rows the grid reads on its way there as well.

#include "OnceTool.h"
#include "orders/Frm_ChaXdata.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Session.h"
#include "report/FlexGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    return oncetool::run(argc, argv, 2, "order_query_once FILE", [](const QStringList& arguments) {
        // The window lists the backups of the file's own folder.
        qputenv("QUORVELLA_HOME", QFile::encodeName(QFileInfo(arguments.at(1)).absolutePath()));
        platform::Session session;
        session.adoptConnection(std::make_unique<db::Database>(arguments.at(1), db::databaseKey()));
        orders::Frm_ChaXdata window(session);
        window.show();
        window.XPRadioButton1[int(orders::QueryPeriod::All)]->click();
        QElapsedTimer timer;
        timer.start();
        window.Comd_ChaX->click();
        QApplication::processEvents();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        window.MSFGrid1->scrollToBottom();
        window.MSFGrid1->viewport()->repaint();
        std::printf("%.6f %d\n", seconds, window.MSFGrid1->rows() - 1);
        return 0;
    });
}
