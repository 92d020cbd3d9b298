/*
 * Builds the context handed to pages and document windows from a session, and answers the few
 * context calls that need the full database and colour types, which the header only
 * forward-declares.
 */
#include "warehouse/WarehouseContext.h"

#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "warehouse/CheckAdo.h"
#include "warehouse/DocumentColour.h"

#include <QDateTime>

namespace warehouse {

void WarehouseContext::writeLog(const QString& inf) const
{
    // Dereferences `database`, so the context must have been given a connection first.
    warehouse::writeLog(*database, userName, inf, QDateTime::currentDateTime());
}

QString WarehouseContext::databasePath() const { return database->path(); }

qint64 WarehouseContext::documentColour() const { return docBackColor ? docBackColor->value() : 0; }

WarehouseContext contextOf(const platform::Session& session)
{
    // Filled by position, so the order must match the struct's members; the two left out stay
    // null.
    return { &session.database(), session.userName(), session.userRights() };
}

WarehouseContext contextOf(const platform::Session& session, const DocumentColour& colour)
{
    // Keeps the address of `colour`, not a copy.
    return { &session.database(), session.userName(), session.userRights(), &colour };
}

WarehouseContext contextOf(const platform::Session& session, const DocumentColour& colour, KeptDocumentFields& fields)
{
    return { &session.database(), session.userName(), session.userRights(), &colour, &fields };
}

} // namespace warehouse
