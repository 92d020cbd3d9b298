// A CUPS scheduler of the test's own, whose queues write each job into a file instead of a printer.
#pragma once

// A CUPS scheduler of the test's own: cupsd with its configuration, spool, logs and programs in a
// temporary folder, listening only on a local socket there, sharing and browsing nothing. Its
// queues end in a backend of ours that writes each job, as the queue's filters made it, into
// "<queue>-<job number>.job" in outputFolder(), the job's options and title beside it
// ("….options", "….title"), and
// the pages as CUPS placed them on the paper (what pdftopdf handed on to the driver, a PDF
// whichever printer language the driver speaks) as "….pdf", last. While the object lives,
// CUPS_SERVER names that socket, so this process and the programs it starts (LibreOffice, lp)
// reach these queues and no other; afterwards it is as it was (the test main's closed port).
//
// A queue either has a PPD of ours, PDF in, PDF out (CUPS's pdftopdf puts the job's pages on the
// paper asked for), with the papers listed, the first as its default, and where allowed custom
// sizes; or a printer driver's own PPD, whose filters then run as they would for that printer.

#include "report/PrinterSource.h"

#include <QPrinter>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace testsupport {

class PrivateCups {
public:
    struct Paper {
        QString name; // the PPD's name for it ("A4", "EnvDL")
        int widthPt;
        int heightPt;
    };
    struct Queue {
        QString name;
        std::vector<Paper> papers; // the first is the default
        bool customSizes;
        // The widest custom size the queue takes, across the feed; any length goes.
        int customMaxWidthPt = 100000;
        // A driver's PPD, used instead of the one made from the fields above when not empty.
        QByteArray driverPpd = {};
    };

    // A4 and the 110 x 220 mm envelope a waybill used to land on, and any size besides.
    static Queue customQueue(const QString& name);
    // A4 alone.
    static Queue a4Queue(const QString& name);
    // A5 and the 110 x 220 mm envelope: no paper that holds a waybill whole, and no custom sizes.
    static Queue smallQueue(const QString& name);
    // A queue with an installed driver's PPD: a file (a PPD that Debian installs under
    // /usr/share/ppd) or, for a name with "://", what CUPS's driver lister makes for that driver.
    // Empty (with failure() set on the queue's first use) when there is no such PPD.
    static Queue driverQueue(const QString& name, const QString& ppd);

    // What the scheduler's programs are besides the queues' own backend.
    enum class Backends {
        JobFiles, // only the backend of ours that writes each job as files
        // The machine's PDF printer driver (printer-driver-cups-pdf) as the "cups-pdf" backend
        // besides, for a queue the test makes: it reads the machine's settings
        // (/etc/cups/cups-pdf.conf) but writes its files, spool and log into this scheduler's
        // folder, the files in pdfPrinterFolder(). cups-pdf runs only as root.
        WithPdfPrinter,
    };

    explicit PrivateCups(const std::vector<Queue>& queues, Backends backends = Backends::JobFiles);
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Whether cupsd runs and answers on its socket; failure() says why not.
    bool isRunning() const { return m_running; }
    const QString& failure() const { return m_failure; }
    QString outputFolder() const;
    // Where the PDF printer driver writes its files (Backends::WithPdfPrinter).
    QString pdfPrinterFolder() const { return path(QStringLiteral("pdf")); }
    // The scheduler's configuration folder, as CUPS_SERVERROOT names it to the CUPS tools that read
    // a queue's PPD from the folder of a local scheduler (lpoptions).
    QString serverRoot() const { return path(QStringLiteral("etc")); }
    // The jobs' pages (the ".pdf" files) written so far, in job order.
    QStringList jobFiles() const;
    // The options the backend was given with the job whose pages are `jobFile`, as CUPS wrote them
    // ("media=iso_a4_210x297mm print-scaling=none …").
    static QString jobOptions(const QString& jobFile);
    // The title of that job, as CUPS handed it to the backend.
    static QString jobTitle(const QString& jobFile);
    // Turns the event loop until a job file more than `count` is there; false at `timeoutMs`.
    bool waitForJobs(int count, int timeoutMs) const;
    // The number of jobs the scheduler holds, done or not, as lpstat lists them.
    int jobCount() const;

private:
    void start(const std::vector<Queue>& queues, Backends backends);
    bool addPdfPrinterBackend();
    QString path(const QString& name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
    QProcess m_cupsd;
    QByteArray m_savedServer;
    bool m_running = false;
    QString m_failure;
};

// The system's printers (as CUPS_SERVER names them), with the queue of the test's choice as the
// default printer: the machine's own default, or a user's, plays no part.
class QueuePrinterSource : public report::SystemPrinterSource {
public:
    explicit QueuePrinterSource(QString queue)
        : m_queue(std::move(queue))
    {
    }
    std::unique_ptr<QPrinter> openDefaultPrinter() const override { return openPrinter(m_queue); }

private:
    QString m_queue;
};

} // namespace testsupport
