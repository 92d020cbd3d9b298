// Another name of a file: a symbolic or a hard link.
#pragma once

#include <QFile>
#include <QString>
#include <unistd.h>

namespace testsupport {

// Makes `link` a symbolic or hard link to `target`; returns `link`, or "" when it cannot be made.
inline QString linkedTo(const QString& target, const QString& link, bool symbolic)
{
    const QByteArray from = QFile::encodeName(target);
    const QByteArray to = QFile::encodeName(link);
    const int rc = symbolic ? ::symlink(from.constData(), to.constData()) : ::link(from.constData(), to.constData());
    return rc == 0 ? link : QString();
}

} // namespace testsupport
