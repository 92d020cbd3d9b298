// The selection dialog 数据选择 as the first list in a process of its own: the dialog reads the
// rows of one statement on a database file, sizes its columns, shows itself and paints once, so the
// heap holds nothing a previous list left.
//
//   pick_once FILE STATEMENT warm|first
//
// Prints the seconds from reading the list to the first paint and the rows listed. Starting the
// program is not counted. With `warm`, neither is a first dialog over no rows shown beforehand
// (fonts, style and the table view's first use), so the figure is the list's own share; with
// `first`, the dialog is the first window of its process, as the first 数据选择 of a session meets
// a program that has shown only its main window and has not painted a table view yet.

#include "OnceTool.h"
#include "platform/select/PickListModel.h"
#include "platform/select/SelectionDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    return oncetool::run(argc, argv, 4, "pick_once FILE STATEMENT warm|first", [](const QStringList& arguments) {
        if (arguments.at(3) == QLatin1String("warm")) {
            selection::SelectionDialog first;
            first.setStatement(arguments.at(1), QStringLiteral("SELECT 1 WHERE 0"));
            first.load();
            first.show();
            QApplication::processEvents();
        } else if (arguments.at(3) != QLatin1String("first")) {
            std::fprintf(stderr, "usage: pick_once FILE STATEMENT warm|first\n");
            return 2;
        }
        // The first dialog of a session is made in the time measured; after a warm-up, only the
        // list is, as before.
        const bool first = arguments.at(3) == QLatin1String("first");
        QElapsedTimer timer;
        timer.start();
        auto dialog = std::make_unique<selection::SelectionDialog>();
        if (!first)
            timer.start();
        dialog->setStatement(arguments.at(1), arguments.at(2));
        dialog->title = QStringLiteral("请选择");
        dialog->load();
        dialog->show();
        QApplication::processEvents();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const int rows = dialog->listModel()->rowCount();
        std::printf("%.6f %d\n", seconds, rows);
        return rows > 0 ? 0 : 1;
    });
}
