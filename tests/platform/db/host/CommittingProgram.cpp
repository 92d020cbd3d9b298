// A program on the test's data folder that commits when told to, as the shop's program does while
// someone works in it: it opens the shared connection as start-up opens it, then reads commands
// from stdin, one a line, and answers each with one line on stdout once it is done:
//   waybill <text>  stores a printed waybill's record of 申通快递 whose first field holds <text>
//   stock           saves a goods-in document of G1 into W1 ("stock <number>")
//   pick            reads a list through a connection of its own, as a selection dialog does
// It prints "ready" when the connection is open; any failure goes to stderr and ends it with 1.
// The test ends it with SIGKILL, as a crash or a power cut would.

#include "platform/db/Session.h"
#include "platform/select/PickList.h"
#include "shell/Startup.h"
#include "shell/SystemSchema.h"
#include "warehouse/documents/DocumentNumber.h"
#include "warehouse/documents/OneStepDocument.h"
#include "waybill/WaybillRecords.h"
#include "waybill/carriers/CarrierDefinition.h"
#include "waybill/carriers/Carriers.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTextStream>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

namespace {

platform::Session session;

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

QString run(const QString& command)
{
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
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    try {
        shell::registerAllSchemas();
        shell::openAppConnection(session);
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
