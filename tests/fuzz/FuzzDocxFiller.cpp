// Any bytes through the filler of word-processor templates, with placeholders a template of a
// carrier holds: bytes that start as a zip archive ("PK") are a whole template package, filled as
// a template chosen by the operator is (its relationships, its parts named in any spelling, their
// encodings); any other bytes are the main part alone.

#include "FuzzInput.h"
#include "platform/office/DocxFiller.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::startQt();
    static const office::DocxFiller filler({ { QStringLiteral("#收件人姓名#"), QStringLiteral("张三") },
        { QStringLiteral("#备注#"), QStringLiteral("第一行\r\n第二行\t完") },
        { QStringLiteral("#a#"), QStringLiteral("#a#") } });
    const QByteArray bytes = fuzzing::bytesOf(data, size);
    try {
        if (bytes.startsWith("PK")) {
            const QString target
                = QDir::tempPath() + QStringLiteral("/qv-fuzz-%1-filled.docx").arg(QCoreApplication::applicationPid());
            filler.fill(fuzzing::inputFile(bytes, "docx"), target);
            QFile::remove(target);
        } else {
            int replaced = 0;
            filler.fillPart(bytes, QStringLiteral("word/document.xml"), replaced);
        }
    } catch (const office::DocumentError&) {
    }
    return 0;
}
