// A program on the test's data folder that commits when told to, as the shop's program does while
// someone works in it: it opens the shared connection as start-up opens it, then reads commands
// from stdin, one a line, and answers each with one line on stdout once it is done:
//   waybill <text>  stores a printed waybill's record of 申通快递 whose first field holds <text>
//   stock           saves a goods-in document of G1 into W1 ("stock <number>")
//   pick            reads a list through a connection of its own, as a selection dialog does
//   touch           opens and closes Vezaz.db, -wal and -shm with plain open and close, as any
//                   library that looks into a file does ("touch")
//   dialog          shows a file dialog (Qt's own, as on the desktop) on the data folder with the
//                   imports' filter until it has looked into the database's files: the process's
//                   POSIX locks on Vezaz.db are gone ("dialog")
//   backup <hour>   backs the database up as 数据备份 does for the hour yyyyMMddHH ("backup <file>",
//                   or "failed <why>")
//   hold            the next backup stops once its copy is written, not yet in place: it says
//                   "copied" and goes on when the test sends "go" ("hold")
//   tell            a backup that waits for another program's backup to the folder says "waiting"
//                   first ("tell")
// It prints "ready" when the connection is open; any failure goes to stderr and ends it with 1.
// The test ends it with SIGKILL, as a crash or a power cut would.

#include "../ProcessLocks.h"
#include "platform/DataFolder.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Maintenance.h"
#include "platform/db/Session.h"
#include "platform/select/PickList.h"
#include "shell/DatabaseMaintenance.h"
#include "shell/Startup.h"
#include "shell/SystemSchema.h"
#include "warehouse/documents/DocumentNumber.h"
#include "warehouse/documents/OneStepDocument.h"
#include "waybill/WaybillRecords.h"
#include "waybill/carriers/CarrierDefinition.h"
#include "waybill/carriers/Carriers.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QTextStream>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

platform::Session session;

bool holdNextBackup = false;
bool tellWaiting = false;

void say(const char* line) { std::cout << line << std::endl; }

void reachBackupStep(db::BackupStep step)
{
    if (step == db::BackupStep::Waiting && tellWaiting)
        say("waiting");
    if (step == db::BackupStep::Copied && std::exchange(holdNextBackup, false)) {
        say("copied");
        std::string line;
        if (!std::getline(std::cin, line) || line != "go")
            throw std::runtime_error("a held backup was not let go");
    }
}

QString saveGoodsIn()
{
    using namespace warehouse;
    const QDate today = QDate::currentDate();
    OneStepDocument document;
    document.type = &oneStepType(OneStepKind::GoodsIn);
    document.number
        = numberNewDocument(session.database(), QStringLiteral("入库单"), document.serial, today).value_or(QString());
    document.year = QString::number(today.year());
    document.month = QString::number(today.month());
    document.day = QString::number(today.day());
    document.handlerName = QStringLiteral("张三");
    document.handlerId = QStringLiteral("H1");
    document.warehouseName = QStringLiteral("W1");
    document.warehouseId = QStringLiteral("1");
    OneStepLine line;
    line.goods = QStringLiteral("G1");
    line.quantity = QStringLiteral("2");
    line.supplierName = QStringLiteral("华东五金");
    line.supplierId = QStringLiteral("S1");
    document.lines.push_back(line);
    OneStepDocuments(session.database()).save(document, today);
    return document.number;
}

void openAndClose(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path.toStdString());
    ::close(fd);
}

using testsupport::holdsPosixLock;

QString showFileDialog()
{
    const QString database = db::databasePath();
    if (!holdsPosixLock(database))
        throw std::runtime_error("no lock on the database before the dialog");
    QFileDialog dialog(nullptr, QStringLiteral("打开"), platform::dataFolder(), QStringLiteral("Excel (*.xlsx *.xls)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    // The dialog looks into the files of the folder on a thread of its own, at once or a moment
    // later: the look has happened when the engine's locks are gone.
    const QDeadlineTimer deadline(120000);
    while (holdsPosixLock(database)) {
        if (deadline.hasExpired())
            throw std::runtime_error("the file dialog never looked into the database");
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    dialog.close();
    return QStringLiteral("dialog");
}

QString run(const QString& command)
{
    if (command == QLatin1String("touch")) {
        for (const char* suffix : { "", "-wal", "-shm" })
            openAndClose(db::databasePath() + QLatin1String(suffix));
        return QStringLiteral("touch");
    }
    if (command == QLatin1String("dialog"))
        return showFileDialog();
    if (command == QLatin1String("hold")) {
        holdNextBackup = true;
        return command;
    }
    if (command == QLatin1String("tell")) {
        tellWaiting = true;
        return command;
    }
    if (command.startsWith(QLatin1String("backup "))) {
        const QDateTime hour = QDateTime::fromString(command.mid(7), QStringLiteral("yyyyMMddHH"));
        try {
            return QStringLiteral("backup ") + shell::backupDatabase(session.database(), hour);
        } catch (const std::exception& failure) {
            return QStringLiteral("failed ") + QString::fromUtf8(failure.what());
        }
    }
    if (command.startsWith(QLatin1String("waybill "))) {
        const waybill::CarrierDefinition& carrier = waybill::carriers::申通快递();
        waybill::appendRecord(session.database(), carrier, QDateTime::currentDateTime(),
            { { carrier.storedFields().constFirst(), command.mid(8) } });
        return QStringLiteral("waybill");
    }
    if (command == QLatin1String("stock"))
        return QStringLiteral("stock ") + saveGoodsIn();
    if (command == QLatin1String("pick")) {
        const selection::PickList list = selection::loadPickList(
            session.connectionString(), QStringLiteral("SELECT 编号, 联系人 FROM 经办人"), {});
        return QStringLiteral("pick %1").arg(list.rowCount());
    }
    throw std::runtime_error("unknown command: " + command.toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    // A file dialog needs the widgets; the test runs this on the offscreen platform.
    QApplication application(argc, argv);
    QTextStream out(stdout);
    try {
        shell::registerAllSchemas();
        shell::openAppConnection(session);
        db::setBackupHook(reachBackupStep);
        out << "ready\n";
        out.flush();
        std::string line;
        while (std::getline(std::cin, line)) {
            out << run(QString::fromStdString(line)) << '\n';
            out.flush();
        }
    } catch (const std::exception& failure) {
        out.flush();
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
