#pragma once

// The paper a template waybill goes on, chosen from the papers a CUPS queue reports
// (report::queuePapers) for the template's page. The page is never scaled: the operator has
// calibrated the template against the pre-printed form, so a page shrunk to fit a paper would miss
// the form's boxes. In this order:
//   1. a paper of the queue within 1 mm of the page, either way round (the queue's filters turn a
//      landscape page onto a paper it feeds short edge first);
//   2. else the page's own size as a custom size, as laid out or else turned, whichever the
//      queue's custom range takes;
//   3. else the smallest paper of the queue that holds the page whole, the page centred on it, as
//      CUPS places a smaller page, with a note for the operator naming that paper;
//   4. else none: nothing of the queue holds the waybill whole, and a waybill cut short would lose
//      its receiver.

#include "report/QueuePapers.h"

#include <QSizeF>
#include <QString>

#include <optional>

namespace waybill {

struct TemplatePaper {
    QString media; // the CUPS media option the job carries
    QSizeF paperMm; // the paper as the queue feeds it, width x length
    // Empty on the template's own paper; else for the caption, "运单用A4纸横向打印".
    QString note;
};

// The paper for a page of `pageMm` (width x height as the template lays it out) on a queue with
// `papers`; none when no paper of the queue holds the page whole.
std::optional<TemplatePaper> chooseTemplatePaper(const report::QueuePapers& papers, const QSizeF& pageMm);

// The refusal for a queue that holds no waybill of `pageMm`.
QString noPaperForTemplate(const QString& queue, const QSizeF& pageMm);

} // namespace waybill
