#pragma once

// The line a helper program of the tests (the committing program, the program itself as a second
// one) answers on its standard output, waited for up to two minutes; on silence, what it said on
// its standard error, so a failure shows why.

#include <QProcess>

#include <string>

namespace testsupport {

inline std::string programAnswer(QProcess& program)
{
    while (!program.canReadLine()) {
        if (!program.waitForReadyRead(120000))
            return "(no answer: " + program.readAllStandardError().toStdString() + ')';
    }
    return program.readLine().trimmed().toStdString();
}

} // namespace testsupport
