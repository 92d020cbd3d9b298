// large_input_check [--cpu-seconds N] [--memory-mb N] [--keep DIR]: writes every large structured
// input (LargeInputs.h) into a folder of its own (DIR when given, kept) and puts each through the
// hostile-file check beside this program, with the same limits: the real import on a worker thread,
// in a process of its own, within its processor time and memory. Prints each file's outcome and
// exits with 1 when an input off the list of known failures breaks the check. A known failure that
// passes is reported, so that it is taken off the list.

#include "LargeInputs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

namespace {

bool knownFailure(const QString& name)
{
    for (const fuzzing::KnownFailure& known : fuzzing::KnownFailures) {
        if (name == QLatin1String(known.name))
            return true;
    }
    return false;
}

// The check's run over one file: true when it ended within its limits.
bool check(const QString& program, const QStringList& limits, const QString& file)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, limits + QStringList { file });
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList limits;
    QString keep;
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if ((arguments[i] == QLatin1String("--cpu-seconds") || arguments[i] == QLatin1String("--memory-mb"))
            && i + 1 < arguments.size()) {
            limits << arguments[i] << arguments[i + 1];
            ++i;
        } else if (arguments[i] == QLatin1String("--keep") && i + 1 < arguments.size()) {
            keep = arguments[++i];
        } else {
            std::fprintf(stderr, "large_input_check: unknown argument %s\n", qPrintable(arguments[i]));
            return 2;
        }
    }
    QTemporaryDir temporary;
    const QString folder = keep.isEmpty() ? temporary.path() : keep;
    QDir().mkpath(folder + QStringLiteral("/made"));
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/hostile_file_check");

    int failed = 0, known = 0, mended = 0;
    for (const fuzzing::LargeInput& input : fuzzing::largeInputs(folder + QStringLiteral("/made"))) {
        const QString name = QString::fromLatin1(input.name);
        const QString file = folder + QLatin1Char('/') + name;
        QFile out(file);
        bool written = out.open(QIODevice::WriteOnly);
        for (int time = 0; written && time < input.times; ++time)
            written = out.write(input.bytes) == input.bytes.size();
        if (!written) {
            std::fprintf(stderr, "large_input_check: cannot write %s\n", qPrintable(file));
            return 2;
        }
        out.close();
        std::fflush(stdout);
        const bool passed = check(program, limits, file);
        if (knownFailure(name)) {
            if (passed) {
                ++mended;
                std::printf("  %s (%s) passes now: take it off the known failures\n", input.name, input.reader);
            } else {
                ++known;
                std::printf("  %s (%s) fails, as known\n", input.name, input.reader);
            }
        } else if (!passed) {
            ++failed;
        }
        std::fflush(stdout);
    }
    std::printf("large inputs: %d failed, %d known failures, %d known failures passing now\n", failed, known, mended);
    return failed ? 1 : 0;
}
