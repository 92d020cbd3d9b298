// A stand-in for LibreOffice on PATH that records its arguments and runs the body it was given.
#include "support/OfficeStandIn.h"

#include <QFile>

namespace testsupport {

OfficeStandIn::OfficeStandIn()
    : m_savedPath(qgetenv("PATH"))
{
    qputenv("PATH", QFile::encodeName(m_folder.path()) + ":" + m_savedPath);
}

OfficeStandIn::~OfficeStandIn() { qputenv("PATH", m_savedPath); }

QString OfficeStandIn::program() const { return m_folder.filePath(QStringLiteral("soffice")); }

QString OfficeStandIn::argumentsFile() const { return m_folder.filePath(QStringLiteral("arguments")); }

void OfficeStandIn::install(const QByteArray& body)
{
    QFile file(program());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // The body may run the system's programs ("sleep 600") whatever search path it was given.
    file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + QFile::encodeName(argumentsFile())
        + "\"\nPATH=\"$PATH:/usr/bin:/bin\"\n" + body);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace testsupport
