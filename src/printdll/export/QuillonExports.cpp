// The five functions of libquillon.so, the host's only way in. Everything else in the library is
// hidden (compiled with hidden visibility, and quillon.map keeps only these names).

#include "printdll/Quillon.h"

#include <cstdint>

#define QUILLON_EXPORT extern "C" __attribute__((visibility("default")))

QUILLON_EXPORT std::int32_t ClearPrintData() { return quillon::ClearPrintData(); }

QUILLON_EXPORT std::int32_t SetPrintDataWidth(std::int32_t columns) { return quillon::SetPrintDataWidth(columns); }

QUILLON_EXPORT std::int32_t AddPrintData(const char* text) { return quillon::AddPrintData(text); }

QUILLON_EXPORT std::int32_t ShowPrint(const char* title) { return quillon::ShowPrint(title); }

QUILLON_EXPORT std::int32_t SaveToFile() { return quillon::SaveToFile(); }
