/*
 * Settles the colour from two settings tables in turn and keeps it in m_colour; a 0 read from
 * Basic_User counts as no choice and leads on to Basic_beiyong.
 */
#include "warehouse/DocumentColour.h"

#include "platform/Geometry.h"
#include "platform/db/Settings.h"

namespace warehouse {

void DocumentColour::load(db::Database& database)
{
    const qint64 chosen = db::readColorSetting(database, db::SettingsTable::Basic_User, QStringLiteral("999"), 0);
    m_colour = chosen != 0 ? chosen
                           : db::readColorSetting(database, db::SettingsTable::Basic_beiyong, QStringLiteral("999"),
                               platform::DefaultInputColor);
}

void DocumentColour::change(db::Database& database, qint64 colour)
{
    // Storing comes first, so a throw here leaves m_colour untouched.
    db::replaceSetting(database, db::SettingsTable::Basic_User, QStringLiteral("999"), QString::number(colour));
    m_colour = colour;
}

} // namespace warehouse
