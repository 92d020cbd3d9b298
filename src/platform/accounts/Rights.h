#pragma once

// The rights a user holds, as 用户管理 stores them in 用户权限.

#include <QString>

namespace accounts {

inline const QString AdvancedRights = QStringLiteral("高级用户");
inline const QString OrdinaryRights = QStringLiteral("普通用户");

// Most rights tests count "admin" as advanced too.
bool hasAdvancedRights(const QString& rights);

} // namespace accounts
