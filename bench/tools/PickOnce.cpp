// The selection dialog 数据选择 as the first list in a process of its own: the dialog reads the
// rows of one statement on a database file, sizes its columns, shows itself and paints once, so the
// heap holds nothing a previous list left.
//
//   pick_once FILE STATEMENT
//
// Prints the seconds from reading the list to the first paint and the rows listed. Starting the
// program is not counted, nor its first window: in the program the main window is up before any
// list is chosen from, so a first dialog over no rows is shown (fonts and style loaded) beforehand.

#include "OnceTool.h"
#include "platform/select/PickListModel.h"
#include "platform/select/SelectionDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    return oncetool::run(argc, argv, 3, "pick_once FILE STATEMENT", [](const QStringList& arguments) {
        {
            selection::SelectionDialog first;
            first.setStatement(arguments.at(1), QStringLiteral("SELECT 1 WHERE 0"));
            first.load();
            first.show();
            QApplication::processEvents();
        }
        selection::SelectionDialog dialog;
        QElapsedTimer timer;
        timer.start();
        dialog.setStatement(arguments.at(1), arguments.at(2));
        dialog.title = QStringLiteral("请选择");
        dialog.load();
        dialog.show();
        QApplication::processEvents();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const int rows = dialog.listModel()->rowCount();
        std::printf("%.6f %d\n", seconds, rows);
        return rows > 0 ? 0 : 1;
    });
}
