// Any bytes as a .csv file through the workbook reader.

#include "FuzzInput.h"
#include "platform/office/MemoryWorkbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::startQt();
    const QString path = fuzzing::inputFile(fuzzing::bytesOf(data, size), "csv");
    try {
        fuzzing::readAllCells(*office::detail::readCsv(path));
    } catch (const office::WorkbookError&) {
    }
    return 0;
}
