#include "platform/accounts/Rights.h"

namespace accounts {

bool hasAdvancedRights(const QString& rights) { return rights == AdvancedRights || rights == QLatin1String("admin"); }

} // namespace accounts
