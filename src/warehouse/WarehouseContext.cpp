#include "warehouse/WarehouseContext.h"

#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "warehouse/CheckAdo.h"

#include <QDateTime>

namespace warehouse {

void WarehouseContext::writeLog(const QString& inf) const
{
    warehouse::writeLog(*database, userName, inf, QDateTime::currentDateTime());
}

QString WarehouseContext::databasePath() const { return database->path(); }

WarehouseContext contextOf(const platform::Session& session)
{
    return { &session.database(), session.userName, session.userRights, &session.docBackColor };
}

} // namespace warehouse
