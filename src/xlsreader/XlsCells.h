#pragma once

// The legacy .xls reader's half that runs in a process of its own: it reads a workbook's records
// (BIFF5 and BIFF8, in their compound file) and writes its sheets and cells as a stream the
// program reads back. Whatever a damaged file makes it do ends with its own process, under the
// limits main() sets.
//
// The stream, every number little-endian:
//   "QVXL" 2, u8 date1904                     the start, with the stream's version and whether
//                                             date serials count from 1904
//   'F' u32 count, then count times: u16 id, u32 bytes, code (UTF-8)
//       the number formats the workbook defines (a later one of an id replaces an earlier one)
//   u32 count, then count times: u16 id   the cell formats, in order: each one's number format
//   'T' u32 count, then count times: u32 bytes, text (UTF-8)
//       the workbook's shared texts, once each; cells name them by number
//   'S' u32 nameBytes, name (UTF-8), u32 rows, u32 columns     a worksheet and its used size
//   'C' u32 row, u32 column, u8 type, value                    a cell of the last sheet, from 0,
//                                             in order of rows, then columns
//       type 1 number: 8 bytes of a double, u16 cell format
//       type 2 text, 7 error ("#N/A"): u32 bytes, the text (UTF-8)
//       type 3 shared text: u32 its number in the 'T' table
//       type 6 truth value: u8 0 or 1
//       type 8 a formula whose stored result is only a writer's placeholder (see XlsCells.cpp),
//              an empty one: nothing follows
//       type 9 the same, a 0: u16 cell format
//       a type with its bit 0x80 set (StaleResult): the value is a formula's stored result that a
//              spreadsheet program calculates again on loading the file (see XlsCells.cpp)
//   'R' u32 row, u32 column, u32 bytes, text (UTF-8, FormulaText.h's MaxFormulaBytes at most)
//       the formula of a cell of the last sheet in A1 form, "=" first, after the sheet's cells, in
//       order of rows, then columns (see FormulaText.h); every formula cell of the sheet has one
//       while the workbook's formulas are all read
//   'W'                                       ahead of the end: every formula of every worksheet
//                                             was read into its text; without it the formulas
//                                             written are not all the workbook's
//   'K' u32 nameBytes, name (UTF-8)           a chart or macro sheet, which holds no cells to read,
//                                             in its place among the worksheets
//   'X' u8 reason, u32 offset, u32 nameBytes, name (UTF-8)
//       the sheet of that name, which the workbook places at that offset of its stream, is not
//       there (SheetFault says why); the reader then ends, the file damaged
//   'D' u8 part, u32 offset, u32 nameBytes, name (UTF-8)
//       the file is damaged in that part (DamagedPart; a sheet's name given), in the record that
//       starts at that offset of the workbook's stream; it may stand in place of the date1904
//       byte, when the globals are damaged; the reader then ends
//   'P' u32 bytes, the package               in place of the date1904 byte: the file is an .xlsx
//                                             encrypted with the default password, and this is
//                                             its package decrypted (a zip); 'E' follows
//   'E'                                       the end: everything was read
// The stream never holds a text more than once for the cells that show it: what the program
// reads back grows with the file, not with the cells a file can make name one text.
// The exit status tells the rest: 0 read, 2 damaged, 3 protected by a password, 4 more than the
// program's memory holds.

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace xlsreader {

enum ExitStatus : int { Read = 0, Damaged = 2, Protected = 3, TooLarge = 4 };

enum class CellType : std::uint8_t {
    Number = 1,
    Text = 2,
    SharedText = 3,
    Boolean = 6,
    Error = 7,
    EmptyPlaceholder = 8,
    ZeroPlaceholder = 9
};

enum class DamagedPart : std::uint8_t {
    Globals = 1, // the workbook's part ahead of the sheets
    SharedTexts = 2, // the table of shared texts
    Sheet = 3, // a worksheet's part
    EncryptionInfo = 4, // an encrypted .xlsx's description of its encryption (the offset is in it)
    EncryptedPackage = 5, // an encrypted .xlsx's package (the offset is in it)
    // The compound file's own structures, in the order of CompoundPart (the offset is the file's;
    // for a stream its name given).
    CompoundHeader = 6,
    CompoundAllocationTable = 7,
    CompoundDirectory = 8,
    CompoundMiniTable = 9,
    CompoundStream = 10,
    AlteredPackage = 11, // an encrypted .xlsx's package differs from the keyed hash stored of it
};

enum class SheetFault : std::uint8_t {
    PastTheStream = 1, // the offset lies beyond the end of the workbook's stream
    NoStart = 2, // no record that begins a part stands there
    NotAWorksheet = 3, // a part of another kind (a chart, a macro sheet, the globals) begins there
};

inline constexpr char StreamMagic[] = "QVXL";
inline constexpr std::uint8_t StreamVersion = 5;
inline constexpr std::uint8_t StaleResult = 0x80;

// Reads the workbook at `path` and writes the stream to `out`; returns the exit status.
int writeXlsCells(const char* path, std::FILE* out);
// The same for a workbook file's bytes.
int writeXlsCells(std::string_view file, std::FILE* out);

} // namespace xlsreader
