#pragma once

// The papers of a CUPS queue as CUPS itself reports them: the named papers and the range of
// custom sizes, read through libcups for PPD queues and driverless IPP queues alike (a PPD read on
// our side would miss what CUPS makes of it, such as a driver whose custom range CUPS takes as
// 0 x 0, and a driverless queue has none); libcups itself is loaded at the first call (CupsLibrary).
// Sizes are in millimetres as the queue feeds the paper: width across the feed, length along it.

#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace report {

struct QueuePaper {
    QString media; // the name a job asks for it by (a PWG media name, "iso_a4_210x297mm")
    QSizeF sizeMm; // width x length
};

struct QueuePapers {
    std::vector<QueuePaper> papers; // each size once, in the order CUPS lists them
    // The custom sizes the queue takes, smallest and largest width x length; none when it takes none.
    std::optional<QSizeF> customMinMm;
    std::optional<QSizeF> customMaxMm;

    bool takesCustom(const QSizeF& sizeMm) const;
};

// The papers of `queue` as CUPS reports them. Throws std::runtime_error with CUPS's own words when
// CUPS does not know the queue or does not answer, and CupsUnavailable (a std::runtime_error) when
// libcups cannot be loaded.
QueuePapers queuePapers(const QString& queue);

} // namespace report
