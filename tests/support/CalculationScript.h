#pragma once

// The tests' stand-in for the calculation's sandbox, installed through office::setCalculator.

#include "platform/libreoffice/SandboxedCalculation.h"

#include <QString>
#include <atomic>
#include <functional>
#include <vector>

namespace testsupport {

// While one is installed (from its making to its end), calculateInSandbox records the request and
// returns what `answer` returns (Failed with `ScriptedFailure` when none is set), on the caller's
// thread. A StartedCalculation made meanwhile starts nothing: it is counted when made and when
// dropped, and its calculation recorded as one started ahead.
class CalculationScript final : public office::Calculator {
public:
    CalculationScript();
    ~CalculationScript() override;
    CalculationScript(const CalculationScript&) = delete;
    CalculationScript& operator=(const CalculationScript&) = delete;

    struct Request {
        QString workbook;
        QString outFolder;
        bool startedAhead = false; // handed to a StartedCalculation's sandbox
        QString handedIn; // the copy of the workbook a sandbox would be handed; empty when none was made
    };
    static inline const QString ScriptedFailure = QStringLiteral("scripted failure");
    std::vector<Request> requests;
    int startedAhead = 0; // StartedCalculations made
    int endedAhead = 0; // and dropped
    std::function<office::CalculationOutcome(const Request&, const std::atomic_bool& cancelled)> answer;

    office::CalculationOutcome calculate(const QString& workbook, const QString& outFolder,
        const std::atomic_bool& cancelled, bool handedAhead) override;
    void startAhead() override;
    void endAhead() override;
};

} // namespace testsupport
