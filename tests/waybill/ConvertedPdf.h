// What a scripted LibreOffice does for a template print: the PDF of temp.docx written into its folder.
#pragma once

// What a scripted LibreOffice does for a template print: a conversion (a run with --outdir) writes
// the PDF of temp.docx into that folder.

#include "OfficeTestFiles.h"
#include "platform/ui/Desktop.h"
#include "support/DesktopScript.h"

#include <QByteArray>

namespace waybilltest {

inline void writeConvertedPdf(const testsupport::DesktopRequest& request, const QByteArray& content = "%PDF-1.4")
{
    const qsizetype outdir = request.arguments.indexOf(QStringLiteral("--outdir"));
    if (outdir >= 0)
        officetest::writeBytes(request.arguments.at(outdir + 1) + QStringLiteral("/temp.pdf"), content);
}

} // namespace waybilltest
