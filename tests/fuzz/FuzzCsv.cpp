// Any bytes as a .csv file through the workbook reader, and as the other text kinds sent named
// .xls: a web page's table and an XML workbook.

#include "FuzzInput.h"
#include "platform/office/MemoryWorkbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::startQt();
    const QString path = fuzzing::inputFile(fuzzing::bytesOf(data, size), "csv");
    for (const auto read :
        { &office::detail::readCsv, &office::detail::readHtmlTable, &office::detail::readSpreadsheetXml }) {
        try {
            fuzzing::readAllCells(*read(path, office::detail::memoryBudget()));
        } catch (const office::WorkbookError&) {
        }
    }
    return 0;
}
