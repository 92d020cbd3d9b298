/*
 * Looks up the session's connection on each call; rights match by exact text.
 */
#include "platform/db/ModuleMain.h"

db::Database& appDb() { return platform::session().database(); }

bool hasAdvancedRights(const QString& rights) { return rights == AdvancedRights || rights == QLatin1String("admin"); }
