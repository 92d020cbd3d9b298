#pragma once

// The recalculation of a workbook from outside, sealed off. A workbook a shop downloads may hold
// formulas that read other files (INDIRECT to a workbook beside it or anywhere on the disk),
// reach the network (INDIRECT or WEBSERVICE to an address, external links, DDE), run macros, or
// keep LibreOffice busy for minutes and gigabytes. So each calculation starts a LibreOffice of its
// own inside a sandbox (bubblewrap, Debian's `bwrap`): new namespaces of every kind (its network
// is a loopback of its own), a file view holding LibreOffice's installation, the few /etc files it
// reads, a throw-away profile, a copy of the workbook and an output folder, and nothing of the
// user's (no home, no data folder, no /tmp of the machine's); it dies with the program. The
// workbook is loaded with macros never executed and links never updated, and the profile says the
// same. Every process in it lives under a memory ceiling, the whole run under a time limit of its
// own, and the caller's cancel kills it at once. Where no sandbox can be made, nothing is
// calculated: there is no way around it. LibreOffice calculates in the shop's Chinese locale, as
// the shop's spreadsheet does, and sees the workbook under a name of the program's own.
//
// Nothing that comes out of the sandbox is trusted: the saved copy is read without following links,
// only as a regular file of a bounded size, within the time limit and the cancel. A fresh profile
// costs LibreOffice seconds of its start, so a profile is kept in the data folder and copied for
// each calculation: made by a run that loads no workbook, holding only what spares LibreOffice its
// first start, written durably and checked before each use (made again when damaged). The profile
// a calculation of a workbook leaves is thrown away with it.
//
// LibreOffice's start costs seconds, its loading and calculation of a workbook far less: a sandbox
// can be started ahead (StartedCalculation), while the shop is still choosing the file, and handed
// the workbook once chosen. Each sandbox still sees one workbook at most and is ended after it; one
// never handed a workbook is ended when dropped.
//
// Reached through calculateInSandbox, which blocks its thread (run it on a worker), or a
// StartedCalculation; tests script both through a Calculator of their own.
//
// Each part has a unit of its own, and serving a sandbox is their sequence: the handover of the
// workbook between the caller and the serving thread (CalculationHandover.h), the kept profile
// (KeptProfile.h), one run of the script (SandboxRun.h) with its command line (SandboxArguments.h),
// system call filter and bubblewrap's own probe (platform/libreoffice/Bubblewrap.h, shared with the kept
// LibreOffice), the user's manager (BubblewrapProbe.h) and a group of its own (SandboxGroup.h),
// and the result's copy (ResultCopy.h). What the script and the program say to each other is
// CalculationProtocol.h.

#include "platform/libreoffice/CalculationOutcome.h"
#include "platform/libreoffice/SandboxBounds.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace office {

// The copy that calculateInSandbox saves in its output folder, whatever the workbook is called.
inline const QString CalculatedWorkbookFile = QStringLiteral("calculated.xlsx");

// Calculates every formula of `workbook` and saves it as CalculatedWorkbookFile in `outFolder`.
// Returns when that is done, failed, ran past `limit`, or `cancelled` turned true; nothing of the
// sandbox outlives the call. The document stands where `shopsFile` does (the shop's file the
// workbook is a copy of), so that CELL("filename") gives the shop's folder and name; where the
// workbook itself does when none is named. The sandbox never sees that folder.
CalculationOutcome calculateInSandbox(const QString& workbook, const QString& outFolder,
    const std::atomic_bool& cancelled, std::chrono::milliseconds limit = SandboxedCalculationLimit,
    const QString& shopsFile = QString());

// How long a sandbox started ahead waits for its workbook before it ends: a shop choosing longer
// than that is given one started then.
constexpr std::chrono::milliseconds StartedCalculationWait = std::chrono::minutes(5);

struct CalculationHandover;

// A sandbox started before its workbook is known: bubblewrap and LibreOffice start on a thread of
// their own as this is made, and the workbook handed in later by calculate() is only loaded,
// calculated and saved, under the same limits, cancel and distrust as calculateInSandbox's. It is
// handed one workbook at most: a second calculate() gets a sandbox of its own, as does one whose
// sandbox failed or stopped waiting before the workbook came. Dropping it ends its sandbox and
// everything in it, whether it was used or not.
class StartedCalculation {
public:
    StartedCalculation();
    ~StartedCalculation();
    StartedCalculation(const StartedCalculation&) = delete;
    StartedCalculation& operator=(const StartedCalculation&) = delete;

    // As calculateInSandbox, in the sandbox started ahead when it is the first call.
    CalculationOutcome calculate(const QString& workbook, const QString& outFolder, const std::atomic_bool& cancelled,
        std::chrono::milliseconds limit = SandboxedCalculationLimit, const QString& shopsFile = QString());
    // The process that leads the sandbox (bubblewrap) while it runs, else 0.
    qint64 processId() const;

private:
    std::shared_ptr<CalculationHandover> m_handover;
    std::thread m_thread;
    bool m_used = false;
    bool m_scripted = false;
};

// What calculates in place of the sandbox while one is installed (setCalculator): no sandbox starts
// then. The tests install their scripts through it.
class Calculator {
public:
    virtual ~Calculator() = default;
    // What calculateInSandbox or StartedCalculation::calculate returns, on the caller's thread;
    // `startedAhead`: the workbook handed to a StartedCalculation's sandbox (its first calculate).
    virtual CalculationOutcome calculate(
        const QString& workbook, const QString& outFolder, const std::atomic_bool& cancelled, bool startedAhead)
        = 0;
    // A StartedCalculation is made while this one is installed, and starts nothing; and it is dropped.
    virtual void startAhead() = 0;
    virtual void endAhead() = 0;
};

// Installs `calculator` (nullptr: the sandbox) for every later calculation; returns the one
// installed before.
Calculator* setCalculator(Calculator* calculator);

} // namespace office
