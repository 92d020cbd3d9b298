// A trigger that makes a table refuse an insert, as a full disk or a lock would.
#pragma once

// Makes a table refuse every insert whose `column` holds "refuse", as a full disk or a lock
// would, with the engine message "refused". Table and column are the tests' own constants.

#include "platform/db/Database.h"

#include <QString>

namespace orderstest {

inline void refuseInsertsOf(db::Database& db, const QString& table, const QString& column)
{
    db.execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 WHEN NEW.%2 = 'refuse' "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                   .arg(table, column));
}

} // namespace orderstest
