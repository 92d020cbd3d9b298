#pragma once

#include "report/Pagination.h"
#include "report/PrintError.h"

class QWidget;

namespace report {

class FlexGridModel;
class PrintOutput;

// Prints or previews a grid as a report: completes the settings, cuts the grid into column pages
// and row pages (the fixed rows head every page), builds, merges and draws each page with its
// title and footer bands. page 1..count draws that page alone, any other value all pages
// (column pages outer, row pages inner). On the preview picture, all pages make a picture two
// pages across and two down; pages that fall outside it are not laid out at all, as nothing of
// them could be seen. A printer output gets one print job per call.
// Throws PrintError (an unset grid, a column or row that can never be placed, the printer) or
// FlexGridError; nothing reaches the printer when the failure comes before the first page.
GridPrintResult PrintGrid(GridPrintSettings& settings, const FlexGridModel* grid, PrintOutput& output, int page);

// Reports the failure being handled (call it inside a catch block) under "错误提示": the
// number, the source and the description on three lines, with the information icon.
void ShowPrintError(QWidget* parent = nullptr);
// The message text for a failure.
QString printErrorText(const PrintError& error);

} // namespace report
