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
// StartedCalculation; tests script both through CalculationScript.

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace office {

// About a minute in all, LibreOffice's start included, before the shop is told.
constexpr std::chrono::milliseconds SandboxedCalculationLimit = std::chrono::seconds(60);
// The address space of each process in the sandbox: LibreOffice starts in far less, and a
// workbook that needs more is refused instead of taking the machine's memory.
constexpr qint64 SandboxedCalculationMemoryBytes = qint64(2) << 30;
// The largest calculated copy taken back out of the sandbox: far past any workbook the import
// reads, far short of filling the disk with what a LibreOffice gone wrong leaves. It bounds every
// write in the sandbox too: no file there grows past it, and its /tmp (memory) holds no more.
constexpr qint64 SandboxedCalculationResultBytes = qint64(1) << 30;

// The sandbox as a whole, held by the kernel where the machine gives the account a group of
// processes of its own (the user's systemd manager, or a control group it may write): the memory of
// every process in it, with what it keeps in memory-backed files and its own filesystem, together;
// its processes and threads; its share of the processors. Where none can be had, the account's
// own limits stand in: the processes it may start past those it has, each process's processor
// time, a lower priority (SandboxedCalculationNice).
constexpr qint64 SandboxedCalculationWholeMemoryBytes = qint64(3) << 30;
constexpr int SandboxedCalculationTasks = 512;
constexpr int SandboxedCalculationProcessorPercent = 100;
constexpr int SandboxedCalculationNice = 10;

// The copy that calculateInSandbox saves in its output folder, whatever the workbook is called.
inline const QString CalculatedWorkbookFile = QStringLiteral("calculated.xlsx");

struct CalculationOutcome {
    enum class End { Saved, Failed, Cancelled };
    // For Failed, why: the shop's words for it are `why`, from the program's own table (nothing the
    // sandbox wrote ever reaches them).
    enum class Reason {
        Other, // a step of the program's own failed (a folder, a copy, LibreOffice's start)
        NoSandbox, // none could be made: `why` says what to install or allow
        Links, // the formulas reach other files or addresses: `linkedCells`
        ReachingFunctions, // functions that fetch from the network or run programs: `linkedCells`
        TimeLimit,
        Memory, // LibreOffice ran out of memory or ended under the calculation
        CannotOpen, // LibreOffice could not open the file as a spreadsheet
        NotCalculated, // LibreOffice opened it but did not calculate it, or the script's end was lost
        SaidTooMuch, // the sandbox wrote past what the program reads of it, and was ended
        UnsafeResult, // no result, or one that is no regular file, past the size bound, or sparse
    };
    // A cell whose formula reaches outside the workbook: the sheet's place in the workbook and
    // the cell's row and column, from 1.
    struct LinkedCell {
        int sheet = 0;
        int row = 0;
        int column = 0;
        auto operator<=>(const LinkedCell&) const = default;
    };
    // The number of such cells of a sheet that has more than those named.
    struct LinkedCount {
        int sheet = 0;
        qsizetype count = 0;
        auto operator<=>(const LinkedCount&) const = default;
    };
    End end = End::Failed;
    QString why; // for Failed: what the shop is told, in its words
    Reason reason = Reason::Other;
    // For Links and ReachingFunctions, in order of sheets, rows, then columns: a few of each sheet.
    std::vector<LinkedCell> linkedCells {};
    std::vector<LinkedCount> linkedCounts {};
};

// Calculates every formula of `workbook` and saves it as CalculatedWorkbookFile in `outFolder`.
// Returns when that is done, failed, ran past `limit`, or `cancelled` turned true; nothing of the
// sandbox outlives the call.
CalculationOutcome calculateInSandbox(const QString& workbook, const QString& outFolder,
    const std::atomic_bool& cancelled, std::chrono::milliseconds limit = SandboxedCalculationLimit);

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
        std::chrono::milliseconds limit = SandboxedCalculationLimit);
    // The process that leads the sandbox (bubblewrap) while it runs, else 0.
    qint64 processId() const;

private:
    std::shared_ptr<CalculationHandover> m_handover;
    std::thread m_thread;
    bool m_used = false;
    bool m_scripted = false;
};

// For the tests of the sandbox itself: while one exists, the result's bound (the largest result
// taken back, the largest file written in the sandbox, the size of its /tmp) is `bytes` instead of
// SandboxedCalculationResultBytes, so that a test passes it without writing gigabytes.
class ResultBoundForTest {
public:
    explicit ResultBoundForTest(qint64 bytes);
    ~ResultBoundForTest();
    ResultBoundForTest(const ResultBoundForTest&) = delete;
    ResultBoundForTest& operator=(const ResultBoundForTest&) = delete;
};

// For the tests of the sandbox itself: while one exists, the clock the copy of the sandbox's result
// reads runs `ahead` of the real one, as a copy slowed to a crawl by a loaded disk would find it,
// so that a test reaches the copy's end at the time limit without waiting out the limit.
class ResultCopyClockForTest {
public:
    explicit ResultCopyClockForTest(std::chrono::milliseconds ahead);
    ~ResultCopyClockForTest();
    ResultCopyClockForTest(const ResultCopyClockForTest&) = delete;
    ResultCopyClockForTest& operator=(const ResultCopyClockForTest&) = delete;
};

// For the tests of the sandbox itself: while one exists, the scripts the sandbox runs are read from
// `folder` instead of the installation's.
class ScriptFolderForTest {
public:
    explicit ScriptFolderForTest(const QString& folder);
    ~ScriptFolderForTest();
    ScriptFolderForTest(const ScriptFolderForTest&) = delete;
    ScriptFolderForTest& operator=(const ScriptFolderForTest&) = delete;
};

// For the tests of the sandbox itself: while one exists, a workbook whose formulas reach other
// files is calculated all the same, so that what LibreOffice can see shows in its cells.
class LinksCalculatedForTest {
public:
    LinksCalculatedForTest();
    ~LinksCalculatedForTest();
    LinksCalculatedForTest(const LinksCalculatedForTest&) = delete;
    LinksCalculatedForTest& operator=(const LinksCalculatedForTest&) = delete;
};

// The test stand-in: while one is installed, calculateInSandbox records the request and returns
// what `answer` returns (Failed with `ScriptedFailure` when none is set), on the caller's thread. A
// StartedCalculation made meanwhile starts nothing: it is counted when made and when dropped, and
// its calculation recorded as one started ahead.
class CalculationScript {
public:
    CalculationScript();
    ~CalculationScript();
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
    std::function<CalculationOutcome(const Request&, const std::atomic_bool& cancelled)> answer;
};

} // namespace office
