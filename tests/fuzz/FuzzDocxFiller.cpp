// Any bytes as the main part of a word-processor template through the filler, with placeholders
// a template of a carrier holds.

#include "FuzzInput.h"
#include "platform/office/DocxFiller.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::startQt();
    static const office::DocxFiller filler({ { QStringLiteral("#收件人姓名#"), QStringLiteral("张三") },
        { QStringLiteral("#备注#"), QStringLiteral("第一行\r\n第二行\t完") },
        { QStringLiteral("#a#"), QStringLiteral("#a#") } });
    int replaced = 0;
    try {
        filler.fillPart(fuzzing::bytesOf(data, size), QStringLiteral("word/document.xml"), replaced);
    } catch (const office::DocumentError&) {
    }
    return 0;
}
