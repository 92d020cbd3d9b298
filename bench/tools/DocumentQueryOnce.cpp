// The document page's query as the first thing after start: a process of its own opens the file,
// makes the page on it and clicks 查询 for the requisition lines, so the heap holds nothing an
// earlier list left.
//
//   document_query_once FILE
//
// Prints the seconds the click took (opening the file and making the page are not counted) and
// the lines the grid shows.

#include "OnceTool.h"
#include "platform/db/AppDatabase.h"
#include "report/FlexGrid.h"
#include "warehouse/pages/DocumentQueryPage.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    return oncetool::run(argc, argv, 2, "document_query_once FILE", [](const QStringList& arguments) {
        db::Database database(arguments.at(1), db::databaseKey());
        warehouse::DocumentQueryPage page({ &database, {}, {} });
        page.resize(1000, 600);
        page.show();
        page.findChild<QComboBox*>(QStringLiteral("单据名称"))->setCurrentText(QStringLiteral("领料单"));
        auto* query = page.findChild<QPushButton*>(QStringLiteral("查询"));
        const auto* grid = page.findChild<report::FlexGrid*>(QStringLiteral("MSFGrid1单据"));
        QElapsedTimer timer;
        timer.start();
        query->click();
        QApplication::processEvents();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        std::printf("%.6f %d\n", seconds, grid->rows() - 1);
        return 0;
    });
}
