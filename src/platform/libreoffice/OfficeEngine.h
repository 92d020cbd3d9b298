#pragma once

// The one LibreOffice the program keeps running without windows, in a profile of the account's own
// (RunFolder.h: the account folder, one per data folder), for printing and converting documents.
// It starts at the first job and is kept, so a later job costs the handing over of a document, not
// a start of LibreOffice. A small helper of ours (resources/office/OfficeEngine.py, run by Debian's
// Python with LibreOffice's bridge python3-uno) starts LibreOffice, talks to it and answers each
// job; the helper and LibreOffice end with the program. When LibreOffice has died, the next job
// starts a new one; when a job runs past its time, the helper and LibreOffice are stopped and the
// next job starts afresh. Jobs run one after another in the order given. Reached through
// ui::startOfficeJob (Desktop.h), which tests script.
//
// The helper and LibreOffice run under bubblewrap, with a /tmp of their own: LibreOffice makes its
// sockets there (its single-instance one, OSL_PIPE_<uid>_SingleOfficeIPC_<hash of the profile>,
// and the pipe the helper talks to it on), under names any account can compute, so in the
// machine's /tmp another account could listen at them first and have LibreOffice and the helper
// wait on it, or speak to it. There they are the run's alone and go with it. It sees only what the
// print needs (officeEngineSandboxArguments): the system's programs, libraries and fonts read-only,
// the documents' folders, the folders results go to and its profile and run folder in the account's
// own folder; never the shop's data folder as a whole, the account's home or another account's. It
// runs under the same system call filter as the calculation's sandbox. Where bubblewrap is missing or can make no
// namespaces, nothing is started and the job is refused in the shop's words.

#include "platform/libreoffice/Bubblewrap.h"
#include "platform/libreoffice/OfficeJob.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <vector>

namespace ui {

// What the kept LibreOffice sees under bubblewrap: the system's programs and libraries, read-only
// (Bubblewrap.h), and of the rest only the binds; a /tmp of its own, an empty folder at the
// session's, its own devices and its own processes.
struct OfficeEngineView {
    struct Bind {
        QString path; // a folder, a file or a socket, at the same place inside
        bool writable = false;
        bool operator==(const Bind&) const = default;
    };
    std::vector<platform::RootName> rootNames; // platform::machineRootNames()
    std::vector<Bind> binds;
    QString session; // the account's session folder ($XDG_RUNTIME_DIR), seen empty; none when empty
    bool disablesUserNamespaces = false; // bubblewrap knows --disable-userns
    int seccomp = -1; // the system call filter, open, handed down to bubblewrap

    // Whether `path` is seen through a bind, and can be written when `writable`.
    bool sees(const QString& path, bool writable) const;
};

// bubblewrap's arguments for `view`, up to the program it runs (a trailing "--").
QStringList officeEngineSandboxArguments(const OfficeEngineView& view);

class OfficeEngine : public QObject {
public:
    // The engine of this program, made at first use; it lives as long as the application object.
    static OfficeEngine& instance();

    void submit(const OfficeJob& job, std::chrono::milliseconds timeout, QObject* context, OfficeDone done);
    // Starts LibreOffice now, when it is not running, so that the next job finds it ready, with
    // `document` (when given) laid out once; see startOfficeEngine() (Desktop.h).
    bool warmUp(QObject* context, std::function<void()> ready, const QString& document = {});
    // The LibreOffice kept running, as the last answer named it; 0 when none is known.
    qint64 officeProcessId() const { return m_officePid; }
    // Stops the helper and LibreOffice; a job running is answered as failed. Gracefully, LibreOffice
    // is asked to end and store its profile (it is killed when it does not within seconds); else it
    // is killed at once, as a LibreOffice that ran past a job's time is.
    enum class Stop { Graceful, Kill };
    void stop(Stop how = Stop::Kill);

private:
    explicit OfficeEngine(QObject* parent);
    ~OfficeEngine() override;

    struct Pending {
        OfficeJob job;
        std::chrono::milliseconds timeout;
        QPointer<QObject> context;
        OfficeDone done;
        // LibreOffice started and its word processor loaded, with job.document (when given) laid
        // out and exported once, nothing printed or kept.
        bool startOnly = false;
    };
    struct Waiter {
        QPointer<QObject> context;
        std::function<void()> ready;
    };

    void startEnded();

    void next();
    bool startHelper(QString& failure);
    void readAnswers();
    void helperEnded();
    void finish(bool succeeded, const QString& failure);
    // The folders the job `pending` reads from and writes to.
    static std::vector<OfficeEngineView::Bind> jobFolders(const Pending& pending);

    QProcess* m_helper = nullptr;
    QString m_profile; // the profile the helper's LibreOffice runs in
    QString m_pipe; // the pipe name the helper's LibreOffice listens on (in its own /tmp)
    OfficeEngineView m_view; // what the helper sees
    std::vector<OfficeEngineView::Bind> m_jobFolders; // the folders of the jobs so far
    QByteArray m_answer;
    QTimer m_timer;
    std::deque<Pending> m_queue;
    bool m_running = false;
    bool m_ready = false; // the helper's LibreOffice has answered since the helper started
    bool m_starting = false; // a start without a job is queued or running
    std::vector<Waiter> m_waiters;
    qint64 m_officePid = 0;
    qint64 m_officeInside = 0; // the same, as the sandbox's namespace numbers it
};

} // namespace ui
