#pragma once

// How the program starts the programs it runs: LibreOffice (kept running, or sealed in a sandbox
// for a calculation), the calculator, the desktop's opener. Each child gets nothing of this
// program's but its three standard streams, and makes what it makes for the account alone.

#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <sys/types.h>

class QProcess;

namespace process {

// The LibreOffice program every run starts: "soffice" as found on PATH; empty when there is none.
QString officeProgram();
// The office program itself (soffice.bin) that launcher leads to, links resolved: the one beside
// it, else, where the launcher is a wrapper of the user's own (a script in ~/bin), the one beside a
// launcher the wrapper names, by its path or by name further along PATH. A script stays between
// its caller and LibreOffice and outlives a kill of it, and a wrapper's folder is no installation.
// The launcher's own file where it leads to none (a stand-in); empty when there is no LibreOffice.
QString officeBinary();
// The folder of LibreOffice's own installation that `binary` (officeBinary()) needs: the one above
// its program/ folder, or the file alone where it stands in no such folder.
QString officeInstallation(const QString& binary);

// Sets `process`, not yet started, to start with no descriptor of this program's open above its
// standard streams (a file the program was started with, or one opened without close-on-exec, never
// reaches it) and with the creation mask 077 (its pipes, sockets and files are the account's alone,
// whatever the data folder's modes); `inChild`, when given, runs in the child after that.
void setUpChild(QProcess& process, void (*inChild)() = nullptr);
// Starts `program` on its own, set up as setUpChild does, to run on after this one ends; false when
// it could not start.
bool startDetachedChild(const QString& program, const QStringList& arguments);

// Starts `program` with `arguments`, set up as setUpChild does, for a caller that reads and waits
// for it with the system's calls (the spreadsheet reader's own program): its standard input the
// descriptor `input` (/dev/null when -1), its standard output `output`, its standard error
// /dev/null, its environment this program's. The child's process id, or -1 (errno set) when it
// could not be started; the caller waits for it.
pid_t startChildWithStreams(const QString& program, const QByteArrayList& arguments, int input, int output);

// As setUpChild, and `process` leads a process group of its own, so that killOfficeGroup reaches
// every process it starts, and is killed when this program ends, however it ends.
void setUpOfficeChild(QProcess& process, void (*inChild)() = nullptr);
// Kills every process of the group `process` leads, and waits for the leader.
void killOfficeGroup(QProcess& process);

} // namespace process
