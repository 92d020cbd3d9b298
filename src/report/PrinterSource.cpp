/*
 * Opens a QPrinter by name or by default, either from the system's printers or as a PDF file
 * writer. Callers go through printerSource, which returns the source set by setPrinterSource or
 * else one shared system source. An unknown name gives null, leaving the fallback to the caller.
 */
#include "report/PrinterSource.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

QStringList SystemPrinterSource::printerNames() const { return QPrinterInfo::availablePrinterNames(); }

std::unique_ptr<QPrinter> SystemPrinterSource::openPrinter(const QString& name) const
{
    if (!QPrinterInfo::availablePrinterNames().contains(name))
        return nullptr;
    return std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
}

std::unique_ptr<QPrinter> SystemPrinterSource::openDefaultPrinter() const
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

PdfPrinterSource::PdfPrinterSource(QString folder, QStringList names, QString defaultName)
    : m_folder(std::move(folder))
    , m_names(std::move(names))
    , m_defaultName(std::move(defaultName))
{
}

std::unique_ptr<QPrinter> PdfPrinterSource::openPrinter(const QString& name) const
{
    if (!m_names.contains(name))
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setPrinterName(QString());
    printer->setFullPage(true);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    printer->setDocName(name);
    // The job number is the count of recorded files plus one: after two jobs, a printer named P
    // writes P-3.pdf. The file is recorded on opening, even if nothing is drawn.
    const QString file = QDir(m_folder).filePath(QStringLiteral("%1-%2.pdf").arg(name).arg(m_jobs.size() + 1));
    printer->setOutputFileName(file);
    m_jobs.push_back(file);
    return printer;
}

std::unique_ptr<QPrinter> PdfPrinterSource::openDefaultPrinter() const
{
    // Without a set default the first name is used; with no names at all, openPrinter returns
    // null.
    const QString name = m_defaultName.isEmpty() && !m_names.isEmpty() ? m_names.first() : m_defaultName;
    return openPrinter(name);
}

namespace {
    std::shared_ptr<PrinterSource>& installed()
    {
        static std::shared_ptr<PrinterSource> source;
        return source;
    }
} // namespace

// Use the reference at once rather than keeping it: setPrinterSource may destroy the source it
// refers to.
const PrinterSource& printerSource()
{
    static const SystemPrinterSource system;
    const auto& source = installed();
    if (source)
        return *source;
    return system;
}

void setPrinterSource(std::shared_ptr<PrinterSource> source) { installed() = std::move(source); }

} // namespace report
