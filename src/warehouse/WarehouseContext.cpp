#include "warehouse/WarehouseContext.h"

#include "platform/db/Session.h"
#include "warehouse/CheckAdo.h"

#include <QDateTime>

namespace warehouse {

void WarehouseContext::writeLog(const QString& inf) const
{
    warehouse::writeLog(*database, userName, inf, QDateTime::currentDateTime());
}

WarehouseContext sharedContext()
{
    platform::Session& running = platform::session();
    return { &running.database(), running.userName, running.userRights };
}

} // namespace warehouse
