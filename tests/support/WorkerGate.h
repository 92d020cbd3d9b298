// Holds a progress run's worker at its start until the test opens the gate.
#pragma once

// Holds the worker of a progress run at its start until the test opens the gate, so that the test
// acts while the work is known to be running: set `progress.atWorkerStart = gate.holder()`.

#include <functional>
#include <future>

namespace testsupport {

class WorkerGate {
public:
    std::function<void()> holder() const
    {
        return [held = m_waitFor] { held.wait(); };
    }
    void open() { m_opened.set_value(); }

private:
    std::promise<void> m_opened;
    std::shared_future<void> m_waitFor = m_opened.get_future().share();
};

} // namespace testsupport
