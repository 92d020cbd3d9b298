// A calculation whose sandbox runs the stand-in for LibreOffice that sleeps.
#include "platform/libreoffice/SleepingStandIn.h"

#include "platform/office/OfficeTestFiles.h"

#include <QByteArray>
#include <thread>
#include <vector>

namespace officetest {

SleepingStandIn::SleepingStandIn(const QString& workbook, const QString& outFolder)
    : m_calculating(std::async(std::launch::async, [this, workbook, outFolder] {
        return m_started.calculate(workbook, outFolder, m_cancelled, std::chrono::seconds(120));
    }))
{
}

SleepingStandIn::~SleepingStandIn()
{
    if (m_calculating.valid())
        end();
}

pid_t SleepingStandIn::await(std::chrono::seconds within)
{
    // Its arguments, each ended by a null, as /proc gives a command line.
    const QByteArray standInCommand = QByteArray("/bin/sleep 601 ").replace(' ', '\0');
    const auto pause = std::chrono::milliseconds(50);
    for (auto waited = std::chrono::milliseconds(0); waited < within; waited += pause) {
        if (m_calculating.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            return 0;
        const auto sandbox = pid_t(m_started.processId());
        for (const pid_t pid : sandbox != 0 ? descendants(sandbox) : std::vector<pid_t>()) {
            if (readBytes(QStringLiteral("/proc/%1/cmdline").arg(pid)) == standInCommand) {
                m_sandbox = sandbox;
                return pid;
            }
        }
        std::this_thread::sleep_for(pause);
    }
    return 0;
}

office::CalculationOutcome SleepingStandIn::end()
{
    m_cancelled = true;
    return m_calculating.get();
}

} // namespace officetest
