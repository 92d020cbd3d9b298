// One workbook job in a process of its own, so that the benchmarks can measure what a first run
// after start costs and how much memory it takes at its peak (the parent reads the peak from the
// child's resource use):
//
//   workbook_once read FILE SHEET     opens the workbook on a worker thread, as the import window
//                                     does, and reads every cell of the sheet
//   workbook_once import FILE SHEET   opens it so and imports every order row of the sheet into a
//                                     fresh order table, as "读取全部数据" does with the default
//                                     letters from row 2
//   workbook_once window FILE SHEET   the same through the import window's own frame: "打开Excel
//                                     文件" under its progress (the calculated-workbook open), then
//                                     "读取全部数据" under its progress, every row read as the
//                                     window reads it, then the list of every order the window
//                                     shows after it
//   workbook_once reopen FILE SHEET   the frame opens the file, then opens it again while it holds
//                                     the first copy, then imports
//
// Prints the seconds the job took, the characters read or the orders stored, and the seconds the
// opening of the workbook took of them.

#include "orders/OrderImport.h"
#include "orders/OrderRepository.h"
#include "orders/OrderSchema.h"
#include "platform/FreedMemory.h"
#include "platform/db/AppDatabase.h"
#include "platform/import/ColumnImportFrame.h"
#include "platform/office/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/RecordList.h"
#include "support/DialogScript.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// Opens the workbook on a thread of its own, as the import window does (the window goes on while a
// large file is read); the workbook's memory then comes from that thread's heap, as in the program.
std::unique_ptr<office::Workbook> openOnWorker(const QString& file)
{
    std::unique_ptr<office::Workbook> workbook;
    std::exception_ptr failure;
    std::thread([&] {
        try {
            workbook = office::Workbook::open(file);
        } catch (...) {
            failure = std::current_exception();
        }
    }).join();
    if (failure)
        std::rethrow_exception(failure);
    return workbook;
}

qint64 readEveryCell(const QString& file, const QString& sheetName)
{
    const auto workbook = openOnWorker(file);
    const office::Sheet* sheet = workbook->sheet(sheetName);
    if (!sheet)
        throw std::runtime_error("no such sheet");
    const office::CellRange range = sheet->usedRange();
    qint64 characters = 0;
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        for (int column = range.firstColumn; column <= range.lastColumn; ++column)
            characters += sheet->cellText(row, column).size();
    }
    return characters;
}

qint64 importOrders(const QString& file, const QString& sheetName, QElapsedTimer& timer, double& openSeconds)
{
    QTemporaryDir folder;
    db::Database database(folder.path() + QStringLiteral("/orders.db"), db::databaseKey());
    orders::createOrderTables(database);
    timer.start();
    orders::OrderImport import;
    import.columns().adopt(file, openOnWorker(file));
    openSeconds = double(timer.nsecsElapsed()) / 1e9;
    const imports::ImportSettings settings
        = import.columns().settings(QStringLiteral("2"), sheetName, orders::defaultOrderColumnLetters());
    QStringList values;
    return import.importAllRows(database, settings, values).storedRows;
}

// The import window's frame opens the file (`opens` times, the last while it holds the one before)
// and reads all rows into a fresh order table under its progress, as the window does.
qint64 importThroughFrame(
    const QString& file, const QString& sheetName, int opens, QElapsedTimer& timer, double& openSeconds)
{
    QTemporaryDir folder;
    db::Database database(folder.path() + QStringLiteral("/orders.db"), db::databaseKey());
    orders::createOrderTables(database);
    timer.start();
    orders::OrderImport import;
    QWidget window;
    auto* frame = new imports::ColumnImportFrame(import.columns(), sheetName, true, &window);
    testsupport::DialogScript dialogs;
    for (int open = 0; open < opens; ++open) {
        dialogs.fileName(file);
        if (frame->openWorkbook({}, false) != imports::ColumnImportFrame::OpenOutcome::Opened)
            throw std::runtime_error("the workbook was not opened");
    }
    openSeconds = double(timer.nsecsElapsed()) / 1e9;
    frame->setStartRow(2);
    const imports::ImportSettings fromRow2 = frame->settings(orders::defaultOrderColumnLetters());
    QStringList values;
    const qint64 stored = frame
                              ->readAllRows([&](const imports::ColumnImport::Advance& advance) {
                                  return import.importAllRows(database, fromRow2, values, advance);
                              })
                              .storedRows;
    // The list of every order the window shows once the run has ended, held with the workbook as
    // the window holds both.
    ui::RecordListView list(&window);
    list.resize(1000, 430);
    list.records()->setRows(orders::OrderRepository(database).listRows());
    return stored;
}

} // namespace

int main(int argc, char** argv)
{
    // The heap set up as the program's own start sets it up: the peak this tool reports is the
    // program's.
    platform::keepFreedMemoryForReuse();
    // The window's jobs need widgets (never a display); the others only the core, whose smaller
    // start the peak of a read counts.
    const bool window = argc > 1 && (std::strcmp(argv[1], "window") == 0 || std::strcmp(argv[1], "reopen") == 0);
    if (window && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app
        = window ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString job = arguments.value(1);
    const bool read = job == QLatin1String("read");
    if (arguments.size() != 4 || !(read || job == QLatin1String("import") || window)) {
        std::fprintf(stderr, "usage: workbook_once read|import|window|reopen FILE SHEET\n");
        return 2;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        double openSeconds = 0;
        qint64 count = 0;
        if (read)
            count = readEveryCell(arguments.at(2), arguments.at(3));
        else if (job == QLatin1String("import"))
            count = importOrders(arguments.at(2), arguments.at(3), timer, openSeconds);
        else
            count = importThroughFrame(
                arguments.at(2), arguments.at(3), job == QLatin1String("reopen") ? 2 : 1, timer, openSeconds);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        std::printf("%.6f %lld %.6f\n", seconds, static_cast<long long>(count), read ? seconds : openSeconds);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
