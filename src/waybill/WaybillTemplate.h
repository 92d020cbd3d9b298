#pragma once

// A carrier's word-processor template (.docx) and the working copy a template print fills.
//
// The program makes each carrier's template itself: a page the size of the waybill picture with
// every placeholder of the carrier's definition in a frame at its box's place, so that the filled
// template prints where the direct print does. One is shipped with the program; on first use it
// is copied into the data folder, and that copy is the one printed and the one the operator edits
// (moves the placeholders, changes their font) in the desktop's word processor, so edits last.
// A preview fills it into the working copy temp.docx in the account's own folder (RunFolder.h:
// never the shared data folder, where a colleague could swap it before the word processor opens
// it), which the next one overwrites; a print fills a copy of its own in the run's folder.

#include "platform/office/DocxFiller.h"

#include <QHash>
#include <QString>
#include <vector>

namespace db {
class Database;
}

namespace waybill {

struct CarrierDefinition;

inline const QString WaybillWorkingCopyName = QStringLiteral("temp.docx");

// Builds the carrier's template from scratch at `path`, replacing a file there. Throws
// office::DocumentError.
void writeWaybillTemplate(const CarrierDefinition& carrier, const QString& path);

// The operator's copy of the carrier's template in the data folder, whether or not it is there yet.
QString waybillTemplatePath(const CarrierDefinition& carrier);
// The working copy a template preview fills, in the account folder.
QString waybillWorkingCopyPath();

// The operator's copy, made on first use from the shipped template (or built when none is shipped)
// and left alone afterwards. Returns its path; throws office::DocumentError when it cannot be made,
// platform::PlantedAtName when a link, pipe or folder stands in its place.
QString ensureWaybillTemplate(const CarrierDefinition& carrier);

// The template a LibreOffice started ahead of the carrier's prints lays out once: the operator's
// copy when there is one, else the one shipped; empty when neither is there (making the copy is
// the print's business).
QString templateToLayOutAhead(const CarrierDefinition& carrier);
// Starts the LibreOffice kept for template prints in the background when a carrier prints through
// its template, with the first such carrier's template laid out once, so that the day's first
// template print finds it ready; nothing when every carrier prints directly. Print modes that
// cannot be read start nothing: the waybill window says what is wrong when it opens.
void startOfficeForTemplatePrints(db::Database& database);

// Each placeholder of the carrier with the text that replaces it, in the definition's order: its
// field's text from `fieldTexts` (field name -> box text; a field not given is empty), or the
// piece of it the placeholder takes.
std::vector<office::DocxReplacement> waybillReplacements(
    const CarrierDefinition& carrier, const QHash<QString, QString>& fieldTexts);

// The box texts as a template print puts them into the document (office::documentText: a lone
// half of a surrogate pair or a control character dropped, line breaks as "\n"): what is filled in
// and what the print's record keeps, so the record never differs from the paper.
QHash<QString, QString> documentTexts(const QHash<QString, QString>& fieldTexts);

} // namespace waybill
