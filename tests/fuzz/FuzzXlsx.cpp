// Any bytes as an .xlsx package through the workbook reader.

#include "FuzzInput.h"
#include "platform/office/MemoryWorkbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::startQt();
    const QString path = fuzzing::inputFile(fuzzing::bytesOf(data, size), "xlsx");
    try {
        fuzzing::readAllCells(*office::detail::readXlsx(path, size_t(256) << 20));
    } catch (const office::WorkbookError&) {
    }
    return 0;
}
