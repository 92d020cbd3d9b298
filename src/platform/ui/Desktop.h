#pragma once

// Everything the program hands to the desktop goes through here: opening a file or a web address
// with the desktop's default program, starting another program, and handing documents to the
// LibreOffice the program keeps running without windows. Tests install a DesktopScript, which records each request and
// answers it instead, so no browser, spreadsheet or calculator ever starts during a test.

#include "platform/ui/OfficeJob.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <deque>
#include <functional>
#include <vector>

class QUrl;

namespace ui {

// Opens a web address or a file URL with the desktop's default program; false when the desktop
// has no program for it (no browser, no program for that kind of file) or none could be started.
bool openUrl(const QUrl& url);
// Opens a local file with the desktop's default program for its kind; false when none could.
bool openFile(const QString& path);

// Starts a program of its own, which runs on after this one ends; false when it could not start.
bool startProgram(const QString& program, const QStringList& arguments = {});

// Hands `job` to the LibreOffice the program keeps running, started at the first job in the data
// folder's profile. The call returns at once and the event loop goes on; `done` is called once,
// later, on this thread: when the job ended, failed (with LibreOffice's reason) or ran past
// `timeout` (LibreOffice is then stopped; the next job starts a new one, as it does after
// LibreOffice died). When `context` (not null) goes first, `done` is never called. A script sees
// the job as an office run with the arguments of the run of its own that would do the same:
// "--pt", printer, document, or "--convert-to", "pdf" (or "xlsx" for a workbook calculated),
// "--outdir", folder, document.
void startOfficeJob(const OfficeJob& job, std::chrono::milliseconds timeout, QObject* context, OfficeDone done);
// Starts the LibreOffice kept running, when it is not, without a job, and loads its word processor:
// the next job finds it ready (a window about to print a template, a preview likely to be followed
// by a print). With `document` (the template the next jobs are filled from) LibreOffice lays out
// and exports a copy of it once, so that the first job finds its import and its fonts loaded too.
// True while it is starting; `ready`, when given, is then called once, later, when the start has
// ended (or failed: the next job reports why), unless `context` has gone. False, and `ready` never
// called, when it is running already. A DesktopScript counts the starts instead, and records the
// documents.
bool startOfficeEngine(QObject* context = nullptr, std::function<void()> ready = {}, const QString& document = {});
// The LibreOffice kept running, 0 when none is known.
qint64 officeEngineProcessId();

enum class DesktopAction { OpenUrl, StartProgram, RunOffice };

struct DesktopRequest {
    DesktopAction action;
    // The local path of a file URL, the address of any other URL, the program started, or
    // "soffice".
    QString target;
    QStringList arguments;
};

// The test stand-in. While one is installed nothing reaches the desktop: each request is recorded
// and gets the next queued answer; an unqueued request succeeds. An office run started without
// waiting gets its answer on a later turn of the event loop, or, while `holdOfficeRuns` is set,
// keeps running until endOfficeRun().
class DesktopScript {
public:
    DesktopScript();
    ~DesktopScript();
    DesktopScript(const DesktopScript&) = delete;
    DesktopScript& operator=(const DesktopScript&) = delete;

    void answer(bool succeeds) { answers.push_back(succeeds); }
    // Ends the oldest office run still running with its answer; false when none is.
    bool endOfficeRun();
    // Office runs started without waiting that have not ended yet.
    int runningOfficeRuns() const { return int(m_running.size()); }
    // Ends every start of the kept LibreOffice still starting (see holdOfficeStarts); false when
    // none was.
    bool endOfficeStarts();

    std::vector<DesktopRequest> requests;
    std::deque<bool> answers;
    bool holdOfficeRuns = false;
    // Starts of the kept LibreOffice asked for (startOfficeEngine). They are done at once, unless
    // `holdOfficeStarts` is set: then each is starting until endOfficeStarts().
    int officeStarts = 0;
    QStringList officeStartDocuments;
    bool holdOfficeStarts = false;
    // When set, office runs are answered by this instead of the queue: a stand-in for LibreOffice
    // that can write the files a run would make.
    std::function<bool(const DesktopRequest&)> office;

private:
    friend void startOfficeJob(const OfficeJob&, std::chrono::milliseconds, QObject*, OfficeDone);
    friend bool startOfficeEngine(QObject*, std::function<void()>, const QString&);

    struct RunningOffice {
        int id;
        QPointer<QObject> context;
        DesktopRequest request;
        OfficeDone done;
    };
    bool officeAnswer(const DesktopRequest& request);
    void startOfficeRun(const QStringList& arguments, QObject* context, OfficeDone done);
    bool endOfficeRun(int id);

    std::deque<RunningOffice> m_running;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_starting;
    int m_lastRun = 0;
};

} // namespace ui
