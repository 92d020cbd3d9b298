// How long the office engine's helper (resources/office/OfficeEngine.py, run by the system's
// Python) takes from its start until it launches LibreOffice: time in which LibreOffice is not yet
// starting at a first print from a cold start. Paired with LibreOffice's own start ("soffice
// --headless --terminate_after_init" in a profile of its own, the yardstick) just before each
// iteration: the counter AB is the helper's median over the yardstick's. LibreOffice is stood in
// for by a script that marks the moment it is run, so that only the helper's own part is timed.

#include "BenchChild.h"
#include "platform/DataFolder.h"
#include "platform/process/ChildProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

double officeStartSeconds(const QString& soffice, const QString& profile)
{
    QTemporaryDir folder;
    const benchchild::ChildRun run = benchchild::runChild(
        { soffice, QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
            QStringLiteral("--headless"), QStringLiteral("--terminate_after_init") },
        folder.path());
    return run.ok ? run.seconds : 0;
}

void BM_OfficeHelperUntilLibreOfficeLaunchedBesideOfficeStart(benchmark::State& state)
{
    const QString soffice = process::officeProgram();
    const QString script = platform::resourcePath(QStringLiteral("office/OfficeEngine.py"));
    if (soffice.isEmpty() || !QFileInfo::exists(QStringLiteral("/usr/bin/python3")) || !QFileInfo::exists(script)) {
        state.SkipWithError("soffice, the system's Python or the helper is missing");
        return;
    }
    QTemporaryDir folder;
    const QString mark = folder.filePath(QStringLiteral("launched"));
    const QString standIn = folder.filePath(QStringLiteral("soffice"));
    {
        QFile file(standIn);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the stand-in");
            return;
        }
        file.write("#!/bin/sh\n: > '" + QFile::encodeName(mark) + "'\nexec sleep 60\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString profile = folder.filePath(QStringLiteral("profile"));
    // The yardstick's profile is made once, as the engine's is at the program's first ever print.
    if (officeStartSeconds(soffice, profile) <= 0) {
        state.SkipWithError("soffice --terminate_after_init failed");
        return;
    }
    std::vector<double> helper;
    std::vector<double> yardstick;
    for (auto _ : state) {
        const double office = officeStartSeconds(soffice, profile);
        if (office <= 0) {
            state.SkipWithError("soffice --terminate_after_init failed");
            return;
        }
        QFile::remove(mark);
        QProcess process;
        const auto start = std::chrono::steady_clock::now();
        process.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral("-u"), script, standIn, QUrl::fromLocalFile(profile).toString(),
                QStringLiteral("quorvella_bench_%1").arg(QCoreApplication::applicationPid()) });
        while (!QFileInfo::exists(mark) && process.state() != QProcess::NotRunning)
            QThread::usleep(500);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The end of its requests: the helper stops the stand-in and ends.
        process.closeWriteChannel();
        process.waitForFinished(30000);
        if (!QFileInfo::exists(mark)) {
            state.SkipWithError("the helper launched nothing");
            return;
        }
        state.SetIterationTime(seconds);
        helper.push_back(seconds);
        yardstick.push_back(office);
    }
    const double officeMedian = benchchild::median(yardstick);
    state.counters["soffice_s"] = officeMedian;
    state.counters["AB"] = benchchild::median(helper) / officeMedian;
}
BENCHMARK(BM_OfficeHelperUntilLibreOfficeLaunchedBesideOfficeStart)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

} // namespace
