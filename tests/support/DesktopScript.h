#pragma once

// The tests' stand-in for the desktop and the kept LibreOffice, installed through ui::setDesktop.

#include "platform/ui/Desktop.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

class QUrl;

namespace testsupport {

enum class DesktopAction { OpenUrl, StartProgram, RunOffice };

struct DesktopRequest {
    DesktopAction action;
    // The local path of a file URL, the address of any other URL, the program started, or
    // "soffice".
    QString target;
    QStringList arguments;
};

// While one is installed (from its making to its end) nothing reaches the desktop: each request is
// recorded and gets the next queued answer; an unqueued request succeeds. An office job is recorded
// as an office run with the arguments of the run of its own that would do the same: "--pt",
// printer, document, or "--convert-to", "pdf", "--outdir", folder, document. A run gets its answer
// on a later turn of the event loop, or, while `holdOfficeRuns` is set, keeps running until
// endOfficeRun().
class DesktopScript final : public ui::Desktop {
public:
    DesktopScript();
    ~DesktopScript() override;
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

    bool openUrl(const QUrl& url) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    void startOfficeJob(
        const ui::OfficeJob& job, std::chrono::milliseconds timeout, QObject* context, ui::OfficeDone done) override;
    bool startOfficeEngine(QObject* context, std::function<void()> ready, const QString& document) override;

private:
    struct RunningOffice {
        int id;
        QPointer<QObject> context;
        DesktopRequest request;
        ui::OfficeDone done;
    };
    bool nextAnswer();
    bool officeAnswer(const DesktopRequest& request);
    bool endOfficeRun(int id);

    std::deque<RunningOffice> m_running;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_starting;
    int m_lastRun = 0;
};

} // namespace testsupport
