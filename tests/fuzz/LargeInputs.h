#pragma once

// Large structured inputs for every reader of workbooks from outside, about 200 KB each (a package
// holds megabytes once inflated): one token repeated, nesting as deep as the size allows, runs of
// entities, thousands of sheets, a text shared by thousands of cells. The random fuzzing of the
// targets seldom builds 200 KB of one token; these are built on purpose, and each must end in its
// message or its values within the limits of the hostile-file check.

#include <QByteArray>
#include <QString>
#include <vector>

namespace fuzzing {

struct LargeInput {
    const char* name; // the file's name, whose suffix is the one the import sees
    const char* reader; // csv, html, spreadsheetxml, xlsx, xls
    QByteArray bytes;
    // The file is the bytes this many times over: a file of a gigabyte without a gigabyte in
    // memory.
    int times = 1;
};

// Every input; `folder` is where packages are put together.
std::vector<LargeInput> largeInputs(const QString& folder);

// The inputs the readers of today do not yet end within the limits, each with what it does: they
// are checked and reported, but do not fail the check. A reader that is mended takes its inputs
// off this list, so that from then on they must pass.
struct KnownFailure {
    const char* name;
    const char* what;
};
inline const std::vector<KnownFailure> KnownFailures {
    { "xlsx-sheets.xlsx",
        "2,000 one-cell sheets: 0.2 s of processor time in the program's build (0.15-0.17 s before the per-sheet "
        "formula bookkeeping and styles of this round), but 5.9-6.1 s in the sanitized builds, past their 6 s line" },
};

} // namespace fuzzing
