#pragma once

// The legacy .xls reader's half that runs in a process of its own: it reads a workbook with
// libfreexl and writes its sheets and cells as a stream the program reads back. libfreexl is not
// safe on damaged files (it reads wild addresses, asks for gigabytes), so it never runs inside the
// program; what it does to its own process ends there.
//
// The stream, every number little-endian:
//   "QVXL" 1                                  the start, with the stream's version
//   'S' u32 nameBytes, name (UTF-8), u32 rows, u32 columns     a sheet and its recorded dimensions
//   'C' u32 row, u32 column, u8 type, value                    a cell of the last sheet, from 0
//       type 1 number: 8 bytes of a double
//       type 2 text, 3 date, 4 time, 5 date and time: u32 bytes, the text (UTF-8)
//   'E'                                       the end: everything was read
// The exit status tells the rest: 0 read, 2 damaged, 3 protected by a password.

#include <cstdint>
#include <cstdio>

namespace xlsreader {

enum ExitStatus : int { Read = 0, Damaged = 2, Protected = 3 };

enum class CellType : std::uint8_t { Number = 1, Text = 2, Date = 3, Time = 4, DateTime = 5 };

inline constexpr char StreamMagic[] = "QVXL";
inline constexpr std::uint8_t StreamVersion = 1;

// Whether the file is an OLE2 container holding an encrypted Office package (an .xlsx saved with
// a password): its directory lists a stream named "EncryptedPackage".
bool isEncryptedPackage(const char* path);

// Reads the workbook at `path` and writes the stream to `out`; returns the exit status.
int writeXlsCells(const char* path, std::FILE* out);

} // namespace xlsreader
