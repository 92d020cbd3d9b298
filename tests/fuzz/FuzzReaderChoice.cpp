// Any bytes opened as the import opens a file, under each name a shop's file comes with: the
// choice of reader by content (a web page, an XML workbook, separated text, no text at all) and the
// reader it chooses. Packages and compound files have targets of their own (fuzz_xlsx, fuzz_xls),
// so inputs that start as one are left to them.

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::startQt();
    if (size == 0)
        return 0;
    static const char* const suffixes[] = { "csv", "xls", "txt", "CSV", "TXT", "xlsx", "dat" };
    const char* suffix = suffixes[data[0] % std::size(suffixes)];
    const QByteArray bytes = fuzzing::bytesOf(data + 1, size - 1);
    if (bytes.startsWith("PK\x03\x04") || bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return 0;
    try {
        fuzzing::readAllCells(*office::Workbook::open(fuzzing::inputFile(bytes, suffix)));
    } catch (const office::WorkbookError&) {
    }
    return 0;
}
