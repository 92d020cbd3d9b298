#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPrinter;

namespace report {

// The installed printers as the report print dialog sees them. The program uses the system's
// printers (QPrinterInfo); tests install a stand-in so reports can be printed to PDF files.
class PrinterSource {
public:
    virtual ~PrinterSource() = default;
    // Device names of the installed printers, in the system's order.
    virtual QStringList printerNames() const = 0;
    // A printer for a job on the printer of exactly this device name; null when there is none.
    virtual std::unique_ptr<QPrinter> openPrinter(const QString& name) const = 0;
    // A printer for a job on the system's current printer; null when no printer is installed.
    virtual std::unique_ptr<QPrinter> openDefaultPrinter() const = 0;
};

// The CUPS printers through QPrinterInfo.
class SystemPrinterSource : public PrinterSource {
public:
    QStringList printerNames() const override;
    std::unique_ptr<QPrinter> openPrinter(const QString& name) const override;
    std::unique_ptr<QPrinter> openDefaultPrinter() const override;
};

// Stand-in printers that write every print job to its own PDF file in a folder, named
// "<printer>-<job number>.pdf" (jobs counted from 1 across all its printers). Each job starts
// on A4 paper, the paper the stand-in printers keep when a report sets none.
class PdfPrinterSource : public PrinterSource {
public:
    PdfPrinterSource(QString folder, QStringList names, QString defaultName = {});

    QStringList printerNames() const override { return m_names; }
    std::unique_ptr<QPrinter> openPrinter(const QString& name) const override;
    std::unique_ptr<QPrinter> openDefaultPrinter() const override;

    // The files of the jobs opened so far, in order.
    const std::vector<QString>& jobFiles() const { return m_jobs; }

private:
    QString m_folder;
    QStringList m_names;
    QString m_defaultName;
    mutable std::vector<QString> m_jobs;
};

// The printer source in use; the system's printers unless a stand-in is installed.
const PrinterSource& printerSource();
// Installs a stand-in; null restores the system's printers.
void setPrinterSource(std::shared_ptr<PrinterSource> source);

} // namespace report
