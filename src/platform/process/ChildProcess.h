#pragma once

// How the program starts the LibreOffice it runs, kept running or sealed in a sandbox for a
// calculation, and ends it.

#include <QString>
#include <QStringList>

class QProcess;

namespace process {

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

} // namespace process
