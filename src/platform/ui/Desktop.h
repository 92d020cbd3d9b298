#pragma once

// Everything the program hands to the desktop goes through here: opening a file or a web address
// with the desktop's default program, starting another program, and handing documents to the
// LibreOffice the program keeps running without windows. Tests install a Desktop of their own, which records each
// request and answers it instead, so no browser, spreadsheet or calculator ever starts during a test.

#include "platform/libreoffice/OfficeJob.h"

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
// LibreOffice died). When `context` (not null) goes first, `done` is never called.
void startOfficeJob(const OfficeJob& job, std::chrono::milliseconds timeout, QObject* context, OfficeDone done);
// Starts the LibreOffice kept running, when it is not, without a job, and loads its word processor:
// the next job finds it ready (a window about to print a template, a preview likely to be followed
// by a print). With `document` (the template the next jobs are filled from) LibreOffice lays out
// and exports a copy of it once, so that the first job finds its import and its fonts loaded too.
// True while it is starting; `ready`, when given, is then called once, later, when the start has
// ended (or failed: the next job reports why), unless `context` has gone. False, and `ready` never
// called, when it is running already.
bool startOfficeEngine(QObject* context = nullptr, std::function<void()> ready = {}, const QString& document = {});
// The LibreOffice kept running, 0 when none is known (and while another Desktop is installed).
qint64 officeEngineProcessId();

// What answers the functions above in place of the desktop and the kept LibreOffice while one is
// installed (setDesktop): nothing reaches the desktop then. The tests install their scripts
// through it.
class Desktop {
public:
    virtual ~Desktop() = default;
    // openUrl and openFile (a file URL).
    virtual bool openUrl(const QUrl& url) = 0;
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    virtual void startOfficeJob(
        const OfficeJob& job, std::chrono::milliseconds timeout, QObject* context, OfficeDone done)
        = 0;
    virtual bool startOfficeEngine(QObject* context, std::function<void()> ready, const QString& document) = 0;
};

// Installs `desktop` (nullptr: the real one) for every later call; returns the one installed before.
Desktop* setDesktop(Desktop* desktop);

} // namespace ui
