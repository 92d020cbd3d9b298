#pragma once

// The library's state and the work behind its five exported functions; export/QuillonExports.cpp
// hands the host's calls to these. Texts are the host's bytes, zero-terminated, never converted.

#include "printdll/LibraryMessages.h"
#include "printdll/PrintDataBuffer.h"

#include <QString>

#include <cstdint>

namespace quillon {

// The cells the host fills; each preview takes a copy of its own.
extern PrintDataBuffer thePrintData;
// 1 while a preview window exists: set before the window is made, cleared when it is destroyed
// or could not be made.
extern std::int32_t previewOpen;

std::int32_t ClearPrintData();
std::int32_t SetPrintDataWidth(std::int32_t columns);
std::int32_t AddPrintData(const char* text);
// Opens the preview window with a copy of the cells and the title and returns 1 at once; 0 when a
// preview is open already, or when the window cannot be made (no widget application in the host,
// or a call from another thread than its GUI thread).
std::int32_t ShowPrint(const char* title);
// Saves the cells as plain text to a file chosen in the save dialog: cells four blanks apart,
// rows ending in a blank and CR LF. 1 when written; 0 when the dialog was cancelled or the file
// could not be written (an existing file is then left as it was), and 0 with a message when the
// file is one the host holds open or a database backup (refuseWriteTarget).
std::int32_t SaveToFile();

// The plain-text form of the cells that SaveToFile writes.
QByteArray plainText(const PrintDataBuffer& buffer);

} // namespace quillon
