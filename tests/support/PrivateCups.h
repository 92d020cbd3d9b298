// A CUPS scheduler of the test's own, whose queues write each job into a file instead of a printer.
#pragma once

// A CUPS scheduler of the test's own: cupsd with its configuration, spool, logs and programs in a
// temporary folder, listening only on a local socket there, sharing and browsing nothing. Its
// queues end in a backend of ours that writes each job, as the queue's filters made it, into a
// PDF file named "<queue>-<job number>.pdf" in outputFolder(). While the object lives,
// CUPS_SERVER names that socket, so this process and the programs it starts (LibreOffice, lp)
// reach these queues and no other; afterwards it is as it was (the test main's closed port).
//
// Each queue's PPD is PDF in, PDF out (CUPS's pdftopdf puts the job's pages on the paper asked
// for), with A4 as its default paper, the papers listed and, where allowed, custom sizes.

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
    };

    // A4 and the 110 x 220 mm envelope a waybill used to land on, and any size besides.
    static Queue customQueue(const QString& name);
    // A4 alone.
    static Queue a4Queue(const QString& name);

    explicit PrivateCups(const std::vector<Queue>& queues);
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Whether cupsd runs and answers on its socket; failure() says why not.
    bool isRunning() const { return m_running; }
    const QString& failure() const { return m_failure; }
    QString outputFolder() const;
    // The job files written so far, in job order.
    QStringList jobFiles() const;
    // Turns the event loop until a job file more than `count` is there; false at `timeoutMs`.
    bool waitForJobs(int count, int timeoutMs) const;
    // The number of jobs the scheduler holds, done or not, as lpstat lists them.
    int jobCount() const;

private:
    void start(const std::vector<Queue>& queues);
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
