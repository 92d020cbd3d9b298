#pragma once

// What the express menu offers, apart from its window: its twelve entries with their places (the
// carriers' tiles from their definitions, then four of its own), the windows of the records query
// and the print settings, and the district lists its load fills.

#include "waybill/ExpressPrintSettings.h"

#include <QString>

#include <functional>
#include <span>

class QWidget;

namespace platform {
class Session;
}

namespace waybill {

struct CarrierDefinition;

enum class ExpressMenuAction {
    CarrierWindow, // the waybill window of the entry's carrier
    RecordsQuery,
    PrintSettings,
    ToggleHelp,
    BackToMainMenu,
};

// One entry of the menu panel, places in twips within the panel.
struct ExpressMenuEntry {
    int index; // Label_CD(index), Lbl_ImgMenu(index)
    QString caption; // at opening
    int areaLeft, areaTop, areaWidth, areaHeight; // the clickable area Label_CD(index)
    int captionLeft, captionTop, captionWidth, captionHeight; // Lbl_ImgMenu(index)
    ExpressMenuAction action;
    const CarrierDefinition* carrier = nullptr; // CarrierWindow only
};

// Top to bottom, indices 0 to 11: every carrier's tile in its place, then the menu's own entries.
std::span<const ExpressMenuEntry> expressMenuEntries();

// The caption of the help entry while the help text is hidden, and while it is shown.
inline const QString ShowHelpCaption = QStringLiteral("帮助显示");
inline const QString HideHelpCaption = QStringLiteral("帮助隐藏");

// The windows entries 8 and 9 open: each shows its window modally over the menu and returns when it
// has closed. An empty one leaves its entry doing nothing, as a carrier without a waybill window does.
struct ExpressMenuWindows {
    std::function<void(QWidget* menu, const platform::Session& session)> recordsQuery;
    std::function<void(QWidget* menu, const platform::Session& session, const MunicipalityDistricts& districts)>
        printSettings;
};
ExpressMenuWindows& expressMenuWindows();

// The district lists of the five municipalities that the print settings' city choice offers; the
// same names on every call.
MunicipalityDistricts loadDistrictLists();

} // namespace waybill
