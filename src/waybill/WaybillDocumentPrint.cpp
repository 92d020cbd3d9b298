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
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <cmath>

namespace waybill {

TemplatePrintError::TemplatePrintError(const QString& description, Reason reason)
    : std::runtime_error(description.toStdString())
    , m_description(description)
    , m_reason(reason)
{
}

namespace {

    constexpr double MmPerTwip = 25.4 / 1440;
    // How far a paper of the queue may differ from the template's page and still be taken for it.
    constexpr double PaperToleranceMm = 1.0;

    // The paper `document` is laid out on as the queue names it: a paper of the queue's own of that
    // size (either way round), else a custom size where the queue takes one that large. A queue
    // that has neither would put the waybill on another paper, cutting off what lies beyond it
    // (the receiver, on a landscape waybill), so the print is refused before it starts.
    QString templateMedia(const QPrinterInfo& queue, const QString& document)
    {
        office::DocxPage page;
        try {
            page = office::docxPage(document);
        } catch (const office::DocumentError& e) {
            throw TemplatePrintError(e.message());
        }
        const QSizeF wanted(page.widthTwips * MmPerTwip, page.heightTwips * MmPerTwip);
        const auto near = [](const QSizeF& a, const QSizeF& b) {
            return std::abs(a.width() - b.width()) <= PaperToleranceMm
                && std::abs(a.height() - b.height()) <= PaperToleranceMm;
        };
        for (const QPageSize& paper : queue.supportedPageSizes()) {
            const QSizeF size = paper.size(QPageSize::Millimeter);
            if (near(size, wanted) || near(size.transposed(), wanted))
                return paper.key();
        }
        if (queue.supportsCustomPageSizes()) {
            const QSizeF smallest = queue.minimumPhysicalPageSize().size(QPageSize::Millimeter);
            const QSizeF largest = queue.maximumPhysicalPageSize().size(QPageSize::Millimeter);
            const auto fits = [&](const QSizeF& size) {
                return size.width() >= smallest.width() - PaperToleranceMm
                    && size.height() >= smallest.height() - PaperToleranceMm
                    && size.width() <= largest.width() + PaperToleranceMm
                    && size.height() <= largest.height() + PaperToleranceMm;
            };
            // The page goes as laid out, width first: a landscape waybill on landscape paper, so the
            // queue turns nothing.
            if (fits(wanted) || fits(wanted.transposed())) {
                return QStringLiteral("Custom.%1x%2mm")
                    .arg(QString::number(wanted.width(), 'f', 1), QString::number(wanted.height(), 'f', 1));
            }
        }
        throw TemplatePrintError(
            QStringLiteral("打印机“%1”没有运单模板的纸张（%2×%3毫米，%4），也不能用自定义纸张，"
                           "运单没有打印。请在打印机设置中添加这种纸张，或换用其他打印机。")
                .arg(queue.printerName())
                .arg(qRound(wanted.width()))
                .arg(qRound(wanted.height()))
                .arg(wanted.width() > wanted.height() ? QStringLiteral("横向") : QStringLiteral("纵向")));
    }

} // namespace

WaybillDocumentPrint::WaybillDocumentPrint(const CarrierDefinition& carrier, QObject* parent)
    : QObject(parent)
    , m_carrier(carrier)
{
}

// A job still with LibreOffice is never heard of once this object has gone.
WaybillDocumentPrint::~WaybillDocumentPrint() = default;

QString WaybillDocumentPrint::fillWorkingCopy(const QHash<QString, QString>& fieldTexts) const
{
    const QString workingCopy = waybillWorkingCopyPath();
    // Overwriting the copy the operator has open would leave him looking at another waybill than
    // the one previewed, and his word processor would write its own over ours when he saves.
    if (office::DocumentLock(workingCopy).isHeld()) {
        throw TemplatePrintError(
            QStringLiteral("文件正在被字处理程序使用：%1").arg(QDir::toNativeSeparators(workingCopy)),
            TemplatePrintError::Reason::WorkingCopyInUse);
    }
    fill(fieldTexts, workingCopy);
    return workingCopy;
}

void WaybillDocumentPrint::fill(const QHash<QString, QString>& fieldTexts, const QString& target) const
{
    QString templatePath;
    try {
        templatePath = ensureWaybillTemplate(m_carrier);
    } catch (const office::DocumentError& e) {
        throw TemplatePrintError(e.message());
    }
    try {
        office::DocxFiller(waybillReplacements(m_carrier, documentTexts(fieldTexts))).fill(templatePath, target);
    } catch (const office::DocumentError& e) {
        throw TemplatePrintError(e.message());
    }
}

bool WaybillDocumentPrint::print(const QHash<QString, QString>& fieldTexts, std::chrono::milliseconds timeLimit)
{
    if (m_printing)
        return false;
    const std::unique_ptr<QPrinter> printer = report::printerSource().openDefaultPrinter();
    if (!printer)
        throw TemplatePrintError(QStringLiteral("没有安装打印机，无法打印运单。"));
    // A working copy of this print's own: a preview the operator has open in his word processor
    // never stands in its way, and LibreOffice's PDF is written beside it.
    auto job = std::make_unique<QTemporaryDir>();
    if (!job->isValid())
        throw TemplatePrintError(QStringLiteral("无法建立临时文件夹"));
    const QString document = job->filePath(WaybillWorkingCopyName);
    fill(fieldTexts, document);

    ui::OfficeJob officeJob;
    officeJob.document = document;
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        // A printer that is a file: LibreOffice writes the PDF, which then becomes that file.
        m_outputFile = printer->outputFileName();
        officeJob.pdfFolder = job->path();
    } else {
        officeJob.printer = printer->printerName();
        officeJob.media = templateMedia(QPrinterInfo(*printer), document);
    }
    m_job = std::move(job);
    m_printing = true;
    m_printedTexts = documentTexts(fieldTexts);
    ui::startOfficeJob(officeJob, timeLimit, this, [this, document](bool succeeded, const QString& failure) {
        if (!succeeded) {
            end(false, failure);
            return;
        }
        if (!m_outputFile.isEmpty()) {
            const QString converted = QFileInfo(document).absoluteDir().filePath(
                QFileInfo(document).completeBaseName() + QStringLiteral(".pdf"));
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
    m_job.reset();
    m_outputFile.clear();
    emit finished(printed, failure);
}

} // namespace waybill
