#pragma once

// The LibreOffice program, what is handed to it and how it answers, shared by the desktop seam
// that starts office runs and jobs and the LibreOffice the program keeps running.

#include <QString>
#include <QStringList>
#include <functional>

class QProcess;

namespace ui {

// The LibreOffice program every run starts: "soffice" as found on PATH; empty when there is none.
QString officeProgram();
// The office program itself beside that launcher (a shell script that would stay between its
// caller and LibreOffice, and outlive a kill of it); the launcher's own file where there is none
// beside it; empty when there is no LibreOffice.
QString officeBinary();

// Sets `process`, not yet started, to lead a process group of its own, so that killOfficeGroup
// reaches every process it starts, and to be killed when this program ends, however it ends;
// `inChild`, when given, runs in the child after that.
void setUpOfficeChild(QProcess& process, void (*inChild)() = nullptr);
// Kills every process of the group `process` leads, and waits for the leader.
void killOfficeGroup(QProcess& process);

// How an office run ended: `failure` is empty when it succeeded.
using OfficeDone = std::function<void(bool succeeded, const QString& failure)>;

// A document for the LibreOffice the program keeps running (OfficeEngine.h): printed on the CUPS
// queue `printer`, on the paper `media` names (a CUPS media option: the queue's name for a paper
// or "Custom.WxHmm"; the queue's default when empty) with the further CUPS job `options`
// ("print-scaling=none"), or, when `printer` is empty, converted into a PDF in `pdfFolder`, named
// after the document as LibreOffice's --convert-to names it.
struct OfficeJob {
    QString document;
    QString printer;
    QString pdfFolder;
    QString media;
    QStringList options = {};
};

} // namespace ui
