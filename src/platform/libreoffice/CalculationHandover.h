#pragma once

// The handover between the caller that has a workbook and the thread that runs a sandbox for it:
// the request (the workbook, the caller's output folder, cancel and time limit), handed in when the
// shop has chosen, and the outcome handed back; and the copy of the workbook the sandbox is handed,
// under the name LibreOffice sees.

#include "platform/libreoffice/CalculationOutcome.h"

#include <QDeadlineTimer>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace office {

// A workbook handed to a sandbox, with its caller's output folder, cancel and time limit.
struct CalculationRequest {
    QString workbook;
    QString outFolder;
    const std::atomic_bool* cancelled = nullptr;
    std::chrono::milliseconds limit {};
    // The shop's file the workbook is a copy of, where the document stands for CELL("filename");
    // the workbook itself where none is named.
    QString shopsFile;
};

// Between the thread that runs a sandbox and the caller that hands it its workbook.
struct CalculationHandover {
    std::mutex mutex;
    std::condition_variable over;
    std::optional<CalculationRequest> request; // under the mutex
    // Set once the sandbox is over: its outcome, or none when it ended before a workbook was
    // handed in (it failed, stopped waiting, or was dropped).
    std::optional<CalculationOutcome> outcome;
    bool ended = false;
    std::atomic_bool dropped = false;
    std::atomic<qint64> processId = 0;
};

} // namespace office

namespace office::sandbox {

// The serving thread's side of a handover: the wait for the workbook under its own bound, then
// the workbook's request, its time limit counted from when it is taken, and its cancel.
class Serving {
public:
    Serving(CalculationHandover& handover, std::chrono::milliseconds wait)
        : m_handover(handover)
        , m_deadline(wait)
    {
    }

    // Takes the request when one has come; true once one is taken.
    bool take()
    {
        if (m_request)
            return true;
        const std::lock_guard lock(m_handover.mutex);
        if (!m_handover.request)
            return false;
        m_request = m_handover.request;
        m_deadline = QDeadlineTimer(m_request->limit);
        return true;
    }
    const std::optional<CalculationRequest>& request() const { return m_request; }
    const QDeadlineTimer& deadline() const { return m_deadline; }
    bool dropped() const { return m_handover.dropped; }
    bool cancelled() const { return m_handover.dropped || (m_request && *m_request->cancelled); }
    const std::atomic_bool& callersCancel() const { return *m_request->cancelled; }
    // The outcome where the sandbox cannot go on: the request's when one was taken, none (a
    // sandbox started afresh takes over) when none was.
    std::optional<CalculationOutcome> failed(CalculationOutcome outcome)
    {
        if (!take())
            return std::nullopt;
        return outcome;
    }
    // The shop's words for a run past the request's time limit.
    QString timedOut() const;
    void started(qint64 processId) { m_handover.processId = processId; }

private:
    CalculationHandover& m_handover;
    QDeadlineTimer m_deadline;
    std::optional<CalculationRequest> m_request;
};

// The name the workbook's copy is handed into the sandbox under: the shop's own (the document
// itself is given the address of the shop's file, so that CELL("filename") gives the shop's folder
// and name whatever the copy is called); one of the program's own where the shop's cannot be
// handed over whole (".xlsx" alone, a line break or a space at an end, which the line that names
// it to the script would lose). The ending stays, for LibreOffice to tell the kinds of file apart.
QString copyName(const QString& workbook);

// Copies the workbook LibreOffice is handed to `target`, as it is: what is to be calculated is
// the caller's to prepare (office/TableNamedCopy.h); LibreOffice judges it.
bool copyForCalculation(const QString& workbook, const QString& target);

} // namespace office::sandbox
