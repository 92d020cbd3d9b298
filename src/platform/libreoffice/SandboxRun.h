#pragma once

// One run of the calculation's script in a bubblewrap sandbox, start to end: its command line, the
// bounds on the sandbox as a whole (the user's manager, a group of its own, or the account's
// limits), the system call filter, the bounds of each process, its streams read to a bound, the
// workbook handed in once the caller has it, and its end by the caller's cancel and time limit.

#include "platform/Descriptor.h"
#include "platform/libreoffice/CalculationHandover.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

namespace office::sandbox {

enum class SandboxEnd { Ended, NotStarted, Cancelled, TimedOut, NotHandedIn, SaidTooMuch };

// The sandbox's standard output and error: pipes of the program's own, read as the sandbox runs
// and never past MostSaidBySandbox each (QProcess would keep whatever came). What is read is
// kept; one that passed the bound marks the run as having said too much.
class SaidBySandbox {
public:
    SaidBySandbox();
    ~SaidBySandbox();
    SaidBySandbox(const SaidBySandbox&) = delete;
    SaidBySandbox& operator=(const SaidBySandbox&) = delete;

    bool isValid() const { return m_streams[0].write >= 0 && m_streams[1].write >= 0; }
    // The sandbox's streams go to the pipes: QProcess opens each by its name in this process
    // before it starts the child, which gets that descriptor as its stream.
    void redirect(QProcess& process) const;
    // Once the child holds them: only the sandbox's end of each pipe is left to write.
    void started();
    // Reads what has come, waiting up to `milliseconds` for something when a stream is still
    // open. False once a stream passed the bound.
    bool read(int milliseconds);
    bool open() const { return m_streams[0].read >= 0 || m_streams[1].read >= 0; }
    bool tooMuch() const { return m_tooMuch; }
    // Drops what was said and opens the pipes afresh, for the sandbox started once more.
    void again();
    const QByteArray& out() const { return m_streams[0].said; }
    const QByteArray& err() const { return m_streams[1].said; }

private:
    void openStreams();
    struct Stream {
        int read = -1;
        int write = -1;
        QByteArray said;
    };
    static void closeEnd(int& fd);
    Stream m_streams[2];
    bool m_tooMuch = false;
};
// What the sandbox wrote, for the program's log alone: cut, and each control character (which
// could forge a line of the log or drive a terminal reading it) shown as a "?".
QString loggable(const QByteArray& said);

// Where the scripts are read from: the installation's, or a test's (useScriptFolder).
QString scriptPath(const QString& file);
void useScriptFolder(const QString& folder);
// A test's: while set, workbooks whose formulas reach other files are calculated all the same.
void calculateLinks(bool links);

// One run of the script in a sandbox over the work folder `work`, under the serving deadline
// and cancel; nothing of it outlives the run. A calculation's run is handed its workbook as
// soon as it has one: copied into in/ under `copyName(workbook)`, that name, the shop's file's
// address and the copy's size then written to the script, and the copy's bytes after them.
struct Sandbox {
    QString bwrap;
    QString office;
    Serving& serving;

    // The folder the run leaves its work in (a calculation's output folder, the profile of the run
    // that makes the kept one) is held in `heldOut` once the sandbox has made it. Where the user's
    // manager refuses the scope it answered for, the run is started once more without it.
    SandboxEnd run(QProcess& process, SaidBySandbox& said, const QString& work, bool calculation,
        platform::Descriptor* heldOut = nullptr) const;

private:
    // One start of the sandbox in the manager's scope `scope` (systemd-run; none where empty).
    // `refused` is set where the sandbox never began: what was started ended by itself before
    // bubblewrap made the sandbox's first process.
    SandboxEnd start(QProcess& process, SaidBySandbox& said, const QString& work, bool calculation,
        platform::Descriptor* heldOut, const QString& scope, bool& refused) const;
    // `itself` is set where the run ended by itself, not ended by the program.
    SandboxEnd wait(QProcess& process, SaidBySandbox& said, const QString& work, bool calculation,
        platform::Descriptor* heldOut, bool& itself) const;
    // Copies the workbook into the work folder as `copy` and names it to the sandbox.
    bool handIn(QProcess& process, QFile& copy) const;
    // Hands the sandbox the next pieces of the copy, a few at a time; false when it cannot be read.
    static bool handOn(QProcess& process, QFile& copy);
};

} // namespace office::sandbox
