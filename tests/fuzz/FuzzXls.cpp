// Any bytes as a legacy .xls workbook, through the reader program's own reading (the compound file
// and its records), here in process where the sanitizers watch every read.

#include "xlsreader/XlsCells.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::FILE* sink = std::fopen("/dev/null", "wb");
    xlsreader::writeXlsCells(std::string_view(reinterpret_cast<const char*>(data), size), sink);
    return 0;
}
