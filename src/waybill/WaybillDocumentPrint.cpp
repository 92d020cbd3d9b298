#include "waybill/WaybillDocumentPrint.h"

#include "platform/FolderFiles.h"
#include "platform/RunFolder.h"
#include "platform/WriteTarget.h"
#include "platform/office/DocumentLock.h"
#include "platform/office/DocxFiller.h"
#include "platform/ui/Desktop.h"
#include "report/PrinterSource.h"
#include "waybill/WaybillDocumentPrintPaper.h"
#include "waybill/WaybillTemplate.h"
#include "waybill/carriers/CarrierDefinition.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <optional>

namespace waybill {

TemplatePrintError::TemplatePrintError(const QString& description, Reason reason)
    : std::runtime_error(description.toStdString())
    , m_description(description)
    , m_reason(reason)
{
}

namespace {

    constexpr double MmPerTwip = 25.4 / 1440;

    // The paper for `document` on `queue`, as CUPS reports the queue's papers. A queue with no paper
    // that holds the page whole gets nothing: the print is refused before it starts.
    TemplatePaper templatePaper(const QString& queue, const QString& document)
    {
        office::DocxPage page;
        try {
            page = office::docxPage(document);
        } catch (const office::DocumentError& e) {
            throw TemplatePrintError(e.message());
        }
        const QSizeF pageMm(page.widthTwips * MmPerTwip, page.heightTwips * MmPerTwip);
        report::QueuePapers papers;
        try {
            papers = report::queuePapers(queue);
        } catch (const std::runtime_error& e) {
            throw TemplatePrintError(QString::fromStdString(e.what()));
        }
        const std::optional<TemplatePaper> paper = chooseTemplatePaper(papers, pageMm);
        if (!paper)
            throw TemplatePrintError(noPaperForTemplate(queue, pageMm));
        return *paper;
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
    QString workingCopy;
    try {
        workingCopy = waybillWorkingCopyPath();
    } catch (const platform::Refusal& refusal) {
        throw TemplatePrintError(refusal.text());
    } catch (const platform::FolderFileFailure& failure) {
        throw TemplatePrintError(failure.text());
    }
    // Overwriting the copy the operator has open would leave him looking at another waybill than
    // the one previewed, and his word processor would write its own over ours when he saves.
    bool held = false;
    try {
        held = office::DocumentLock(workingCopy).isHeld();
    } catch (const platform::PlantedAtName& planted) {
        throw TemplatePrintError(planted.text());
    }
    if (held) {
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
    } catch (const platform::Refusal& refusal) {
        throw TemplatePrintError(refusal.text());
    } catch (const platform::FolderFileFailure& failure) {
        throw TemplatePrintError(failure.text());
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
    // In the run's folder, the account's alone: the filled waybill and its PDF are the shop's.
    QString runFolder;
    try {
        runFolder = platform::runFolder();
    } catch (const platform::Refusal& refusal) {
        throw TemplatePrintError(refusal.text());
    } catch (const platform::FolderFileFailure& failure) {
        throw TemplatePrintError(failure.text());
    }
    auto job = std::make_unique<QTemporaryDir>(runFolder + QStringLiteral("/waybill-XXXXXX"));
    if (!job->isValid())
        throw TemplatePrintError(QStringLiteral("无法建立临时文件夹"));
    const QString document = job->filePath(WaybillWorkingCopyName);
    fill(fieldTexts, document);
    m_paperNote.clear();

    ui::OfficeJob officeJob;
    officeJob.document = document;
    // Not the working copy's name: the shop's PDF printer names its files by the job's title.
    officeJob.title = printJobTitle(m_carrier, fieldTexts);
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        // A printer that is a file: LibreOffice writes the PDF, which then becomes that file; never
        // one the program holds, nor a backup.
        if (const QString refusal = platform::writeTargetRefusal(printer->outputFileName()); !refusal.isEmpty())
            throw TemplatePrintError(refusal);
        m_outputFile = printer->outputFileName();
        officeJob.pdfFolder = job->path();
    } else {
        officeJob.printer = printer->printerName();
        const TemplatePaper paper = templatePaper(officeJob.printer, document);
        officeJob.media = paper.media;
        // The page as laid out, never fitted to the paper: the form's boxes are where the operator
        // calibrated them.
        officeJob.options = QStringList { QStringLiteral("print-scaling=none") };
        m_paperNote = paper.note;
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
            // Written beside the printer's file and renamed over its name, as every file the
            // program writes: a link put at the name meanwhile is replaced, never written through.
            std::optional<QByteArray> pdf;
            try {
                pdf = platform::readFileAt(converted);
                if (pdf)
                    platform::writeFileAt(m_outputFile, *pdf, platform::Place::ChosenByOperator);
            } catch (const platform::Refusal& refusal) {
                end(false, refusal.text());
                return;
            } catch (const platform::FolderFileFailure& failed) {
                end(false, failed.text());
                return;
            }
            if (!pdf) {
                end(false, QStringLiteral("LibreOffice 没有生成打印文件：%1").arg(m_outputFile));
                return;
            }
        }
        end(true, QString());
    });
    return true;
}

QString WaybillDocumentPrint::paperCaption() const
{
    return m_paperNote.isEmpty() ? QString() : QStringLiteral("（%1）").arg(m_paperNote);
}

void WaybillDocumentPrint::end(bool printed, const QString& failure)
{
    m_printing = false;
    m_job.reset();
    m_outputFile.clear();
    emit finished(printed, failure);
}

} // namespace waybill
