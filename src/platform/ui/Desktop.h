#pragma once

// Everything the program hands to the desktop goes through here: opening a file or a web address
// with the desktop's default program, starting another program, and running LibreOffice without
// windows. Tests install a DesktopScript, which records each request and answers it instead, so
// no browser, spreadsheet or calculator ever starts during a test.

#include <QString>
#include <QStringList>
#include <chrono>
#include <deque>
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

// Runs LibreOffice without windows ("soffice --headless" and `arguments`), with a profile folder
// of its own in the data folder so that a LibreOffice the user has open is left alone, and waits
// up to `timeout` for it. True when it ran and ended without error; otherwise false, with the
// reason in `failure` when given.
bool runOfficeHeadless(const QStringList& arguments, std::chrono::milliseconds timeout, QString* failure = nullptr);

enum class DesktopAction { OpenUrl, StartProgram, RunOffice };

struct DesktopRequest {
    DesktopAction action;
    // The local path of a file URL, the address of any other URL, the program started, or
    // "soffice".
    QString target;
    QStringList arguments;
};

// The test stand-in. While one is installed nothing reaches the desktop: each request is recorded
// and gets the next queued answer; an unqueued request succeeds.
class DesktopScript {
public:
    DesktopScript();
    ~DesktopScript();
    DesktopScript(const DesktopScript&) = delete;
    DesktopScript& operator=(const DesktopScript&) = delete;

    void answer(bool succeeds) { answers.push_back(succeeds); }

    std::vector<DesktopRequest> requests;
    std::deque<bool> answers;
};

} // namespace ui
