#pragma once

// What the express menu offers, apart from its window: its entries with their places (a tile per
// carrier from its definition, then four of its own), the windows of the records query and the
// print settings, and the district lists its load fills.

#include "waybill/ExpressPrintSettings.h"
#include "waybill/carriers/CarrierDefinition.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace platform {
class Session;
}

namespace waybill {

enum class ExpressMenuAction {
    CarrierWindow, // the waybill window of the entry's carrier
    RecordsQuery,
    PrintSettings,
    ToggleHelp,
    BackToMainMenu,
};

// One entry of the menu panel, places in twips within the panel.
struct ExpressMenuEntry {
    int index; // Label_CD(index), Lbl_ImgMenu(index), Image2(index)
    QString caption; // at opening
    TwipsRect area; // the clickable area Label_CD(index)
    TwipsRect captionBox; // Lbl_ImgMenu(index)
    TwipsRect icon; // Image2(index): in the area, just above the caption
    ExpressMenuAction action;
    const CarrierDefinition* carrier = nullptr; // CarrierWindow only
};

// Top to bottom: every carrier's tile in its place, then the menu's own four entries, as far below
// the last tile as they stand below the eighth in the menu of eight carriers. Where the column would
// end below the panel it is drawn closer together, the captions keeping their height. Throws
// carriers::CarrierListRefused, naming the carrier, when the carriers' tiles leave a gap or share a
// place, or when the column cannot be fitted: an icon would shrink below 20 pixels or a caption
// reach into the next entry's icon.
std::vector<ExpressMenuEntry> expressMenuEntries();

// The entry that does `action` (the first, for CarrierWindow), or the carrier's tile; -1 for none.
int expressMenuIndex(ExpressMenuAction action);
int expressMenuIndex(const CarrierDefinition& carrier);

// Start-up's check of every list the carriers are laid out in: the menu's entries and the records
// query's radios. Throws carriers::CarrierListRefused naming the first carrier that does not fit,
// before any window is built.
void checkCarrierPlaces();

// The caption of the help entry while the help text is hidden, and while it is shown.
inline const QString ShowHelpCaption = QStringLiteral("帮助显示");
inline const QString HideHelpCaption = QStringLiteral("帮助隐藏");

// The windows the records-query and print-settings entries open: each shows its window modally over the menu and
// returns when it has closed. An empty one leaves its entry doing nothing, as a carrier without a waybill window does.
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
