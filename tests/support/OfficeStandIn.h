// A stand-in for LibreOffice on PATH that records its arguments and runs the body it was given.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A stand-in for LibreOffice: a shell script named soffice in a folder put first on PATH while the
// object lives. The script writes its arguments, one a line, to argumentsFile(), then runs the
// body it was given ("exit 1", "sleep 600").
class OfficeStandIn {
public:
    OfficeStandIn();
    ~OfficeStandIn();
    OfficeStandIn(const OfficeStandIn&) = delete;
    OfficeStandIn& operator=(const OfficeStandIn&) = delete;

    void install(const QByteArray& body);
    QString program() const;
    QString argumentsFile() const;
    QString folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    QByteArray m_savedPath;
};

} // namespace testsupport
