#pragma once

#include "report/GridPrintSettings.h"

#include <QString>
#include <QStringList>

namespace report {

// The papers the print dialog offers, in its list order.
QStringList paperEntries(); // "自定义", "A3", "A4", "B4", "B5"

// The paper step of the print dialog: sets the page of the chosen entry. The listed papers
// have their long side as the page width; "A3", "A4", "B4" also set the paper code. "自定义"
// takes the page width from the box labelled "宽" (widthCmText) and the page height from the box
// labelled "长" (heightCmText), in cm; a box that holds no number leaves its dimension as it is.
// An unknown or empty entry changes nothing.
void applyPaper(
    GridPrintSettings& settings, const QString& entry, const QString& widthCmText, const QString& heightCmText);

// The printer orientation code for an entry of the orientation list: "竖打" 2, anything else 1.
int orientationCode(const QString& entry);

} // namespace report
