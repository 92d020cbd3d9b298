#include "waybill/DirectPrint.h"

#include "platform/ErrorText.h"
#include "platform/office/DocxFiller.h"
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

WaybillNotRecorded::WaybillNotRecorded(const QString& reason, const QString& title)
    : Refusal(QStringLiteral("运单已经打印，但打印记录未能保存：") + reason,
        title.isEmpty() ? QStringLiteral("提示") : title,
        title.isEmpty() ? platform::MessageIcon::Exclamation : platform::MessageIcon::None)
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
    } catch (const WaybillDrawError& error) {
        // A text too long for the form is the operator's to shorten, not the printer's fault.
        if (error.textTooLong()) {
            throw BoxRefusal(error.field(),
                QStringLiteral("“%1”的内容太长，超出了运单的打印范围，请缩短后再打印")
                    .arg(carrier.fieldLabel(error.field())),
                QStringLiteral("提示"));
        }
        throw PrinterNotReady();
    }
}

namespace {

    // A printer that fails while it prints; nothing has gone out.
    void paintPage(QPrinter& printer, const std::vector<Glyph>& glyphs)
    {
        QPainter painter;
        if (!painter.begin(&printer))
            throw PrinterNotReady();
        paintGlyphs(painter, glyphs);
        if (!painter.end())
            throw PrinterNotReady();
    }

    // A carrier with an error box of its own shows the failure being handled there: its
    // description under the carrier's title, without an icon.
    [[noreturn]] void rethrowForCarrier(const CarrierDefinition& carrier)
    {
        try {
            throw;
        } catch (const std::exception& error) {
            const QString& title = carrier.hooks.directPrintErrorTitle;
            if (title.isEmpty())
                throw;
            // A refusal of one box still names its box, so the window can take the operator there.
            if (const auto* boxRefusal = dynamic_cast<const BoxRefusal*>(&error))
                throw BoxRefusal(boxRefusal->field(), boxRefusal->text(), title);
            const auto* refusal = dynamic_cast<const platform::Refusal*>(&error);
            throw platform::Refusal(refusal ? refusal->text() : platform::errorText(error).description, title);
        }
    }

} // namespace

QDateTime directPrint(db::Database& database, const CarrierDefinition& carrier, const WaybillBoxes& boxTexts,
    const QString& allupText, const QString& allleftText)
{
    // What is drawn and what is recorded are one text, the same a template print would fill in.
    WaybillBoxes boxes = boxTexts;
    for (auto it = boxes.begin(); it != boxes.end(); ++it)
        it->text = office::documentText(it->text);
    if (carrier.hooks.beforeDirectPrint)
        carrier.hooks.beforeDirectPrint(boxes);
    // Everything that can be refused is refused before a job opens.
    std::vector<Glyph> glyphs;
    std::unique_ptr<QPrinter> printer;
    try {
        glyphs = layOutFromBoxes(carrier, boxes, allupText, allleftText);
        printer = report::printerSource().openDefaultPrinter();
        if (!printer)
            throw PrinterNotReady();
    } catch (const std::exception&) {
        rethrowForCarrier(carrier);
    }
    QHash<QString, QString> texts;
    for (auto it = boxes.constBegin(); it != boxes.constEnd(); ++it)
        texts.insert(it.key(), it.value().text);
    // The shop's PDF printer names its files by the job's title.
    printer->setDocName(printJobTitle(carrier, texts));
    // A printer failing while it prints shows the printer message for every carrier.
    paintPage(*printer, glyphs);
    const QDateTime printedAt = QDateTime::currentDateTime();
    try {
        appendRecord(database, carrier, printedAt, texts);
    } catch (const std::exception& error) {
        // Still a waybill that went out: the window says the print is done.
        throw WaybillNotRecorded(platform::errorText(error).description, carrier.hooks.directPrintErrorTitle);
    }
    return printedAt;
}

} // namespace waybill
