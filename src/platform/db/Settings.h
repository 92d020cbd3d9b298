#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <optional>

namespace db {

// The three settings tables share one layout: a text code Uid, three (Basic_Basic: four)
// unused number columns and the value in 背景色. A setting is replaced, never updated in place.
enum class SettingsTable { Basic_beiyong, Basic_Basic, Basic_User };

// The stored value of a setting, or nothing when its row is missing.
std::optional<QString> readSetting(Database& db, SettingsTable table, const QString& uid);
// Deletes the row when present and inserts it anew, in one transaction: a failing insert
// leaves the old row in place.
void replaceSetting(Database& db, SettingsTable table, const QString& uid, const QString& value);

// A colour setting: a missing row, or one whose value reads as 0, gives the default colour.
qint64 readColorSetting(Database& db, SettingsTable table, const QString& uid, qint64 defaultColor);

void createSettingsTables(Database& db);

} // namespace db
