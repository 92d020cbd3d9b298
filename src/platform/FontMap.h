#pragma once

#include <QFont>
#include <QString>

// The program's windows, reports and templates name Windows Chinese fonts (宋体, 黑体, 楷体 ...).
// These map them onto the CJK fonts installed here, so Chinese text keeps its look: Song (serif)
// faces to Noto Serif CJK SC, Hei (sans) faces to Noto Sans CJK SC, Kai faces to AR PL UKai CN.
// Any other name is returned unchanged.
namespace platform {

QString mapFontFamily(const QString& windowsName);

// A font of the mapped family at a size in points (fractions allowed) and weight.
QFont mappedFont(const QString& windowsName, double pointSize, bool bold = false);

} // namespace platform
