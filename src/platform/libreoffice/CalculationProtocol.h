#pragma once

// What the sandboxed calculation's script and the program say to each other: the script's arguments,
// the name it saves its result under, its exit codes and the bound on what it writes. The script reads the same numbers
// from resources/office/CalculationProtocol.py, and a test holds the two together. The script says why it ends by its
// exit code alone: the shop's message comes from the program's own words for the reason, never from what the sandbox
// wrote. Standard output carries only the cells of a refusal, one a line ("sheet\trow\tcolumn", from 0), at most
// MostNamedCells of a sheet, then "sheet\tcount" where the sheet has more.

#include <QFileInfo>
#include <QString>
#include <QtGlobal>

namespace office {

enum class ScriptExit : int {
    Saved = 0,
    // 1 is Python's own for an exception no one caught, and bubblewrap's for its refusal.
    Ended = 2, // LibreOffice ended under the script or ran out of memory
    Links = 3, // formulas reach other files or addresses: the cells on standard output
    CannotOpen = 4,
    NotASpreadsheet = 5,
    NoStart = 6, // LibreOffice did not start, or not in time
    NoBridge = 7, // no python3-uno
    NotCalculated = 8, // opened, but not calculated or saved
    ReachingFunctions = 9, // functions that reach the network or run programs: the cells on standard output
};

// The script's arguments after the script itself, in this order (ARGUMENTS): LibreOffice's program
// and the profile folder; for a calculation the folder the workbook is handed into and the output
// folder; and, from the tests alone, KeepLinksArgument. Without the two folders the script starts
// LibreOffice and ends it, the run the kept profile is made from.
enum class ScriptArgument : int { Program, Profile, WorkbookFolder, OutFolder, KeepLinks };
inline constexpr const char* ScriptArgumentNames[] = { "program", "profile", "folder", "outdir" };
// With it a workbook whose formulas reach out is calculated all the same (KEEP_LINKS).
inline constexpr char KeepLinksArgument[] = "keep-links";

// The name the script saves the calculated copy of the workbook handed in as `handed` under, in the
// output folder (result_name): its name without the ending, as an .xlsx.
inline QString resultName(const QString& handed)
{
    return QFileInfo(handed).completeBaseName() + QStringLiteral(".xlsx");
}

// Each code under the name the script gives it.
struct ScriptExitName {
    const char* name;
    ScriptExit code;
};
inline constexpr ScriptExitName ScriptExitNames[] = {
    { "SAVED", ScriptExit::Saved },
    { "ENDED", ScriptExit::Ended },
    { "LINKS", ScriptExit::Links },
    { "CANNOT_OPEN", ScriptExit::CannotOpen },
    { "NOT_A_SPREADSHEET", ScriptExit::NotASpreadsheet },
    { "NO_START", ScriptExit::NoStart },
    { "NO_BRIDGE", ScriptExit::NoBridge },
    { "NOT_CALCULATED", ScriptExit::NotCalculated },
    { "REACHING_FUNCTIONS", ScriptExit::ReachingFunctions },
};

// The most the program reads of each of the sandbox's streams (MOST_SAID): the cells of a refusal
// fit; past it the sandbox is ended and what it wrote dropped.
inline constexpr qsizetype MostSaidBySandbox = 4096;
// The most cells of a sheet the script names (MOST_NAMED); a refusal names no more.
inline constexpr int MostNamedCells = 10;

} // namespace office
