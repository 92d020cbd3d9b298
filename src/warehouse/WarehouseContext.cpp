#include "warehouse/WarehouseContext.h"

#include "platform/db/ModuleMain.h"
#include "warehouse/CheckAdo.h"

#include <QDateTime>

namespace warehouse {

void WarehouseContext::writeLog(const QString& inf) const
{
    warehouse::writeLog(*database, userName, inf, QDateTime::currentDateTime());
}

WarehouseContext sharedContext() { return { &appDb(), CurrentUserName, CurrentUserRights }; }

} // namespace warehouse
