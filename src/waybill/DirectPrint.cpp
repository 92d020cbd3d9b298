#include "waybill/DirectPrint.h"

#include "platform/ErrorText.h"
#include "report/PrinterSource.h"
#include "waybill/WaybillPage.h"
#include "waybill/WaybillRecords.h"
#include "waybill/carriers/CarrierDefinition.h"

#include <QPainter>
#include <QPrinter>

namespace waybill {

PrinterNotReady::PrinterNotReady()
    : Refusal(WaybillDrawError::messageText(), WaybillDrawError::messageTitle(), platform::MessageIcon::Critical)
{
}

BoxRefusal::BoxRefusal(const QString& field, const QString& text, const QString& title)
    : Refusal(text, title)
    , m_field(field)
{
}

WaybillNotRecorded::WaybillNotRecorded(const QString& reason)
    : Refusal(QStringLiteral("运单已经打印，但打印记录未能保存：") + reason, QStringLiteral("提示"),
          platform::MessageIcon::Exclamation)
{
}

namespace {
    QString offsetOrZero(const QString& text) { return text.isEmpty() ? QStringLiteral("0") : text; }
} // namespace

PrintOffsets offsetsFromBoxes(const QString& allupText, const QString& allleftText)
{
    try {
        return printOffsets(offsetOrZero(allupText), offsetOrZero(allleftText));
    } catch (const OffsetRefused& refused) {
        throw platform::Refusal(
            refused.description(), QStringLiteral("操作无效报告"), platform::MessageIcon::Exclamation);
    }
}

std::vector<Glyph> layOutFromBoxes(
    const CarrierDefinition& carrier, const WaybillBoxes& boxes, const QString& allupText, const QString& allleftText)
{
    const PrintOffsets offsets = offsetsFromBoxes(allupText, allleftText);
    try {
        return layoutWaybill(carrier, boxes, offsets);
    } catch (const WaybillDrawError&) {
        throw PrinterNotReady();
    }
}

void printGlyphs(const std::vector<Glyph>& glyphs)
{
    std::unique_ptr<QPrinter> printer = report::printerSource().openDefaultPrinter();
    if (!printer)
        throw PrinterNotReady();
    QPainter painter;
    if (!painter.begin(printer.get()))
        throw PrinterNotReady();
    paintGlyphs(painter, glyphs);
    if (!painter.end())
        throw PrinterNotReady();
}

QDateTime directPrint(db::Database& database, const CarrierDefinition& carrier, const WaybillBoxes& boxes,
    const QString& allupText, const QString& allleftText)
{
    if (carrier.hooks.beforeDirectPrint)
        carrier.hooks.beforeDirectPrint(boxes);
    try {
        printGlyphs(layOutFromBoxes(carrier, boxes, allupText, allleftText));
    } catch (const PrinterNotReady&) {
        // A carrier with a failure message of its own shows it instead.
        if (const CarrierMessage* own = carrier.hooks.directPrintErrorBox)
            throw platform::Refusal(own->text, own->title, platform::MessageIcon::Critical);
        throw;
    }
    const QDateTime printedAt = QDateTime::currentDateTime();
    QHash<QString, QString> texts;
    for (auto it = boxes.constBegin(); it != boxes.constEnd(); ++it)
        texts.insert(it.key(), it.value().text);
    try {
        appendRecord(database, carrier, printedAt, texts);
    } catch (const std::exception& error) {
        throw WaybillNotRecorded(platform::errorText(error).description);
    }
    return printedAt;
}

} // namespace waybill
