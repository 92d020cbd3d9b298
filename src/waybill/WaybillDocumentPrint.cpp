#include "waybill/WaybillDocumentPrint.h"

#include "platform/office/DocumentLock.h"
#include "platform/office/DocxFiller.h"
#include "platform/ui/Desktop.h"
#include "report/PrinterSource.h"
#include "waybill/WaybillTemplate.h"
#include "waybill/carriers/CarrierDefinition.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

namespace waybill {

TemplatePrintError::TemplatePrintError(const QString& description, Reason reason)
    : std::runtime_error(description.toStdString())
    , m_description(description)
    , m_reason(reason)
{
}

WaybillDocumentPrint::WaybillDocumentPrint(const CarrierDefinition& carrier, QObject* parent)
    : QObject(parent)
    , m_carrier(carrier)
{
}

// The run of LibreOffice is a child of this object and stops with it.
WaybillDocumentPrint::~WaybillDocumentPrint() = default;

QString WaybillDocumentPrint::fillWorkingCopy(const QHash<QString, QString>& fieldTexts) const
{
    QString templatePath;
    try {
        templatePath = ensureWaybillTemplate(m_carrier);
    } catch (const office::DocumentError& e) {
        throw TemplatePrintError(e.message());
    }
    const QString workingCopy = waybillWorkingCopyPath();
    // Overwriting the copy the operator has open would leave him looking at another waybill than
    // the one printed, and his word processor would write its own over ours when he saves.
    if (office::DocumentLock(workingCopy).isHeld()) {
        throw TemplatePrintError(
            QStringLiteral("文件正在被字处理程序使用：%1").arg(QDir::toNativeSeparators(workingCopy)),
            TemplatePrintError::Reason::WorkingCopyInUse);
    }
    try {
        office::DocxFiller(waybillReplacements(m_carrier, fieldTexts)).fill(templatePath, workingCopy);
    } catch (const office::DocumentError& e) {
        throw TemplatePrintError(e.message());
    }
    return workingCopy;
}

bool WaybillDocumentPrint::print(const QHash<QString, QString>& fieldTexts, std::chrono::milliseconds timeLimit)
{
    if (m_printing)
        return false;
    const std::unique_ptr<QPrinter> printer = report::printerSource().openDefaultPrinter();
    if (!printer)
        throw TemplatePrintError(QStringLiteral("没有安装打印机，无法打印运单。"));
    const QString document = fillWorkingCopy(fieldTexts);

    QStringList arguments;
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        // A printer that is a file: LibreOffice writes the PDF into a folder of its choosing.
        m_conversion = std::make_unique<QTemporaryDir>();
        if (!m_conversion->isValid()) {
            m_conversion.reset();
            throw TemplatePrintError(QStringLiteral("无法建立临时文件夹"));
        }
        m_outputFile = printer->outputFileName();
        arguments = { QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
            m_conversion->path(), document };
    } else {
        arguments = { QStringLiteral("--pt"), printer->printerName(), document };
    }
    m_printing = true;
    m_printedTexts = fieldTexts;
    ui::startOfficeHeadless(arguments, timeLimit, this, [this, document](bool succeeded, const QString& failure) {
        if (!succeeded) {
            end(false, failure);
            return;
        }
        if (m_conversion) {
            const QString converted
                = QDir(m_conversion->path()).filePath(QFileInfo(document).completeBaseName() + QStringLiteral(".pdf"));
            QFile::remove(m_outputFile);
            if (!QFileInfo::exists(converted) || !QFile::rename(converted, m_outputFile)) {
                end(false, QStringLiteral("LibreOffice 没有生成打印文件：%1").arg(m_outputFile));
                return;
            }
        }
        end(true, QString());
    });
    return true;
}

void WaybillDocumentPrint::end(bool printed, const QString& failure)
{
    m_printing = false;
    m_conversion.reset();
    m_outputFile.clear();
    emit finished(printed, failure);
}

} // namespace waybill
