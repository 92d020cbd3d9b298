// Copying the kept LibreOffice profile into a calculation's work folder, as every calculation does
// before LibreOffice starts: 40 files of a profile's registered extensions (from a few hundred
// bytes to 96 KB, in six folders), each checked against the kept list and written into a folder
// thrown away after the run. Beside it the yardstick: the same files written as a durable file is
// (each file and its folder synced), as the copy wrote them before. Both write into the build
// folder, on the disk, where a sync costs what it costs a shop; in a folder in memory (a desktop's
// /run/user) the two are alike.
//
//   build/bench/quorvella_bench --benchmark_filter=BM_KeptProfileCopy

#include "platform/FileTree.h"
#include "platform/FolderFiles.h"
#include "platform/libreoffice/KeptProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <utility>
#include <vector>

namespace {

// The files of a made profile: its path below the profile and its bytes.
std::vector<std::pair<QString, QByteArray>> profileFiles()
{
    const QString folders[] = {
        QStringLiteral("user/extensions"),
        QStringLiteral("user/extensions/bundled"),
        QStringLiteral("user/extensions/bundled/registry/com.sun.star.comp.deployment.bundle.PackageRegistryBackend"),
        QStringLiteral("user/extensions/bundled/registry/"
                       "com.sun.star.comp.deployment.configuration.PackageRegistryBackend"),
        QStringLiteral("user/extensions/shared/registry/com.sun.star.comp.deployment.component.PackageRegistryBackend"),
        QStringLiteral("user/extensions/shared/registry/com.sun.star.comp.deployment.help.PackageRegistryBackend"),
    };
    const qsizetype sizes[] = { 300, 1200, 4000, 16000, 98304 };
    std::vector<std::pair<QString, QByteArray>> files;
    for (int i = 0; i < 40; ++i) {
        QByteArray bytes = "<?xml version=\"1.0\"?><registry n=\"" + QByteArray::number(i) + "\">";
        bytes += QByteArray(sizes[i % 5], 'e');
        files.emplace_back(folders[i % 6] + QStringLiteral("/backenddb%1.xml").arg(i), bytes);
    }
    return files;
}

// A scratch folder in the build folder, on the disk.
QString benchFolder()
{
    const QString parent = QStringLiteral(QV_BENCH_DATA);
    QDir().mkpath(parent);
    return parent;
}

// The kept profile made once from the files, as a first start's run would leave it.
QString keptProfile(const QTemporaryDir& dir)
{
    const QString made = dir.filePath(QStringLiteral("made"));
    for (const auto& [relative, bytes] : profileFiles()) {
        const QString file = made + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return {};
    }
    const QString kept = dir.filePath(QStringLiteral("kept"));
    return office::sandbox::keepProfile(made, kept) ? kept : QString();
}

// The work folder's profile made empty again before each pass, outside the time measured.
void emptyProfile(benchmark::State& state, const QString& profile)
{
    state.PauseTiming();
    platform::removeTree(profile);
    QDir().mkdir(profile);
    state.ResumeTiming();
}

void BM_KeptProfileCopy(benchmark::State& state)
{
    const QTemporaryDir dir(benchFolder() + QStringLiteral("/kept-profile-XXXXXX"));
    const QString kept = keptProfile(dir);
    if (kept.isEmpty()) {
        state.SkipWithError("the kept profile could not be made");
        return;
    }
    const QString profile = dir.filePath(QStringLiteral("profile"));
    for (auto _ : state) {
        emptyProfile(state, profile);
        if (!office::sandbox::copyKeptProfile(kept, profile))
            state.SkipWithError("the kept profile was not copied");
    }
}
BENCHMARK(BM_KeptProfileCopy)->Unit(benchmark::kMillisecond);

// The yardstick: the same files, each written durably into its folder.
void BM_KeptProfileCopyDurable(benchmark::State& state)
{
    const QTemporaryDir dir(benchFolder() + QStringLiteral("/kept-profile-XXXXXX"));
    const std::vector<std::pair<QString, QByteArray>> files = profileFiles();
    const QString profile = dir.filePath(QStringLiteral("profile"));
    for (auto _ : state) {
        emptyProfile(state, profile);
        for (const auto& [relative, bytes] : files) {
            const QString file = profile + QLatin1Char('/') + relative;
            QDir().mkpath(QFileInfo(file).absolutePath());
            platform::writeFileAt(file, bytes);
        }
    }
}
BENCHMARK(BM_KeptProfileCopyDurable)->Unit(benchmark::kMillisecond);

} // namespace
