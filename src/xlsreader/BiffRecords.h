#pragma once

// The record numbers of a workbook stream (BIFF5 and BIFF8) that the reader looks at: the cells
// and what they need, and the records that decryption leaves as they are. The rest (styles,
// names, drawings, ...) are passed over. Formulas are read with what their references need: the
// workbooks and sheets they name, and the shared formulas their cells point to.

#include <cstdint>

namespace xlsreader {

enum RecordType : std::uint16_t {
    Bof = 0x0809,
    Bof2 = 0x0009,
    Bof3 = 0x0209,
    Bof4 = 0x0409,
    Eof = 0x000A,
    Continue = 0x003C,
    FilePass = 0x002F,
    CodePage = 0x0042,
    DateMode = 0x0022,
    BoundSheet = 0x0085,
    Format = 0x041E,
    CellFormat = 0x00E0,
    InterfaceHeader = 0x00E1,
    SharedStrings = 0x00FC,
    Dimensions = 0x0200,
    LabelSst = 0x00FD,
    Label = 0x0204,
    RichLabel = 0x00D6,
    Rk = 0x027E,
    MulRk = 0x00BD,
    Number = 0x0203,
    BoolErr = 0x0205,
    Formula = 0x0006,
    Formula3 = 0x0206,
    Formula4 = 0x0406,
    FormulaText = 0x0207,
    RevisionHeader = 0x0138,
    UserExclusive = 0x0194,
    FileLock = 0x0195,
    RevisionInfo = 0x0196,
    RecalcId = 0x01C1,
    Uncalced = 0x005E,
    CalcMode = 0x000D,
    SupBook = 0x01AE,
    ExternSheet = 0x0017,
    SharedFormula = 0x04BC,
};

// The text of an error value as the format stores it (in a cell, a stored result and a formula's
// constant): the seven a formula can give; none for any other code.
inline const char* errorValueText(std::uint8_t code)
{
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    case 0x2A:
        return "#N/A";
    default:
        return nullptr;
    }
}

} // namespace xlsreader
