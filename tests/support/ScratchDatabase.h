// A database file of a test's own, opened through the database layer and holding none of the
// shop's tables: for the tests of the layer itself.
#pragma once

#include "platform/db/Database.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A new encrypted file in a temporary folder of its own, open as one connection for the life of
// this object; the folder goes with it.
class ScratchDatabase {
public:
    static inline const QByteArray Key = QByteArrayLiteral("scratch passphrase");

    ScratchDatabase()
        : m_database(m_dir.filePath(QStringLiteral("scratch.db")), Key)
    {
    }

    db::Database& database() { return m_database; }
    QString path() const { return m_database.path(); }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    db::Database m_database;
};

} // namespace testsupport
