// A calculation whose sandbox runs the stand-in for LibreOffice that sleeps, for the tests that
// look into the sandbox while it runs.
#pragma once

#include "platform/libreoffice/SandboxedCalculation.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <future>
#include <sys/types.h>

namespace officetest {

// Calculates a workbook on a thread of its own in a sandbox whose LibreOffice (the first soffice on
// PATH) is a script that execs `/bin/sleep 601`, and finds that sleeper in the sandbox by its command
// line. The calculation is cancelled and waited for at the latest when this ends.
class SleepingStandIn {
public:
    // Starts calculating `workbook` into `outFolder`, within two minutes.
    SleepingStandIn(const QString& workbook, const QString& outFolder);
    ~SleepingStandIn();
    SleepingStandIn(const SleepingStandIn&) = delete;
    SleepingStandIn& operator=(const SleepingStandIn&) = delete;

    // Waits, up to `within`, for the stand-in to sleep in the sandbox: its process id, or 0 when it
    // did not come in time or the calculation ended first.
    pid_t await(std::chrono::seconds within);
    // The sandbox's first process when the stand-in was found, else 0.
    pid_t sandbox() const { return m_sandbox; }
    // The sandbox's first process now (0 once it ended).
    qint64 processId() const { return m_started.processId(); }
    // Cancels the calculation and waits for its outcome; once only.
    office::CalculationOutcome end();

private:
    office::StartedCalculation m_started;
    std::atomic_bool m_cancelled = false;
    std::future<office::CalculationOutcome> m_calculating;
    pid_t m_sandbox = 0;
};

} // namespace officetest
