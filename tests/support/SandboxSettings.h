#pragma once

// For the tests of the calculation's sandbox itself: settings of the sandbox held for as long as
// one of these lives.

#include "platform/libreoffice/ResultCopy.h"
#include "platform/libreoffice/SandboxBounds.h"
#include "platform/libreoffice/SandboxRun.h"

#include <QString>
#include <QtGlobal>
#include <chrono>

namespace testsupport {

// The result's bound (the largest result taken back, the largest file written in the sandbox, the
// size of its /tmp) is `bytes` instead of SandboxedCalculationResultBytes, so that a test passes it
// without writing gigabytes.
class ResultBound {
public:
    explicit ResultBound(qint64 bytes) { office::sandbox::setResultBound(bytes); }
    ~ResultBound() { office::sandbox::setResultBound(office::SandboxedCalculationResultBytes); }
    ResultBound(const ResultBound&) = delete;
    ResultBound& operator=(const ResultBound&) = delete;
};

// The clock the copy of the sandbox's result reads runs `ahead` of the real one, as a copy slowed
// to a crawl by a loaded disk would find it, so that a test reaches the copy's end at the time
// limit without waiting out the limit.
class ResultCopyClockAhead {
public:
    explicit ResultCopyClockAhead(std::chrono::milliseconds ahead) { office::sandbox::setCopyClockAhead(ahead); }
    ~ResultCopyClockAhead() { office::sandbox::setCopyClockAhead(std::chrono::milliseconds(0)); }
    ResultCopyClockAhead(const ResultCopyClockAhead&) = delete;
    ResultCopyClockAhead& operator=(const ResultCopyClockAhead&) = delete;
};

// The scripts the sandbox runs are read from `folder` instead of the installation's.
class SandboxScriptFolder {
public:
    explicit SandboxScriptFolder(const QString& folder) { office::sandbox::useScriptFolder(folder); }
    ~SandboxScriptFolder() { office::sandbox::useScriptFolder({}); }
    SandboxScriptFolder(const SandboxScriptFolder&) = delete;
    SandboxScriptFolder& operator=(const SandboxScriptFolder&) = delete;
};

// A workbook whose formulas reach other files is calculated all the same, so that what
// LibreOffice can see shows in its cells.
class LinksCalculated {
public:
    LinksCalculated() { office::sandbox::calculateLinks(true); }
    ~LinksCalculated() { office::sandbox::calculateLinks(false); }
    LinksCalculated(const LinksCalculated&) = delete;
    LinksCalculated& operator=(const LinksCalculated&) = delete;
};

} // namespace testsupport
