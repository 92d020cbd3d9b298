// A second program on the test's data folder that changes one order as the orders window does: it
// loads the order (as the window shows it when clicked), prints "loaded", waits for a line on its
// input, then changes the order's mobile number and prints "changed <new key>", or "refused" with the
// refusal's text when another program changed or deleted the order meanwhile. Any other failure goes
// to stderr and ends it with 1.
//
// Arguments: the order's key, the mobile number to store.

#include "orders/OrderRepository.h"
#include "platform/db/Session.h"
#include "shell/Startup.h"
#include "shell/SystemSchema.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

namespace {

// The program's own session, opened on the data folder as start-up opens it.
platform::Session changerSession;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: order_changer KEY MOBILE\n", stderr);
        return 2;
    }
    QTextStream out(stdout);
    try {
        shell::registerAllSchemas();
        shell::openAppConnection(changerSession);
        orders::OrderRepository repository(changerSession.database());
        const std::optional<db::LoadedRow> loaded = repository.load(orders::parseOrderKey(arguments[1]));
        if (!loaded)
            throw std::runtime_error("no such order");
        orders::OrderFields fields;
        for (size_t i = 0; i < fields.size(); ++i)
            fields[i] = loaded->texts().at(static_cast<qsizetype>(i));
        fields[2] = arguments[2];
        out << "loaded" << Qt::endl;
        std::string go;
        std::getline(std::cin, go);
        try {
            const qint64 newKey = repository.change(*loaded, orders::checkOrder(fields));
            out << "changed " << newKey << Qt::endl;
        } catch (const db::RecordChanged& refusal) {
            out << "refused " << refusal.text() << Qt::endl;
        }
    } catch (const std::exception& failure) {
        out.flush();
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
