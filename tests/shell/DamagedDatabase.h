// Damages a page of the data folder's database among the rows added last, as a failing disk would.
#pragma once

#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"
#include "shell/Startup.h"
#include "support/AppFixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace testsupport {

// Overwrites a few bytes of one page near the end of the data folder's database (`database`, the
// session's shared connection), among the rows added last, as a failing disk would, and opens the
// shared connection on it again. The pages of the schema, however many tables it has, stay sound,
// so the database opens and only reading that page fails. The database needs more than 40 pages.
inline void damageAPageOfTheDatabase(db::Database& database)
{
    const qint64 pageSize = db::scalar(database, QStringLiteral("PRAGMA page_size"))->toLongLong();
    shell::closeAppConnection(testsupport::session());
    QFile file(db::databasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GT(file.size(), 40 * pageSize);
    file.seek((file.size() / pageSize - 3) * pageSize + 100);
    file.write(QByteArray(64, '\x5a'));
    file.close();
    shell::openAppConnection(testsupport::session());
}

// Overwrites a few bytes of the root page of the index `indexName`, which must span more than one
// page, and opens the shared connection on the database again. Every table still reads from
// first row to last; only what goes through the index meets the damaged page.
inline void damageTheRootPageOfAnIndex(db::Database& database, const QString& indexName)
{
    const qint64 pageSize = db::scalar(database, QStringLiteral("PRAGMA page_size"))->toLongLong();
    const qint64 rootPage = db::scalar(
        database, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'index' AND name = ?"), { indexName })
                                ->toLongLong();
    ASSERT_GT(rootPage, 1);
    shell::closeAppConnection(testsupport::session());
    QFile file(db::databasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek((rootPage - 1) * pageSize + 100);
    file.write(QByteArray(64, '\x5a'));
    file.close();
    shell::openAppConnection(testsupport::session());
}

} // namespace testsupport
