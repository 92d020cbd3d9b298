#pragma once

// A BIFF8 formula's parsed expression (its tokens in reverse Polish order) turned back into the
// text a spreadsheet shows for it in A1 form ("=IF($D$2,\"已付\",\"未付\")"), for the copy of the
// workbook LibreOffice calculates from the program's own reading. Only what the text says in full
// is turned: a token or function this does not know, a name, a link to another workbook, an add-in
// function, an array constant, or a reference to a chart or macro sheet gives no text at all, and
// the workbook is then calculated from the file itself. A formula is never turned partly.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xlsreader {

// The longest formula text a cell holds: the spreadsheet program's 8,192 characters, three bytes
// each at most in UTF-8.
inline constexpr std::size_t MaxFormulaBytes = 3 * 8192;

// What a formula's 3D references name: the workbook's sheets, and its EXTERNSHEET table.
struct FormulaBook {
    // Every sheet the workbook lists, in its order (the order EXTERNSHEET counts them in); the
    // name of a worksheet, or nothing for a sheet a formula of the copy cannot name (a chart or
    // macro sheet, a module).
    std::vector<std::optional<std::string>> sheets;
    // Each EXTERNSHEET entry: the workbook's own sheets first to last, or nothing where the entry
    // names another workbook, add-in functions, or no sheet.
    struct SheetSpan {
        std::uint16_t first;
        std::uint16_t last;
    };
    std::vector<std::optional<SheetSpan>> references;
};

// The text, "=" first, of the tokens `rgce` of a formula in the cell at `row`, `column` (from 0);
// the relative references of a shared formula (PtgRefN, PtgAreaN) are counted from that cell.
// Nothing where the tokens hold anything not turned in full (see above), are cut short or do not
// make one expression, or the text would pass MaxFormulaBytes. `work` grows by the bytes of text
// built, so that the caller can bound the work a file makes.
std::optional<std::string> formulaText(
    std::string_view rgce, const FormulaBook& book, std::uint16_t row, std::uint16_t column, std::size_t& work);

// A sheet's name as a formula names it: in apostrophes (one inside doubled) where a spreadsheet
// puts it in them — anything but letters, digits, "_" and "." in it, a digit or "." first, or a
// name that reads as a cell's address ("A1", "R1C1").
std::string sheetNameInFormula(std::string_view name);

} // namespace xlsreader
