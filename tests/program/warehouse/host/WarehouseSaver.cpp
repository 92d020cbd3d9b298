// A second program on the test's data folder: saves goods-in documents and requisitions (published
// with approval, then posted) as fast as it can, through the services the windows call, each
// numbered as its window numbers it when it opens. Prints one line per stored document
// ("入库单 <number>", "领料单 <number> 出库单 <number>"); any failure goes to stderr and ends it with 1.
//
// Arguments: handler code, handler name, goods-in documents, requisitions.

#include "platform/accounts/Rights.h"
#include "platform/db/Session.h"
#include "shell/Startup.h"
#include "shell/SystemSchema.h"
#include "warehouse/documents/ApprovalDocument.h"
#include "warehouse/documents/DocumentNumber.h"
#include "warehouse/documents/OneStepDocument.h"
#include "warehouse/documents/ReopenDocument.h"
#include "warehouse/stock/DocumentQuery.h"

#include <QCoreApplication>
#include <QDate>
#include <QTextStream>
#include <cstdio>
#include <exception>

namespace {

using namespace warehouse;

// The program's own session, opened on the data folder as start-up opens it.
platform::Session saverSession;

void fillDate(QString& year, QString& month, QString& day, const QDate& today)
{
    year = QString::number(today.year());
    month = QString::number(today.month());
    day = QString::number(today.day());
}

QString saveGoodsIn(db::Database& database, const QString& handler, const QString& handlerName, const QDate& today)
{
    OneStepDocument document;
    document.type = &oneStepType(OneStepKind::GoodsIn);
    document.number = numberNewDocument(database, QStringLiteral("入库单"), document.serial, today).value_or(QString());
    fillDate(document.year, document.month, document.day, today);
    document.handlerName = handlerName;
    document.handlerId = handler;
    document.warehouseName = QStringLiteral("W1");
    document.warehouseId = QStringLiteral("1");
    for (const auto& [goods, quantity] : { std::pair { "G1", "2" }, std::pair { "G2", "3" } }) {
        OneStepLine line;
        line.goods = QString::fromUtf8(goods);
        line.quantity = QString::fromUtf8(quantity);
        line.supplierName = QStringLiteral("华东五金");
        line.supplierId = QStringLiteral("S1");
        document.lines.push_back(line);
    }
    OneStepDocuments(database).save(document, today);
    return document.number;
}

QString saveRequisition(db::Database& database, const QString& handler, const QString& handlerName, const QDate& today)
{
    DocumentInput document;
    document.number = numberNewDocument(database, QStringLiteral("领料单"), document.serial, today).value_or(QString());
    fillDate(document.year, document.month, document.day, today);
    document.warehouseName = QStringLiteral("W1");
    document.handlerName = handlerName;
    document.handlerId = handler;
    document.approver = QStringLiteral("李四");
    document.lines.resize(4);
    document.lines[0].goods = QStringLiteral("G1");
    document.lines[1].goods = QStringLiteral("G2");
    for (int row = 0; row < 2; ++row)
        document.lines[static_cast<size_t>(row)].requested = QStringLiteral("1");
    const ApprovalDocuments logic(database, approvalType(DocKind::Requisition), accounts::AdvancedRights);
    logic.publish(document, Approval::Granted, false, today);
    // Re-opened from the document page as an approved requisition, the handed-out quantities typed,
    // posted.
    DocumentQueryFilter filter;
    filter.type = QStringLiteral("领料单");
    filter.status = DocumentStatusFilter::Approved;
    const DocumentQueryResult list = queryDocuments(database, filter);
    int row = 0;
    while (row < list.list.rowCount() && list.list.row(row).value(0) != document.number)
        ++row;
    const StoredDocument stored = storedDocumentFromRow(database, list, row);
    DocumentInput shown;
    shown.number = stored.number;
    shown.year = stored.year;
    shown.month = stored.month;
    shown.day = stored.day;
    shown.warehouseName = stored.warehouseName;
    shown.handlerName = stored.handlerName;
    shown.approver = stored.approver;
    shown.storedRows = stored.rows;
    shown.lines.resize(4);
    for (size_t line = 0; line < stored.lines.size() && line < shown.lines.size(); ++line) {
        shown.lines[line].goods = stored.lines[line].goods;
        shown.lines[line].requested = stored.lines[line].quantity;
        shown.lines[line].price = stored.lines[line].price;
        shown.lines[line].remark = stored.lines[line].remark;
        shown.lines[line].quantity = QStringLiteral("1");
    }
    const ApprovalPosting issue = logic.post(shown, today);
    return document.number + QStringLiteral(" 出库单 ") + issue.number;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 5) {
        std::fputs("usage: warehouse_saver HANDLER NAME GOODS-IN REQUISITIONS\n", stderr);
        return 2;
    }
    const QString handler = arguments[1];
    const QString handlerName = arguments[2];
    const int goodsIn = arguments[3].toInt();
    const int requisitions = arguments[4].toInt();
    QTextStream out(stdout);
    try {
        shell::registerAllSchemas();
        shell::openAppConnection(saverSession);
        const QDate today = QDate::currentDate();
        // The requisitions spread among the goods-in documents, so both kinds meet the other program's.
        for (int i = 0, r = 0; i < goodsIn || r < requisitions; ++i) {
            if (i < goodsIn)
                out << QStringLiteral("入库单 ") << saveGoodsIn(saverSession.database(), handler, handlerName, today)
                    << '\n';
            if (r < requisitions && (goodsIn == 0 || i % 2 == 1 || i >= goodsIn)) {
                out << QStringLiteral("领料单 ")
                    << saveRequisition(saverSession.database(), handler, handlerName, today) << '\n';
                ++r;
            }
        }
    } catch (const std::exception& failure) {
        out.flush();
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
