// The settings tables: a setting written again replaces the one before it.
#include "platform/db/Settings.h"
#include "platform/db/Database.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

using testsupport::AppFixture;

namespace {

// Writes settings through the db functions and reads them back from the fixture's database. One
// key is written twice to show the second value taking the first one's place, then a colour stored
// as text is read as a number.
class SettingsTest : public AppFixture { };

TEST_F(SettingsTest, SettingIsReplacedNotDuplicated)
{
    using db::SettingsTable;
    EXPECT_FALSE(db::readSetting(db(), SettingsTable::Basic_beiyong, QStringLiteral("97")));
    db::replaceSetting(db(), SettingsTable::Basic_beiyong, QStringLiteral("97"), QStringLiteral("0"));
    db::replaceSetting(db(), SettingsTable::Basic_beiyong, QStringLiteral("97"), QStringLiteral("1"));
    EXPECT_EQ(*db::readSetting(db(), SettingsTable::Basic_beiyong, QStringLiteral("97")), QStringLiteral("1"));
    // Counts the whole table, so it holds only while the fixture leaves no other row there.
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT count(*) FROM Basic_beiyong"))->toInt(), 1);
    db::replaceSetting(db(), SettingsTable::Basic_Basic, QStringLiteral("888"), QStringLiteral("255"));
    EXPECT_EQ(db::readColorSetting(db(), SettingsTable::Basic_Basic, QStringLiteral("888"), 1), 255);
}

} // namespace
