#pragma once

// What is handed to LibreOffice and how it answers, shared by the desktop seam that starts office
// runs and jobs and the LibreOffice the program keeps running.

#include <QString>
#include <QStringList>
#include <functional>

namespace ui {

// How an office run ended: `failure` is empty when it succeeded.
using OfficeDone = std::function<void(bool succeeded, const QString& failure)>;

// A document for the LibreOffice the program keeps running (OfficeEngine.h): printed on the CUPS
// queue `printer`, on the paper `media` names (a CUPS media option: the queue's name for a paper
// or "Custom.WxHmm"; the queue's default when empty) with the further CUPS job `options`
// ("print-scaling=none"), or, when `printer` is empty, converted into a PDF in `pdfFolder`, named
// after the document as LibreOffice's --convert-to names it. A print job is titled `title` (what
// the queue lists, and what a PDF printer names its file by), or by the document's file name.
struct OfficeJob {
    QString document;
    QString printer;
    QString pdfFolder;
    QString media;
    QStringList options = {};
    QString title = {};
};

} // namespace ui
