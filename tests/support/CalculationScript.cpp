#include "support/CalculationScript.h"

#include "platform/libreoffice/CalculationHandover.h"

#include <QDir>

namespace testsupport {

CalculationScript::CalculationScript() { office::setCalculator(this); }

CalculationScript::~CalculationScript() { office::setCalculator(nullptr); }

office::CalculationOutcome CalculationScript::calculate(
    const QString& workbook, const QString& outFolder, const std::atomic_bool& cancelled, bool handedAhead)
{
    // The copy a sandbox would be handed, in a folder of the output's own; none where it could not
    // be made.
    QString handedIn = QDir(outFolder).filePath(QStringLiteral("in/") + office::sandbox::copyName(workbook));
    if (!QDir(outFolder).mkpath(QStringLiteral("in")) || !office::sandbox::copyForCalculation(workbook, handedIn))
        handedIn.clear();
    requests.push_back({ workbook, outFolder, handedAhead, handedIn });
    if (answer)
        return answer(requests.back(), cancelled);
    return { office::CalculationOutcome::End::Failed, ScriptedFailure };
}

void CalculationScript::startAhead() { ++startedAhead; }

void CalculationScript::endAhead() { ++endedAhead; }

} // namespace testsupport
