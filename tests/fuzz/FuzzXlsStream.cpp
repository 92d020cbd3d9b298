// Any bytes as the stream the .xls reader program hands back: what the program trusts of it.

#include "FuzzInput.h"
#include "platform/office/MemoryWorkbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        fuzzing::readAllCells(
            *office::detail::readXlsCellStream(fuzzing::bytesOf(data, size), QStringLiteral("f.xls")));
    } catch (const office::WorkbookError&) {
    }
    return 0;
}
