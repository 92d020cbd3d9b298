#pragma once

// How a sandboxed calculation ended, in the program's own words: the sandbox's are never among them.

#include <QString>
#include <QtGlobal>
#include <compare>
#include <vector>

namespace office {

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

} // namespace office
